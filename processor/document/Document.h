#pragma once

#include "DocumentCommands.h"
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

namespace tq::document
{

// The shared room's types, as the document uses them.
using shared::DocumentCommands;
using shared::PlaybackData;
using shared::PlayerSettings;
using shared::RenderSpec;
using shared::SharedSwitches;
using shared::SnapshotHandOff;

// The musical document: the eight ideas, the song, the rhythm, the settings,
// undo, the seed, what a load kept, and the user's sample; the commands that
// change it and the state format that saves and restores it.
//
// It belongs to the message thread. Its state lives under its lock, taken
// for a moment by each command and view, never across the caller's code;
// every command that changes what plays ends by publishing a new snapshot
// through the hand-off, and the changes the user makes tell the host once.
class Document final : public DocumentCommands
{
public:
    static constexpr int numIdeas = PlaybackData::numIdeas;

    // `tellHost` says to the host that the project needs saving.
    Document (SharedSwitches& switches, SnapshotHandOff<PlaybackData>& handOff, std::function<void()> tellHost);

    // The first eight ideas, on the built-in demonstration rhythm in C minor.
    void composeFirstIdeas();

    //==============================================================================
    // Ideas.
    void generate (int root, bool minor, bool variation) override;
    void setMusicalSettings (tq::Settings newSettings) override;
    tq::Settings musicalSettings() const override;
    void select (int index) override;
    bool follows (int index) const override;
    tq::Song idea (int index) const override;
    tq::Rhythm rhythm() const override;
    std::pair<double, double> playbackRange() const override;
    double playbackBeats() const override;
    int ideaSeed() const override;
    int ideaVariation() const override;

    //==============================================================================
    // Shaping the chosen idea: the layers locked against change, another take
    // of the others, a step of evolution, and undoing them; the human hand
    // every idea and song is played and written with (0 to 100).
    void lockLayer (int layer, bool locked) override;
    tq::LayerLocks layerLocks() const override;
    void takeAgain() override;
    void evolveIdea() override;
    bool undoIdeaShape() override;
    size_t ideaShapeUndoSteps() const override;
    IdeaShape ideaShape (int index) const override;
    void setHumanFeel (int amount) override;
    int humanFeel() const override;
    void setGlideBend (bool on) override;
    // The hand's moves are so many milliseconds: when the tempo heard changes,
    // what plays is played again at it (message thread, from the timer).
    void followTempoForHumanFeel();

    //==============================================================================
    // The song and the drum import.
    void createArrangement() override;
    void regenerateCurrent() override;
    void lockCurrent (bool locked) override;
    bool undoArrangement() override;
    void setScope (int newScope) override;
    void selectSection (int index) override;
    void retune (int root, bool minor) override;
    void applyIntent (int intent) override;
    void importFile (const juce::File& file) override;
    void setSectionChords (int kind, const std::optional<tq::Chords>& chords) override;
    std::optional<tq::Chords> sectionChords (int kind) const override;
    tq::Song arrangement() const override;
    tq::Song song() const override;
    size_t undoSteps() const override;

    //==============================================================================
    // The user's own sample or riff: its path and what was found in it.
    void takeSample (const juce::String& path, const tq::Harmony& found) override;
    std::optional<Sample> sample() const override;

    // Takes the ideas the keyboard chose while playing (announced in the
    // switches) into the saved state and tells the host, as a click would.
    void takeKeyboardChoices() override;

    //==============================================================================
    // What plays, copied out for the exports: the current view as a render
    // request, and as a snapshot.
    RenderSpec snapshot (bool withDrums, int layer) const override;
    std::shared_ptr<PlaybackData> playbackSnapshot() const;

    //==============================================================================
    // The state format: one "VLOOM" XML document in the framework's binary
    // wrapping. A load reports whether the data was a document it could use
    // (false leaves the state untouched).
    void save (juce::MemoryBlock& destData) const;
    bool load (const void* data, int sizeInBytes);

    LoadFindings loadFindings() const override;

private:
    // The table of the saved state's attributes reads and writes the state.
    friend class tq::state::StateAttributes;

    // The edits open now, and whether one of them changed the state: the
    // host is told when the outermost ends.
    void openEdit() noexcept override;
    void closeEdit (bool changed) override;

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

} // namespace tq::document
