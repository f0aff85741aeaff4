#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::voice
{

// The one sound of the built-in synthesiser: every voice plays every note.
struct Sound final : public juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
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
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;

    double phase = 0.0;     // in cycles, within [0, 1)
    double increment = 0.0; // cycles per sample
    double elapsed = 0.0;   // seconds since the note started
    float velocity = 0.0f;
    float smooth = 0.0f; // one-pole smoothing of the raw oscillator
    int preset = 1;      // the motif's sound 0...5, pushed by the processor
    int channel = 1;     // 1...5
    juce::ADSR envelope;

private:
    int kind() const noexcept;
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
