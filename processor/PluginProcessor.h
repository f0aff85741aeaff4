#pragma once

#include "Ambience.h"
#include "Engine.h"
#include "Exports.h"
#include "PlaybackData.h"
#include "PlayedNotes.h"
#include "Player.h"
#include "SharedSwitches.h"
#include "SnapshotHandOff.h"
#include "VoiceStealing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The host-facing processor and the owner of all musical state. Commands run on
// the message thread under `stateLock` and end by publishing an immutable
// snapshot that the audio thread plays without taking any lock.
class TQProcessor final : public juce::AudioProcessor, public SharedSwitches, private juce::Timer
{
public:
    // What the audio thread plays, and what one offline render needs.
    using PlaybackData = ::PlaybackData;
    using RenderSpec = ::RenderSpec;

    static constexpr int numIdeas = PlaybackData::numIdeas;
    static constexpr int numVoices = Player::numVoices;

    TQProcessor();
    ~TQProcessor() override;

    //==============================================================================
    // The transport, tempo, sound, layer and keyboard switches, the restart
    // requests and the audio thread's reports are the shared switches this
    // class inherits (SharedSwitches.h says who writes and reads each).

    // The keyboard's control keys.
    static constexpr int firstIdeaKey = Player::firstIdeaKey;   // C1 chooses the first idea, G1 the eighth
    static constexpr int firstShiftKey = Player::firstShiftKey; // C2 plays as written, B2 eleven semitones up
    static constexpr int beatsPerBar = Player::beatsPerBar;

    // Takes the ideas the keyboard chose while playing into the saved state
    // and tells the host, as a click would (message thread; a timer calls it
    // too, so that it happens without the window).
    void takeKeyboardChoices();

    // Written under the lock, read anywhere.
    std::atomic<int> selected { 0 };
    std::atomic<int> scope { tq::ideaScope };
    std::atomic<int> sectionIndex { 0 };

    // Counts the accepted state loads, so that an open window can tell when the
    // host replaced the state under it (message thread).
    std::atomic<int> stateLoadCount { 0 };

    // Whether the clock follows the host and the host has given a tempo, and
    // the tempo the producer hears: the host's while followed, else `bpm`.
    bool followsHostTempo() const noexcept;
    double heardTempo() const noexcept;
    // Whether it plays now: following the host, as the host's transport last
    // said; else as the play switch says.
    bool playsNow() const noexcept { return sync.load() ? playingNow.load() : playing.load(); }
    // "tempo del host: 92.5 BPM" while exports take the host's tempo, else empty.
    juce::String hostTempoNote() const;

    //==============================================================================
    // A change of the saved state made by the user. The host is told once, when
    // the outermost change open on the message thread ends, so that it knows
    // the project needs saving: the plug-in has no parameters, so this is the
    // only sign of new work a host gets. Commands open one themselves; the
    // window opens one around an action that writes the flags directly or
    // calls several commands. Restoring a state opens none. An edit left by
    // an exception, or cancelled because it found nothing to change, counts
    // for nothing.
    class Edit final
    {
    public:
        explicit Edit (TQProcessor& owner) noexcept;
        ~Edit();
        void cancel() noexcept { cancelled = true; }
        Edit (const Edit&) = delete;
        Edit& operator= (const Edit&) = delete;

    private:
        TQProcessor& processor;
        int exceptionsAtStart;
        bool cancelled = false;
    };

    //==============================================================================
    // Idea commands and views (message thread).
    void generate (int root, bool minor, bool variation);
    void setMusicalSettings (tq::Settings newSettings);
    tq::Settings musicalSettings() const;
    void select (int index);
    bool follows (int index) const;
    tq::Song idea (int index) const;
    tq::Rhythm rhythm() const;

    // The range that plays, as start and length in beats of the active song,
    // and its length alone.
    std::pair<double, double> playbackRange() const;
    double playbackBeats() const;

    // The seed base and variation counter of the eight ideas.
    int ideaSeed() const;
    int ideaVariation() const;

    //==============================================================================
    // Song and import commands (message thread).
    void createArrangement();
    void regenerateCurrent();
    void lockCurrent (bool locked);
    bool undoArrangement();
    void setScope (int newScope);
    void selectSection (int index);
    void retune (int root, bool minor);
    void applyIntent (int intent);

    // Analyses the drum file outside the lock, then makes it the current
    // rhythm. Throws the import's error (with its message for the user) and
    // changes nothing when the file cannot be used.
    void importFile (const juce::File& file);

    //==============================================================================
    // The user's own melodic sample or riff, taken for its key and chords
    // (message thread). The file is read once, by the window's analysis: the
    // state keeps its path and what was found, so a project shows the same
    // findings when it reopens, whether or not the file is still there.
    struct Sample
    {
        juce::String path;
        tq::Harmony harmony;
    };
    // Makes the sample and its findings part of the saved state, and tells
    // the host once.
    void takeSample (const juce::String& path, const tq::Harmony& found);
    std::optional<Sample> sample() const;

    // What the key finder heard in the notes played or routed into the
    // instrument over the last eight bars (message thread): nothing until
    // enough notes came. The count grows with each new finding.
    std::optional<tq::Harmony> playedHarmony() const { return playedFound; }
    int playedFindings() const noexcept { return playedFindingCount; }

    // Takes the notes the audio thread heard and, when enough of them came
    // since the last look, runs the key finder on them (message thread; the
    // processor's own timer calls it, so it needs no window).
    void listenToPlayedNotes();

    tq::Song arrangement() const;
    tq::Song song() const; // the current view, cut from the active song
    size_t undoSteps() const;

    static constexpr size_t maxUndoSteps = 8;

    //==============================================================================
    // Offline render and export.

    // The current view as a render request: all switched-on layers for a
    // negative `layer`, only that layer for 0...4, none above.
    RenderSpec snapshot (bool withDrums, int layer) const;

    // Renders a request into a 24-bit 48 kHz stereo WAV with two seconds of
    // tail, exactly as playback sounds (at half level); see Exports::render.
    static bool render (const RenderSpec& spec, const juce::File& file, std::function<bool (double)> progress = nullptr);

    bool exportAudio (const juce::File& target, bool withDrums, int layer) const;

    // Renders the view played from a keyboard, as the instrument would play
    // it with the switch on: the keys are given at beats of the music (the
    // project's tempo), and it plays at least the view once, on to the bar
    // after the last key, with the two seconds of tail. Same file as `render`.
    bool renderPerformance (const std::vector<std::pair<double, juce::MidiMessage>>& keys, const juce::File& file);

    // Starts an export on the background thread: one WAV at `target`, or a
    // stems package in a new folder inside `target`. False while one runs.
    bool beginExport (const juce::File& target, bool package, bool withDrums, int layer);
    juce::String exportStatus() const;
    bool isExporting() const { return exports.running(); }

    std::atomic<float> exportProgress { 0.0f };

    //==============================================================================
    // Whether the ambience sleeps: its tails have died and it is skipped until
    // the next sound (read on the audio thread, or between blocks).
    bool ambienceAsleep() const noexcept { return player.ambienceAsleep(); }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    // The notes still sounding get their note-offs in the first block after
    // either (a host may call these between blocks, while notes sound).
    void releaseResources() override;
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    // Bypassed by the host: ends the notes it struck, then sends nothing and
    // stays silent; the host's MIDI passes.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "TQ Motif Loom Pro"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 2.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // One program, named: VST3 validators and hosts list it by name.
    const juce::String getProgramName (int) override { return "Predeterminado"; }
    void changeProgramName (int, const juce::String&) override {}

    // The whole state as one wrapped "VLOOM" document; project files carry the
    // same bytes.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The same load, reporting whether the data was a document it could use
    // (false leaves the state untouched).
    bool loadState (const void* data, int sizeInBytes);

    // The version the saved documents carry.
    static constexpr int stateVersion = 3;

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
    // Tests hold the state still through it (an export that must not finish
    // while they look); nothing else reaches the lock.
    friend struct TQProcessorTestAccess;

    // The song the scope points at and the range that plays, as references
    // into the state: the caller holds stateLock.
    const tq::Song& activeSong() const;
    std::pair<double, double> range() const;

    void startKeyboardTimer();
    void timerCallback() override;
    void supersedeKeyChoices() noexcept;

    void rebuild();
    // The snapshot of what plays now, for the player (under stateLock).
    std::shared_ptr<PlaybackData> playbackData() const;
    void publish();
    void forgetMissingLoop();

    void nextVariation() noexcept;
    // Makes an idea what plays and is saved, as a click on it does: the idea
    // scope, looping, with the idea's own sound (under stateLock).
    void makeIdeaCurrent (int index);
    void restartPlayback();
    void remember();
    bool hasSong() const noexcept { return ! arrangedSong.sections.empty(); }
    tq::Settings songSettings (int direction) const noexcept;

    //==============================================================================
    mutable juce::CriticalSection stateLock;
    std::array<tq::Song, numIdeas> ideas;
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

    int openEdits = 0;        // message thread: edits begun and not yet ended
    bool editChanged = false; // message thread: one of them changed the state

    //==============================================================================
    // Notes played or routed in, for the key finder: the player fills the
    // ring, the message thread keeps the findings.
    PlayedNotes played;
    std::optional<tq::Harmony> playedFound;
    int playedFindingCount = 0;

    // What plays, on the audio thread.
    Player player { *this, &played };

    // The keyboard's choices that the saved state took, of those the audio
    // thread announced (`landedChoices`).
    unsigned int takenChoices = 0; // under stateLock
    unsigned int seenChoices = 0;  // message thread: the announcements its timer has seen
    int seenShift = 0;             // message thread: the transposition its timer has seen
    int notifiedShift = 0;         // under stateLock: the transposition the host was last told of
    SnapshotHandOff<PlaybackData> handOff;

    // The exports and their thread; the status under stateLock.
    Exports exports { stateLock, exportProgress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQProcessor)
};
