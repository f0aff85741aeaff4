#pragma once

#include "DocumentCommands.h"
#include "Engine.h"
#include "Exports.h"
#include "PlaybackData.h"
#include "PlayedNotes.h"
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

namespace tq::document
{
class Document;
}
namespace tq::player
{
class Player;
}

// The host-facing processor. It owns the rooms and keeps the one interface
// the window, the tools and the tests use:
// - the shared switches, which it hands out (SharedSwitches.h says who writes
//   and reads each);
// - the document (message thread): the musical state under its lock, its
//   commands and the state format; it hands out the commands and views;
// - the snapshot hand-off, through which each new document reaches the
//   audio thread without a lock;
// - the player (audio thread): what plays, block by block;
// - the exports: renders into files and their thread;
// - the played notes' ring, from the player to the key finder.
class TQProcessor final : public juce::AudioProcessor, private juce::Timer
{
    // The switches the message thread and the audio thread share; declared
    // first, since the rooms below hold on to them.
    tq::shared::SharedSwitches shared;
    // Declared first: the document's views are read from the first block on.
    tq::shared::SnapshotHandOff<tq::shared::PlaybackData> handOff;
    // The document and the player are the shell's own: the window and the
    // tools see the document's commands only, and the player not at all.
    std::unique_ptr<tq::document::Document> musicalDocument;
    tq::shell::PlayerControls controls { shared };

public:
    // What the audio thread plays, and what one offline render needs.
    using PlaybackData = tq::shared::PlaybackData;
    using RenderSpec = tq::shared::RenderSpec;
    using Sample = tq::shared::DocumentCommands::Sample;
    using LoadFindings = tq::shared::DocumentCommands::LoadFindings;
    using IdeaShape = tq::shared::DocumentCommands::IdeaShape;

    // The player's numbers (PluginProcessor.cpp checks that they agree).
    static constexpr int numIdeas = tq::shared::PlaybackData::numIdeas;
    static constexpr int numVoices = 40;
    static constexpr size_t maxUndoSteps = tq::shared::DocumentCommands::maxUndoSteps;
    // The version the saved documents carry.
    static constexpr int stateVersion = tq::shared::DocumentCommands::stateVersion;

    // The keyboard's control keys.
    static constexpr int firstIdeaKey = 36;  // C1 chooses the first idea, G1 the eighth
    static constexpr int firstShiftKey = 48; // C2 plays as written, B2 eleven semitones up
    static constexpr int beatsPerBar = 4;

    TQProcessor();
    ~TQProcessor() override;

    //==============================================================================
    // The document's commands and views (message thread; see
    // DocumentCommands.h): the ideas, their shaping, the song, the import,
    // the user's sample and what a load found. Its views that change under
    // its lock (the chosen idea, the scope, the chosen section, the count of
    // accepted state loads) are read anywhere.
    tq::shared::DocumentCommands& document() noexcept;
    const tq::shared::DocumentCommands& document() const noexcept;

    // The switches the message thread and the audio thread share: the window
    // changes them through playerControls(), and reads them, like the tests
    // and the tools, here (SharedSwitches.h says who writes and reads each).
    tq::shared::SharedSwitches& switches() noexcept { return shared; }
    const tq::shared::SharedSwitches& switches() const noexcept { return shared; }

    // "tempo del host: 92.5 BPM" while exports take the host's tempo, else empty.
    juce::String hostTempoNote() const;

    // The window's commands to the player: tempo, play and stop, following
    // the host, the layers, gain, sound, drums, ambience, loop and keyboard
    // (message thread; see PlayerControls.h).
    tq::shell::PlayerControls& playerControls() noexcept { return controls; }

    // A change of the saved state made by the user, told to the host once when
    // the outermost one ends (see DocumentCommands::Edit).
    class Edit final
    {
    public:
        explicit Edit (TQProcessor& owner) noexcept : edit (owner.document()) {}
        void cancel() noexcept { edit.cancel(); }

    private:
        tq::shared::DocumentCommands::Edit edit;
    };

    //==============================================================================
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

    // Renders a request into a 24-bit 48 kHz stereo WAV with two seconds of
    // tail, exactly as playback sounds (at half level); see Exports::render.
    static bool render (const tq::shared::RenderSpec& spec, const juce::File& file, std::function<bool (double)> progress = nullptr);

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
    bool ambienceAsleep() const noexcept;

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
    tq::shared::PlayedNotes played;
    std::optional<tq::Harmony> playedFound;
    int playedFindingCount = 0;

    // What plays, on the audio thread.
    std::unique_ptr<tq::player::Player> player;

    // The exports and their thread, each render on a player of its own.
    tq::exports::Exports exports;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQProcessor)
};
