#pragma once

#include "Document.h"
#include "Engine.h"
#include "Exports.h"
#include "PlaybackData.h"
#include "PlayedNotes.h"
#include "Player.h"
#include "PlayerControls.h"
#include "SharedSwitches.h"
#include "SnapshotHandOff.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The host-facing processor. It owns the rooms and keeps the one interface
// the window, the tools and the tests use:
// - the shared switches, which it inherits (SharedSwitches.h says who writes
//   and reads each);
// - the document (message thread): the musical state under its lock, its
//   commands and the state format; the commands below hand over to it;
// - the snapshot hand-off, through which each new document reaches the
//   audio thread without a lock;
// - the player (audio thread): what plays, block by block;
// - the exports: renders into files and their thread;
// - the played notes' ring, from the player to the key finder.
class TQProcessor final : public juce::AudioProcessor, public SharedSwitches, private juce::Timer
{
    // Declared first: the public views below refer into the document.
    SnapshotHandOff<::PlaybackData> handOff;
    Document document { *this, handOff, [this] { updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true)); } };
    PlayerControls controls { *this };

public:
    // What the audio thread plays, and what one offline render needs.
    using PlaybackData = ::PlaybackData;
    using RenderSpec = ::RenderSpec;
    using Sample = Document::Sample;
    using LoadFindings = Document::LoadFindings;

    static constexpr int numIdeas = PlaybackData::numIdeas;
    static constexpr int numVoices = Player::numVoices;
    static constexpr size_t maxUndoSteps = Document::maxUndoSteps;
    // The version the saved documents carry.
    static constexpr int stateVersion = Document::stateVersion;

    // The keyboard's control keys.
    static constexpr int firstIdeaKey = Player::firstIdeaKey;   // C1 chooses the first idea, G1 the eighth
    static constexpr int firstShiftKey = Player::firstShiftKey; // C2 plays as written, B2 eleven semitones up
    static constexpr int beatsPerBar = Player::beatsPerBar;

    TQProcessor();
    ~TQProcessor() override;

    //==============================================================================
    // The document's views that change under its lock and are read anywhere:
    // the chosen idea, the scope, the chosen section, and the count of
    // accepted state loads (so that an open window can tell when the host
    // replaced the state under it).
    std::atomic<int>& selected = document.selected;
    std::atomic<int>& scope = document.scope;
    std::atomic<int>& sectionIndex = document.sectionIndex;
    std::atomic<int>& stateLoadCount = document.stateLoadCount;

    // "tempo del host: 92.5 BPM" while exports take the host's tempo, else empty.
    juce::String hostTempoNote() const;

    // The window's commands to the player: tempo, play and stop, following
    // the host, the layers, gain, sound, drums, ambience, loop and keyboard
    // (message thread; see PlayerControls.h).
    PlayerControls& playerControls() noexcept { return controls; }

    //==============================================================================
    // A change of the saved state made by the user, told to the host once when
    // the outermost one ends (see Document::Edit).
    class Edit final
    {
    public:
        explicit Edit (TQProcessor& owner) noexcept : edit (owner.document) {}
        void cancel() noexcept { edit.cancel(); }

    private:
        Document::Edit edit;
    };

    //==============================================================================
    // Idea commands and views (message thread).
    void generate (int root, bool minor, bool variation) { document.generate (root, minor, variation); }
    void setMusicalSettings (tq::Settings newSettings) { document.setMusicalSettings (newSettings); }
    tq::Settings musicalSettings() const { return document.musicalSettings(); }
    void select (int index) { document.select (index); }
    bool follows (int index) const { return document.follows (index); }
    tq::Song idea (int index) const { return document.idea (index); }
    tq::Rhythm rhythm() const { return document.rhythm(); }

    // The range that plays, as start and length in beats of the active song,
    // and its length alone.
    std::pair<double, double> playbackRange() const { return document.playbackRange(); }
    double playbackBeats() const { return document.playbackBeats(); }

    // The seed base and variation counter of the eight ideas.
    int ideaSeed() const { return document.ideaSeed(); }
    int ideaVariation() const { return document.ideaVariation(); }

    //==============================================================================
    // Song and import commands (message thread).
    // Shaping the chosen idea (the IDEAS tab's locks, OTRA TOMA, EVOLUCIONAR,
    // DESHACER) and the human hand (HUMANO).
    using IdeaShape = Document::IdeaShape;
    void lockLayer (int layer, bool locked) { document.lockLayer (layer, locked); }
    tq::LayerLocks layerLocks() const { return document.layerLocks(); }
    void takeAgain() { document.takeAgain(); }
    void evolveIdea() { document.evolveIdea(); }
    bool undoIdeaShape() { return document.undoIdeaShape(); }
    size_t ideaShapeUndoSteps() const { return document.ideaShapeUndoSteps(); }
    IdeaShape ideaShape (int index) const { return document.ideaShape (index); }
    void setHumanFeel (int amount) { document.setHumanFeel (amount); }
    int humanFeel() const { return document.humanFeel(); }
    void setGlideBend (bool on) { document.setGlideBend (on); }

    void createArrangement() { document.createArrangement(); }
    void regenerateCurrent() { document.regenerateCurrent(); }
    void lockCurrent (bool locked) { document.lockCurrent (locked); }
    void setSectionChords (int kind, const std::optional<tq::Chords>& chords) { document.setSectionChords (kind, chords); }
    std::optional<tq::Chords> sectionChords (int kind) const { return document.sectionChords (kind); }
    bool undoArrangement() { return document.undoArrangement(); }
    void setScope (int newScope) { document.setScope (newScope); }
    void selectSection (int index) { document.selectSection (index); }
    void retune (int root, bool minor) { document.retune (root, minor); }
    void applyIntent (int intent) { document.applyIntent (intent); }

    // Analyses the drum file outside the lock, then makes it the current
    // rhythm. Throws the import's error (with its message for the user) and
    // changes nothing when the file cannot be used.
    void importFile (const juce::File& file) { document.importFile (file); }

    tq::Song arrangement() const { return document.arrangement(); }
    tq::Song song() const { return document.song(); } // the current view, cut from the active song
    size_t undoSteps() const { return document.undoSteps(); }

    // Takes the ideas the keyboard chose while playing into the saved state
    // and tells the host, as a click would (message thread; a timer calls it
    // too, so that it happens without the window).
    void takeKeyboardChoices() { document.takeKeyboardChoices(); }

    //==============================================================================
    // The user's own melodic sample or riff, taken for its key and chords
    // (message thread). The file is read once, by the window's analysis: the
    // state keeps its path and what was found, so a project shows the same
    // findings when it reopens, whether or not the file is still there.
    // Taking one tells the host once.
    void takeSample (const juce::String& path, const tq::Harmony& found) { document.takeSample (path, found); }
    std::optional<Sample> sample() const { return document.sample(); }

    // What the key finder heard in the notes played or routed into the
    // instrument over the last eight bars (message thread): nothing until
    // enough notes came. The count grows with each new finding.
    std::optional<tq::Harmony> playedHarmony() const { return playedFound; }
    int playedFindings() const noexcept { return playedFindingCount; }

    // Takes the notes the audio thread heard and, when enough of them came
    // since the last look, runs the key finder on them (message thread; the
    // processor's own timer calls it, so it needs no window).
    void listenToPlayedNotes();

    //==============================================================================
    // Offline render and export.

    // The current view as a render request: all switched-on layers for a
    // negative `layer`, only that layer for 0...4, none above.
    RenderSpec snapshot (bool withDrums, int layer) const { return document.snapshot (withDrums, layer); }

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
    void getStateInformation (juce::MemoryBlock& destData) override { document.save (destData); }
    void setStateInformation (const void* data, int sizeInBytes) override { document.load (data, sizeInBytes); }

    // The same load, reporting whether the data was a document it could use
    // (false leaves the state untouched).
    bool loadState (const void* data, int sizeInBytes) { return document.load (data, sizeInBytes); }

    // What the last accepted load found beyond what it could use (see
    // Document::LoadFindings).
    LoadFindings loadFindings() const { return document.loadFindings(); }

private:
    // Tests reach the exports' status lock (to hold an export's last step
    // while they look), the timer and the hand-off (tests/support).
    friend struct TQProcessorTestAccess;

    void startKeyboardTimer();
    void timerCallback() override;

    //==============================================================================
    // The keyboard's announcements the timer has seen (message thread).
    unsigned int seenChoices = 0;
    int seenShift = 0;

    // Notes played or routed in, for the key finder: the player fills the
    // ring, the message thread keeps the findings.
    PlayedNotes played;
    std::optional<tq::Harmony> playedFound;
    int playedFindingCount = 0;

    // What plays, on the audio thread.
    Player player { *this, &played };

    // The exports and their thread, each render on a player of its own.
    Exports exports { Player::makeOffline, exportProgress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQProcessor)
};
