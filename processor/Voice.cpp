#include "Voice.h"

#include <cmath>

namespace tq::voice
{

namespace
{
constexpr int bassChannel = 4;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
} // namespace

double oscillator (int kind, bool bass, double phase, double t) noexcept
{
    const double th = twoPi * phase;
    if (bass)
        return std::tanh (1.15 * (std::sin (th) + 0.12 * std::sin (2.0 * th)));

    switch (kind)
    {
    case 0: // keys
        return 0.8 * std::sin (th) + 0.22 * std::sin (2.0 * th) + 0.12 * std::exp (-5.0 * t) * std::sin (3.0 * th);
    case 1: // pluck: a bright FM attack that settles
        return std::sin (th + 0.7 * std::exp (-8.0 * t) * std::sin (2.0 * th)) + 0.15 * std::sin (3.0 * th);
    case 2: // pad, and the chords
        return 0.65 * std::sin (th) + 0.22 * std::sin (2.0 * th + 0.03 * std::sin (4.0 * t)) + 0.12 * std::sin (3.0 * th);
    case 3: // bell, and the answer phrase
        return 0.8 * std::sin (th + 1.6 * std::exp (-4.0 * t) * std::sin (3.0 * th)) + 0.15 * std::sin (2.0 * th);
    case 4: // lead
        return std::sin (th) + 0.28 * std::sin (2.0 * th) + 0.15 * std::sin (3.0 * th) + 0.07 * std::sin (5.0 * th);
    case 5: // mallet
        return std::sin (th) + 0.35 * std::exp (-12.0 * t) * std::sin (4.0 * th);
    default: // the vocal guide: nearly a sine, easy to sing against
        return 0.85 * std::sin (th) + 0.12 * std::sin (2.0 * th);
    }
}

juce::ADSR::Parameters envelopeFor (int kind, bool bass) noexcept
{
    if (bass)
        return { 0.005f, 0.42f, 0.2f, 0.16f };
    switch (kind)
    {
    case 0:
        return { 0.008f, 0.5f, 0.5f, 0.4f };
    case 1:
    case 5:
        return { 0.004f, 0.32f, 0.12f, 0.24f };
    case 2:
        return { 0.13f, 0.4f, 0.65f, 0.8f };
    case 3:
        return { 0.004f, 0.6f, 0.08f, 0.7f };
    case 4:
        return { 0.012f, 0.15f, 0.6f, 0.12f };
    case guideKind:
        return { 0.025f, 0.15f, 0.65f, 0.1f };
    default:
        return { 0.008f, 0.3f, 0.35f, 0.3f };
    }
}

ChannelMix mixFor (int channel) noexcept
{
    switch (channel)
    {
    case 2:
        return { 0.14f, -0.16f }; // chords lean left
    case 3:
        return { 0.2f, 0.25f }; // the answer leans right
    case 4:
        return { 0.32f, 0.0f };
    case 5:
        return { 0.22f, 0.0f };
    default:
        return { 0.52f, 0.0f };
    }
}

bool Voice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<Sound*> (sound) != nullptr;
}

int Voice::kind() const noexcept
{
    switch (channel)
    {
    case 2:
        return 2;
    case 3:
        return 3;
    case 5:
        return guideKind;
    default:
        return preset;
    }
}

void Voice::startNote (int midiNote, float noteVelocity, juce::SynthesiserSound*, int)
{
    phase = 0.0;
    elapsed = 0.0;
    smooth = 0.0f;
    increment = juce::MidiMessage::getMidiNoteInHertz (midiNote) / getSampleRate();
    velocity = noteVelocity;

    // Notes from other channels (the host's own MIDI on channel 9, say) play
    // like the motif.
    channel = 1;
    for (int c = 2; c <= 5; ++c)
        if (isPlayingChannel (c))
            channel = c;

    envelope.setSampleRate (getSampleRate());
    envelope.setParameters (envelopeFor (kind(), channel == bassChannel));
    envelope.noteOn();
}

void Voice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        envelope.noteOff();
        if (! envelope.isActive())
            clearCurrentNote();
        return;
    }
    envelope.reset();
    clearCurrentNote();
}

void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    const int k = kind();
    const bool bass = channel == bassChannel;
    const auto mix = mixFor (channel);
    const float leftGain = 1.0f - mix.pan;
    const float rightGain = 1.0f + mix.pan;
    const double secondsPerSample = 1.0 / getSampleRate();
    const int channels = output.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        const double y = oscillator (k, bass, phase, elapsed);
        smooth += 0.3f * ((float) y - smooth);
        const float env = envelope.getNextSample();
        const float s = smooth * velocity * env * mix.level;

        output.addSample (0, startSample + i, s * leftGain);
        for (int c = 1; c < channels; ++c)
            output.addSample (c, startSample + i, s * rightGain);

        // The 808 drops quickly from a fifth above; everything else has a
        // slight vibrato.
        const double bend = bass ? 1.0 + 0.5 * std::exp (-110.0 * elapsed) : 1.0 + 0.0015 * std::sin (20.0 * elapsed);
        phase += increment * bend;
        phase -= std::floor (phase);
        elapsed += secondsPerSample;

        if (! envelope.isActive())
        {
            clearCurrentNote();
            break;
        }
    }
}

} // namespace tq::voice
