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

namespace
{

// A sine and cosine that advance by a fixed angle per sample, by rotation.
struct Rotor
{
    Rotor (double startAngle, double anglePerSample) :
        s (std::sin (startAngle)), c (std::cos (startAngle)), ds (std::sin (anglePerSample)), dc (std::cos (anglePerSample))
    {
    }

    void advance() noexcept
    {
        const double next = s * dc + c * ds;
        c = c * dc - s * ds;
        s = next;
    }

    double s, c, ds, dc;
};

// An exponential decay e^(-rate t) that advances by one sample per step.
struct Decay
{
    Decay (double rate, double t, double secondsPerSample) : value (std::exp (-rate * t)), step (std::exp (-rate * secondsPerSample)) {}

    void advance() noexcept { value *= step; }

    double value, step;
};

} // namespace

// The same timbres as `oscillator`, computed per sample from one sine and
// cosine of the phase (the harmonics by their multiple-angle identities) and
// with the slow envelopes and the vibrato advanced by recurrence: the render
// loop then costs one or two library sines per voice and sample.
void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;

    const int k = kind();
    const bool bass = channel == bassChannel;
    const auto mix = mixFor (channel);
    const float leftGain = 1.0f - mix.pan;
    const float rightGain = 1.0f + mix.pan;
    const double dt = 1.0 / getSampleRate();
    const int channels = output.getNumChannels();
    float* const left = output.getWritePointer (0, startSample);
    float* const right = channels > 1 ? output.getWritePointer (1, startSample) : nullptr;

    // The decaying partial of each kind, and the bass's pitch drop.
    const double decayRate = bass ? 110.0 : k == 0 ? 5.0 : k == 1 ? 8.0 : k == 3 ? 4.0 : k == 5 ? 12.0 : 0.0;
    Decay decay (decayRate, elapsed, dt);
    Rotor vibrato (20.0 * elapsed, 20.0 * dt);
    Rotor drift (4.0 * elapsed, 4.0 * dt); // the pad's slow second-partial phase

    // The oscillator's own sine and cosine turn by the phase step each sample.
    // The step is the note's base step times a bend within a few percent (or
    // up to half of it for the 808's drop), so its sine and cosine come from the
    // base step's and a short series in the small difference.
    const double baseStep = twoPi * increment;
    const double sinBase = std::sin (baseStep);
    const double cosBase = std::cos (baseStep);
    double s1 = std::sin (twoPi * phase);
    double c1 = std::cos (twoPi * phase);

    // The loop state lives in locals: the compiler cannot keep members in
    // registers while it writes through the output pointers.
    double ph = phase;
    double t = elapsed;
    float sm = smooth;
    auto env = envelope;
    const float gain = velocity * mix.level;
    bool finished = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const double th = twoPi * ph;
        const double s2 = 2.0 * s1 * c1;
        const double c2 = 1.0 - 2.0 * s1 * s1;
        const double s3 = s1 * (3.0 - 4.0 * s1 * s1);

        double y;
        if (bass)
        {
            y = std::tanh (1.15 * (s1 + 0.12 * s2));
        }
        else
        {
            switch (k)
            {
            case 0:
                y = 0.8 * s1 + 0.22 * s2 + 0.12 * decay.value * s3;
                break;
            case 1:
                y = std::sin (th + 0.7 * decay.value * s2) + 0.15 * s3;
                break;
            case 2:
            {
                // sin (2 th + p) with the small p = 0.03 sin 4t, by its series.
                const double p = 0.03 * drift.s;
                const double p2 = p * p;
                const double sinP = p * (1.0 - p2 / 6.0 * (1.0 - p2 / 20.0));
                const double cosP = 1.0 - p2 / 2.0 * (1.0 - p2 / 12.0);
                y = 0.65 * s1 + 0.22 * (s2 * cosP + c2 * sinP) + 0.12 * s3;
                break;
            }
            case 3:
                y = 0.8 * std::sin (th + 1.6 * decay.value * s3) + 0.15 * s2;
                break;
            case 4:
            {
                const double s4 = 2.0 * s2 * c2;
                const double c4 = 1.0 - 2.0 * s2 * s2;
                const double s5 = s4 * c1 + c4 * s1;
                y = s1 + 0.28 * s2 + 0.15 * s3 + 0.07 * s5;
                break;
            }
            case 5:
                y = s1 + 0.35 * decay.value * (2.0 * s2 * c2);
                break;
            default:
                y = 0.85 * s1 + 0.12 * s2;
                break;
            }
        }

        sm += 0.3f * ((float) y - sm);
        const float out = sm * env.getNextSample() * gain;

        left[i] += out * leftGain;
        if (right != nullptr)
            right[i] += out * rightGain;
        for (int c = 2; c < channels; ++c)
            output.getWritePointer (c, startSample)[i] += out * rightGain;

        // The 808 drops quickly from a fifth above; everything else has a
        // slight vibrato.
        const double bend = bass ? 1.0 + 0.5 * decay.value : 1.0 + 0.0015 * vibrato.s;
        ph += increment * bend;
        ph -= std::floor (ph);

        const double d = baseStep * (bend - 1.0);
        const double d2 = d * d;
        const double sinD = d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0));
        const double cosD = 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0);
        const double sinStep = sinBase * cosD + cosBase * sinD;
        const double cosStep = cosBase * cosD - sinBase * sinD;
        const double nextSin = s1 * cosStep + c1 * sinStep;
        c1 = c1 * cosStep - s1 * sinStep;
        s1 = nextSin;
        t += dt;
        decay.advance();
        if (! bass)
            vibrato.advance();
        if (k == 2)
            drift.advance();

        if (! env.isActive())
        {
            finished = true;
            break;
        }
    }

    phase = ph;
    elapsed = t;
    smooth = sm;
    envelope = env;
    if (finished)
        clearCurrentNote();
}

} // namespace tq::voice
