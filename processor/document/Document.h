#pragma once

#include "PlaybackData.h"
#include "SharedSwitches.h"
#include "SnapshotHandOff.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tq::state
{
class StateAttributes;
}

// The musical document: the eight ideas, the song, the rhythm, the settings,
// undo, the seed, what a load kept, and the user's sample; the commands that
// change it and the state format that saves and restores it.
//
// It belongs to the message thread. Its state lives under its lock, taken
// for a moment by each command and view, never across the caller's code;
// every command that changes what plays ends by publishing a new snapshot
// through the hand-off, and the changes the user makes tell the host once.
class Document final
{
public:
    static constexpr int numIdeas = PlaybackData::numIdeas;
    static constexpr size_t maxUndoSteps = 8;
    // The version the saved documents carry.
    static constexpr int stateVersion = 3;

    // `tellHost` says to the host that the project needs saving.
    Document (SharedSwitches& switches, SnapshotHandOff<PlaybackData>& handOff, std::function<void()> tellHost);

    // A change of the saved state made by the user. The host is told once, when
    // the outermost change open on the message thread ends, so that it knows
    // the project needs saving: the plug-in has no parameters, so this is the
    // only sign of new work a host gets. Commands open one themselves; the
    // window opens one around an action that writes the switches directly or
    // calls several commands. Restoring a state opens none. An edit left by
    // an exception, or cancelled because it found nothing to change, counts
    // for nothing.
    class Edit final
    {
    public:
        explicit Edit (Document& owner) noexcept;
        ~Edit();
        void cancel() noexcept { cancelled = true; }
        Edit (const Edit&) = delete;
        Edit& operator= (const Edit&) = delete;

    private:
        Document& document;
        int exceptionsAtStart;
        bool cancelled = false;
    };

    // Written under the lock, read anywhere.
    std::atomic<int> selected { 0 };
    std::atomic<int> scope { tq::ideaScope };
    std::atomic<int> sectionIndex { 0 };
    // Counts the accepted state loads, so that an open window can tell when the
    // host replaced the state under it (message thread).
    std::atomic<int> stateLoadCount { 0 };

    // The first eight ideas, on the built-in demonstration rhythm in C minor.
    void composeFirstIdeas();

    //==============================================================================
    // Ideas.
    void generate (int root, bool minor, bool variation);
    void setMusicalSettings (tq::Settings newSettings);
    tq::Settings musicalSettings() const;
    void select (int index);
    bool follows (int index) const;
    tq::Song idea (int index) const;
    tq::Rhythm rhythm() const;
    std::pair<double, double> playbackRange() const;
    double playbackBeats() const;
    int ideaSeed() const;
    int ideaVariation() const;

    //==============================================================================
    // Shaping the chosen idea: the layers locked against change, another take
    // of the others, a step of evolution, and undoing them; the human hand
    // every idea and song is played and written with (0 to 100).
    struct IdeaShape
    {
        int take = 0;  // 0: as the composer wrote it
        int steps = 0; // evolution steps since the last take
    };
    void lockLayer (int layer, bool locked);
    tq::LayerLocks layerLocks() const;
    void takeAgain();
    void evolveIdea();
    bool undoIdeaShape();
    size_t ideaShapeUndoSteps() const;
    IdeaShape ideaShape (int index) const;
    void setHumanFeel (int amount);
    int humanFeel() const;
    // The 808's glides sent to MIDI out and written to MIDI files as pitch
    // bend instead of overlapping notes (the switch is read anywhere).
    void setGlideBend (bool on);
    // The hand's moves are so many milliseconds: when the tempo heard changes,
    // what plays is played again at it (message thread, from the timer).
    void followTempoForHumanFeel();

    //==============================================================================
    // The song and the drum import.
    void createArrangement();
    void regenerateCurrent();
    void lockCurrent (bool locked);
    bool undoArrangement();
    void setScope (int newScope);
    void selectSection (int index);
    void retune (int root, bool minor);
    void applyIntent (int intent);
    void importFile (const juce::File& file);
    // The chords of every section of a kind (a SectionKind that takes
    // chords); nothing gives it the idea's own again. The other sections
    // keep every note; a new song keeps the choice.
    void setSectionChords (int kind, const std::optional<tq::Chords>& chords);
    std::optional<tq::Chords> sectionChords (int kind) const;
    tq::Song arrangement() const;
    tq::Song song() const;
    size_t undoSteps() const;

    //==============================================================================
    // The user's own sample or riff: its path and what was found in it.
    struct Sample
    {
        juce::String path;
        tq::Harmony harmony;
    };
    void takeSample (const juce::String& path, const tq::Harmony& found);
    std::optional<Sample> sample() const;

    // Takes the ideas the keyboard chose while playing (announced in the
    // switches) into the saved state and tells the host, as a click would.
    void takeKeyboardChoices();

    //==============================================================================
    // What plays, copied out for the exports: the current view as a render
    // request, and as a snapshot.
    RenderSpec snapshot (bool withDrums, int layer) const;
    std::shared_ptr<PlaybackData> playbackSnapshot() const;

    //==============================================================================
    // The state format: one "VLOOM" XML document in the framework's binary
    // wrapping. A load reports whether the data was a document it could use
    // (false leaves the state untouched).
    void save (juce::MemoryBlock& destData) const;
    bool load (const void* data, int sizeInBytes);

    // What the last accepted load found beyond what it could use: the drum
    // file it names but could not read (its path is kept and saved again, so
    // that a later load plays it once it is back), and the document's
    // version when it is not one this program writes (newer, or unreadable).
    // Whatever such a document holds that this version does not know is
    // kept and saved again as it was.
    struct LoadFindings
    {
        juce::String missingLoop;   // full path; empty when the loop was found or none was named
        int version = stateVersion; // 0 when missing from the document or unreadable
        bool newerVersion = false;
        bool unknownVersion = false;
    };
    LoadFindings loadFindings() const;

private:
    // The table of the saved state's attributes reads and writes the state.
    friend class tq::state::StateAttributes;

    // The song the scope points at and the range that plays, as references
    // into the state: the caller holds stateLock.
    const tq::Song& activeSong() const;
    std::pair<double, double> range() const;

    void rebuild();
    std::shared_ptr<PlaybackData> playbackData() const; // under stateLock
    void publish();
    void forgetMissingLoop();
    void supersedeKeyChoices() noexcept;
    void nextVariation() noexcept;
    // Makes an idea what plays and is saved, as a click on it does: the idea
    // scope, looping, with the idea's own sound (under stateLock).
    void makeIdeaCurrent (int index);
    void restartPlayback();
    void remember();
    void rememberIdea (int index);
    void reshapeChosenIdea (const std::function<tq::Song (const tq::Song&, IdeaShape&, const tq::Settings&)>& reshape);
    // The notes as they are played and written: with the human hand, at the tempo heard.
    tq::Song asPlayed (const tq::Song& song) const;
    bool hasSong() const noexcept { return ! arrangedSong.sections.empty(); }
    tq::Settings songSettings (const tq::Song& material) const noexcept;
    tq::Song songSource() const; // under stateLock

    //==============================================================================
    SharedSwitches& switches;
    SnapshotHandOff<PlaybackData>& handOff;
    std::function<void()> tellHost;

    mutable juce::CriticalSection stateLock;
    std::array<tq::Song, numIdeas> ideas;
    std::array<IdeaShape, numIdeas> shapes {};
    tq::LayerLocks locks {};
    int human = 0;
    mutable double humanTempo = 0.0; // the tempo the last notes played were moved at
    struct ShapedIdea
    {
        int index;
        tq::Song idea;
        IdeaShape shape;
    };
    std::vector<ShapedIdea> ideaHistory; // what a take or a step replaced, newest last
    tq::Song arrangedSong;
    tq::Rhythm currentRhythm;
    tq::Settings settings;
    std::vector<tq::Song> history;
    int seed = 103;
    int variation = 0;

    // What the last load could not use but must not be lost (under stateLock):
    // the missing loop's path, tempo and description, and the document's
    // attributes and elements this version does not know.
    struct KeptFromLoad
    {
        juce::String source, description;
        double sourceBpm = 140.0;
        int version = stateVersion;
        bool newer = false, unknown = false;
        juce::NamedValueSet attributes;
        juce::OwnedArray<juce::XmlElement> elements;
    };
    KeptFromLoad kept;
    std::optional<Sample> currentSample; // under stateLock

    int openEdits = 0;        // edits begun and not yet ended
    bool editChanged = false; // one of them changed the state

    // The keyboard's choices that the saved state took, of those the player
    // announced (`landedChoices`), and the transposition the host was last
    // told of (under stateLock).
    unsigned int takenChoices = 0;
    int notifiedShift = 0;

    JUCE_DECLARE_NON_COPYABLE (Document)
};
