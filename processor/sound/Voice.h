#pragma once

#include "Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

// The sound room: the voice and its stealing, the ambience, the reverb and
// the clip. Its objects belong to the thread of the player that owns them:
// the audio thread, or an offline render's own thread.

namespace tq::voice
{

// The one sound of the built-in synthesiser: every voice plays every note.
struct Sound final : public juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// The voice renders in stretches of at most this many samples.
constexpr int stretchLength = 128;

// What a stretch needs from the sample rate alone, so that the slow movements
// of a note (the vibrato, the pad's drift, the decaying partials and the
// 808's drop) come from its start by a multiplication instead of by a
// recurrence from sample to sample. For i steps into a stretch: cos and sin
// of the vibrato's and the drift's angle, e^(-rate i dt) of every decay, and
// the running sums over the steps before i of those the phase integrates.
struct StretchTables final
{
    explicit StretchTables (double sampleRate);

    // One set per sample rate in the process, shared by every voice at that
    // rate. Locks and allocates: only where the rate is set, never while
    // rendering.
    static std::shared_ptr<const StretchTables> forRate (double sampleRate);

    static constexpr int numDecays = 6;
    using Column = std::array<double, stretchLength + 1>;

    double sampleRate;
    // The one-pole smoothing of the raw oscillator, y += smoothing (x - y): a
    // pole at 0.7 at 48 kHz, moved to the same time constant (about 58 us)
    // at every other rate, so the tone does not follow the host's rate.
    float smoothing;
    Column vibratoCos, vibratoSin, vibratoCosSum, vibratoSinSum;
    Column driftCos, driftSin;
    std::array<Column, numDecays> decay; // by decayIndex
    Column bassDropSum;                  // running sum of the bass's decay
    Column glideDecay;                   // e^(-i dt / glideSeconds): what is left of a glide
};

// One voice of the built-in synthesiser. Its timbre follows the MIDI channel
// of the note: every layer has a sound of its own, and the motif (channel 1)
// takes the user's preset.
class Voice final : public juce::SynthesiserVoice
{
public:
    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNote, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int wheel) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Ends the note within a few milliseconds, whatever its envelope: the cut
    // of a flush, without the click of stopping on a loud sample. The note
    // keeps its sound while it fades.
    void fadeOut() noexcept;
    // The note sounding now keeps the sound it has to its end, whatever
    // preset is pushed meanwhile: a new sound reaching a note as it fades or
    // rings out would change its wave in one sample.
    void keepSound() noexcept;
    static constexpr double fadeSeconds = 0.005;

    // The 808 glides: a bass note struck while this voice holds another goes
    // on in this voice, which slides to the new pitch instead of starting
    // again (the synthesiser calls glideNext before it starts the note here).
    // The slide is exponential in pitch: the semitones still to go fall by
    // e every glideSeconds, most of the way in three of them.
    void glideNext() noexcept { gliding = true; }
    static constexpr double glideSeconds = 0.03;

    double phase = 0.0;     // in cycles, within [0, 1)
    double increment = 0.0; // cycles per sample
    double elapsed = 0.0;   // seconds since the note started
    float velocity = 0.0f;
    float smooth = 0.0f;      // one-pole smoothing of the raw oscillator
    int preset = pluckPreset; // the motif's sound (a Preset), pushed by the processor
    int keptPreset = -1;      // the sound a note kept (keepSound), or -1 to follow `preset`
    int channel = 1;          // 1...5
    juce::ADSR envelope;
    float fadeGain = 1.0f; // below 1 while fading out, falling by fadeStep a sample
    float fadeStep = 0.0f;
    // The bass's pitch away from its note: what is left of a glide, and the
    // pitch wheel's bend (12 semitones each way, as the glides sent as bend
    // ask of the channel).
    double glideSemitones = 0.0;
    double bendSemitones = 0.0;

private:
    bool gliding = false; // the next note started here is a glide
    int kind() const noexcept;
    void render (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept;

    std::shared_ptr<const StretchTables> tables;
};

// Timbre kinds beyond the six presets.
constexpr int guideKind = 7;

// The raw oscillator of a kind at phase `phase` (cycles), `t` seconds into the
// note; `bass` selects the 808 regardless of the kind.
double oscillator (int kind, bool bass, double phase, double t) noexcept;

// Envelope parameters of a kind; the bass has its own.
juce::ADSR::Parameters envelopeFor (int kind, bool bass) noexcept;

struct ChannelMix
{
    float level;
    float pan; // -1 left ... +1 right
};
ChannelMix mixFor (int channel) noexcept;

} // namespace tq::voice
