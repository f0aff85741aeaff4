#pragma once

#include "Ambience.h"
#include "OfflinePlayer.h"
#include "PlaybackData.h"
#include "PlayedNotes.h"
#include "SharedSwitches.h"
#include "VoiceStealing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace tq::voice
{
class Voice;
}

namespace tq::player
{

// The shared room's types (and the sound's), as the player uses them.
using shared::OfflinePlayer;
using shared::PlaybackData;
using shared::PlayedNotes;
using shared::SharedSwitches;
using sound::Ambience;
using sound::StealingSynth;

// What plays: the clock and playhead, the scheduling of the notes, the table
// of sounding notes and their note-offs, the keyboard's control keys, the
// drums, the voice and the ambience.
//
// A player belongs to one thread: the audio thread (the processor's), or the
// thread of an offline render, which drives a player of its own. It meets the
// message thread only through the shared switches, the snapshot it is handed
// for each block and the played notes' ring. Nothing here locks or allocates
// once `prepare` has run (the host's MIDI buffer aside, which hosts reserve).
class Player final
{
public:
    static constexpr int numVoices = 40;
    static_assert (numVoices <= StealingSynth::maxVoices);

    // The keyboard's control keys, with its switch on.
    static constexpr int firstIdeaKey = 36;  // C1 chooses the first idea, G1 the eighth
    static constexpr int firstShiftKey = 48; // C2 plays as written, B2 eleven semitones up
    static constexpr int beatsPerBar = 4;

    // `played` receives the notes that come in (none: they are not kept).
    Player (SharedSwitches& switches, PlayedNotes* played);
    ~Player();

    void prepare (double sampleRate);

    // A player of its own for an offline render on `switches`, prepared for
    // the rate; it keeps no played notes and follows no host.
    static std::unique_ptr<OfflinePlayer> makeOffline (SharedSwitches& switches, double sampleRate);

    // One block of `data` (none before the first snapshot: silence, and the
    // note-offs of whatever sounded), following `host` when the switches say
    // so and there is one.
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const PlaybackData* data, juce::AudioPlayHead* host,
                  double sampleRate);

    // Bypassed by the host: ends the notes it struck, then sends nothing and
    // stays silent; the host's MIDI passes.
    void processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // Whether the ambience sleeps: its tails have died and it is skipped until
    // the next sound.
    bool ambienceAsleep() const noexcept { return ambience.isAsleep(); }

private:
    // What plays: the snapshot's song and range, or the idea the keyboard
    // switched to while the snapshot does not know of it yet.
    struct Playing
    {
        const tq::Song* song = nullptr;
        double start = 0.0, length = 16.0;
        const std::vector<tq::PitchBend>* bends = nullptr; // the bass's, when its glides go out as bend
    };

    // One block's clock: where the range stands and how fast it moves, and
    // what the block does with it.
    struct Block
    {
        int numSamples = 0;
        double sampleRate = 0.0;
        bool plays = false;
        bool synced = false;
        double tempo = 140.0;
        double head = 0.0; // the range's beat at the block start (negative before it starts)
        double beatsPerSample = 0.0;
        std::optional<double> hostBeat; // the host's quarter note at the block start
        bool flush = false;
        Playing now;
        bool wraps = false;
        bool scheduled = false; // notes are due in it
        // With an idea switched to at `switchAt`: what played before it.
        int switchAt = -1;
        Playing before;
        double headBefore = 0.0;
        bool wrappedBefore = false;
        int firstAfter = 0; // where what plays after any switch begins
    };

    // The block's story, in order.
    void hearPlayedNotes (const juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept;
    Block followTheClock (const PlaybackData* data, juce::AudioPlayHead* host, int numSamples, double sampleRate);
    void takeRequests (Block& block, juce::MidiBuffer& midi, const PlaybackData* data);
    void placeTheChosenIdea (Block& block, const PlaybackData* data);
    void scheduleAndSend (Block& block, const PlaybackData* data, juce::MidiBuffer& midi);
    bool voice (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Block& block);
    bool mixDrumsOf (juce::AudioBuffer<float>& buffer, const Block& block, const PlaybackData* data) const noexcept;
    void moveTheClock (const Block& block);

    // The voice.
    void pushPreset();
    bool anyVoiceSounding() const noexcept;

    // Notes: scheduling, sending and ending them.
    void cutNotes (juce::MidiBuffer& midi, bool quickly);
    int scheduleNotes (const Playing& what, double head, double beatsPerSample, int firstSample, int numSamples, bool wraps, bool catchUp,
                       bool mayHaveWrapped);
    void sendScheduled (juce::MidiBuffer& midi, int rangeEnd, bool wraps);
    void endSoundingNotes (juce::MidiBuffer& midi, int offset);
    void sendBendRange (const PlaybackData* data, juce::MidiBuffer& midi);

    // The keyboard.
    Playing playingOf (const PlaybackData& data) const noexcept;
    void takeControlKeys (juce::MidiBuffer& midi);
    void followKeyChoices (const PlaybackData* data, juce::MidiBuffer& midi);
    void switchToChosenIdea (const PlaybackData& data, juce::MidiBuffer& midi, int offset);
    int shiftAt (int offset) const noexcept;

    // The drums.
    void mixDrums (const Playing& what, const tq::Rhythm& rhythm, juce::AudioBuffer<float>& buffer, int firstSample, int numSamples,
                   double head, double beatsPerSample, bool wraps) const noexcept;

    //==============================================================================
    SharedSwitches& switches;
    PlayedNotes* played;
    double heardClock = 0.0; // seconds of this player's running clock, for the played notes

    StealingSynth synth;
    std::array<tq::voice::Voice*, numVoices> voices {}; // owned by synth; reached without its lock
    juce::MidiBuffer flushMidi;
    juce::MidiBuffer scheduledMidi; // this block's notes, before they join the output
    // The notes struck and not yet ended, by layer and pitch, so that each
    // gets its note-off whatever ends it.
    std::array<std::array<bool, 128>, tq::numLayers> soundingNotes {};
    int numSoundingNotes = 0;
    // The bass channel's bend is off its centre, and the bend range the
    // channel was last told of belongs to this playing.
    bool bassBent = false;
    bool bendRangeSent = false;
    // The key each written pitch was struck on (it differs while the
    // keyboard transposes), so that its note-off ends that key.
    std::array<std::array<std::int8_t, 128>, tq::numLayers> struckKeys {};

    // The keyboard's state.
    juce::MidiBuffer keyboardMidi;                            // the host's MIDI without the control keys
    std::array<std::array<bool, 128>, 16> heldControlKeys {}; // by channel and key: their note-offs are taken too
    int pendingIdea = -1;                                     // chosen, waiting for the next bar
    int pendingFrom = 0;                                      // offset in this block from which it waits
    int keyIdea = -1;                                         // switched to, playing in place of the snapshot's song
    unsigned int keyIdeaChoice = 0;                           // its number among the choices announced
    int blockShift = 0;                                       // the transposition at the start of this block
    static constexpr int maxShiftChanges = 16;
    std::array<std::pair<int, int>, maxShiftChanges> shiftChanges {}; // (offset, semitones) in this block
    int numShiftChanges = 0;

    Ambience ambience;
    int appliedPreset = -1; // the preset the voices play; -1 forces the first push
    double playhead = 0.0;  // beats from the start of the playback range
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE (Player)
};

} // namespace tq::player
