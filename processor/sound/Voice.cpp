#include "Voice.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

namespace tq::voice
{

namespace
{
using tq::bassChannel;
// Semitones of a glide too few to hear: the slide has arrived.
constexpr double glideSettled = 1.0e-4;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// The decaying partial of each kind and the bass's pitch drop, in 1/s, by
// table index.
constexpr double decayRates[StretchTables::numDecays] = { 0.0, 5.0, 8.0, 4.0, 12.0, 110.0 };
constexpr int bassDrop = 5;

// The smoothing's pole where the voice was voiced, 48 kHz; at another rate the
// pole is this one raised to 48 kHz / rate, the same decay per second.
constexpr double smoothingPoleAt48k = 0.7;
constexpr double smoothingReferenceRate = 48000.0;

int decayIndex (int kind, bool bass) noexcept
{
    if (bass)
        return bassDrop;
    switch (kind)
    {
    case keysPreset:
        return 1;
    case pluckPreset:
        return 2;
    case bellPreset:
        return 3;
    case malletPreset:
        return 4;
    default:
        return 0;
    }
}
} // namespace

double oscillator (int kind, bool bass, double phase, double t) noexcept
{
    const double th = twoPi * phase;
    if (bass)
        return std::tanh (1.15 * (std::sin (th) + 0.12 * std::sin (2.0 * th)));

    switch (kind)
    {
    case keysPreset:
        return 0.8 * std::sin (th) + 0.22 * std::sin (2.0 * th) + 0.12 * std::exp (-5.0 * t) * std::sin (3.0 * th);
    case pluckPreset: // a bright FM attack that settles
        return std::sin (th + 0.7 * std::exp (-8.0 * t) * std::sin (2.0 * th)) + 0.15 * std::sin (3.0 * th);
    case padPreset: // and the chords
        return 0.65 * std::sin (th) + 0.22 * std::sin (2.0 * th + 0.03 * std::sin (4.0 * t)) + 0.12 * std::sin (3.0 * th);
    case bellPreset: // and the answer phrase
        return 0.8 * std::sin (th + 1.6 * std::exp (-4.0 * t) * std::sin (3.0 * th)) + 0.15 * std::sin (2.0 * th);
    case leadPreset:
        return std::sin (th) + 0.28 * std::sin (2.0 * th) + 0.15 * std::sin (3.0 * th) + 0.07 * std::sin (5.0 * th);
    case malletPreset:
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
    case keysPreset:
        return { 0.008f, 0.5f, 0.5f, 0.4f };
    case pluckPreset:
    case malletPreset:
        return { 0.004f, 0.32f, 0.12f, 0.24f };
    case padPreset:
        return { 0.13f, 0.4f, 0.65f, 0.8f };
    case bellPreset:
        return { 0.004f, 0.6f, 0.08f, 0.7f };
    case leadPreset:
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
        return padPreset; // the chords
    case 3:
        return bellPreset; // the answer phrase
    case 5:
        return guideKind;
    default:
        return keptPreset >= 0 ? keptPreset : preset;
    }
}

namespace
{
double wheelSemitones (int wheel) noexcept
{
    return (double) (wheel - tq::bendCentre) / (double) tq::bendCentre * (double) tq::glideBendRange;
}
} // namespace

void Voice::pitchWheelMoved (int wheel)
{
    // A released note rings out at its pitch: the bend going back to the
    // centre where a bent note ends does not slide its tail.
    if (channel != bassChannel || ! isKeyDown())
        return;
    // The pitch sounding now goes on from where it is and slides to the new bend.
    const double bend = wheelSemitones (wheel);
    glideSemitones += bendSemitones - bend;
    bendSemitones = bend;
}

void Voice::startNote (int midiNote, float noteVelocity, juce::SynthesiserSound*, int pitchWheel)
{
    const double target = juce::MidiMessage::getMidiNoteInHertz (midiNote) / getSampleRate();
    if (std::exchange (gliding, false) && channel == bassChannel && increment > 0.0)
    {
        // The same note goes on, from the pitch it sounds at, towards the new one.
        glideSemitones += 12.0 * std::log2 (increment / target);
        increment = target;
        return;
    }
    glideSemitones = 0.0;
    bendSemitones = 0.0;
    phase = 0.0;
    elapsed = 0.0;
    smooth = 0.0f;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    increment = target;
    velocity = noteVelocity;
    keptPreset = -1;

    // Notes from other channels (the host's own MIDI on channel 9, say) play
    // like the motif.
    channel = 1;
    for (int c = tq::chordLayer + 1; c <= tq::guideLayer + 1; ++c) // layer k plays on channel k + 1
        if (isPlayingChannel (c))
            channel = c;

    envelope.setSampleRate (getSampleRate());
    envelope.setParameters (envelopeFor (kind(), channel == bassChannel));
    envelope.noteOn();
    if (channel == bassChannel)
        bendSemitones = wheelSemitones (pitchWheel);
}

StretchTables::StretchTables (double rate) :
    sampleRate (rate), smoothing ((float) (1.0 - std::pow (smoothingPoleAt48k, smoothingReferenceRate / rate)))
{
    const double dt = 1.0 / rate;
    double cosSum = 0.0, sinSum = 0.0, dropSum = 0.0;
    for (size_t i = 0; i <= stretchLength; ++i)
    {
        const double t = (double) i * dt;
        vibratoCos[i] = std::cos (20.0 * t);
        vibratoSin[i] = std::sin (20.0 * t);
        vibratoCosSum[i] = cosSum;
        vibratoSinSum[i] = sinSum;
        cosSum += vibratoCos[i];
        sinSum += vibratoSin[i];
        driftCos[i] = std::cos (4.0 * t);
        driftSin[i] = std::sin (4.0 * t);
        for (size_t d = 0; d < decay.size(); ++d)
            decay[d][i] = std::exp (-decayRates[d] * t);
        bassDropSum[i] = dropSum;
        dropSum += decay[bassDrop][i];
        glideDecay[i] = std::exp (-t / Voice::glideSeconds);
    }
}

std::shared_ptr<const StretchTables> StretchTables::forRate (double rate)
{
    static std::mutex mutex;
    static std::vector<std::weak_ptr<const StretchTables>> made;
    const std::scoped_lock lock (mutex);
    for (const auto& weak : made)
        if (auto tables = weak.lock(); tables != nullptr && juce::exactlyEqual (tables->sampleRate, rate))
            return tables;
    made.erase (std::remove_if (made.begin(), made.end(), [] (const auto& weak) { return weak.expired(); }), made.end());
    auto tables = std::make_shared<const StretchTables> (rate);
    made.push_back (tables);
    return tables;
}

void Voice::setCurrentPlaybackSampleRate (double newRate)
{
    SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);
    if (newRate > 0.0 && (tables == nullptr || ! juce::exactlyEqual (tables->sampleRate, newRate)))
        tables = StretchTables::forRate (newRate);
}

void Voice::fadeOut() noexcept
{
    if (! isVoiceActive() || fadeStep > 0.0f)
        return;
    keepSound();
    fadeStep = (float) (1.0 / std::max (1.0, fadeSeconds * getSampleRate()));
}

void Voice::keepSound() noexcept
{
    if (isVoiceActive() && keptPreset < 0)
        keptPreset = preset;
}

void Voice::stopNote (float, bool allowTailOff)
{
    // The synthesiser stops a voice before it starts a note in it: a glide goes on.
    if (gliding)
        return;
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

// The raw oscillator of a kind over a stretch of samples, in float: the sine
// and cosine of the phase from the fast forms, the harmonics from them by
// their multiple-angle identities. `turns` holds the phase in cycles within
// [-0.5, 0.5], `decay` the kind's decaying partial (kinds 0, 1, 3 and 5) and
// `drift` the pad's slow sine (kind 2). Each kind is its own loop, so that it vectorises.
TQ_VECTOR_CLONES void oscillate (int kind, bool bass, const float* turns, const float* decay, const float* drift, float* y, int n) noexcept
{
    constexpr float perRadian = 1.0f / fast::twoPi;
    const auto each = [&] (auto&& sample)
    {
        for (int i = 0; i < n; ++i)
        {
            float s1, c1;
            fast::sinCosHalfTurn (turns[i], s1, c1);
            y[i] = sample (i, s1, c1, 2.0f * s1 * c1, s1 * (3.0f - 4.0f * s1 * s1));
        }
    };

    if (bass)
    {
        each ([] (int, float s1, float, float s2, float) { return fast::tanh (1.15f * (s1 + 0.12f * s2)); });
        return;
    }
    switch (kind)
    {
    case keysPreset:
        each ([decay] (int i, float s1, float, float s2, float s3) { return 0.8f * s1 + 0.22f * s2 + 0.12f * decay[i] * s3; });
        break;
    case pluckPreset:
        each ([turns, decay] (int i, float, float, float s2, float s3)
              { return fast::sinTurns (turns[i] + 0.7f * perRadian * decay[i] * s2) + 0.15f * s3; });
        break;
    case padPreset:
        each (
            [drift] (int i, float s1, float c1, float s2, float s3)
            {
                // sin (2 th + p) with the small p = 0.03 sin 4t, by its series.
                const float p = 0.03f * drift[i];
                const float p2 = p * p;
                const float sinP = p * (1.0f - p2 / 6.0f);
                const float cosP = 1.0f - p2 / 2.0f * (1.0f - p2 / 12.0f);
                const float c2 = 1.0f - 2.0f * s1 * s1;
                juce::ignoreUnused (c1);
                return 0.65f * s1 + 0.22f * (s2 * cosP + c2 * sinP) + 0.12f * s3;
            });
        break;
    case bellPreset:
        each ([turns, decay] (int i, float, float, float s2, float s3)
              { return 0.8f * fast::sinTurns (turns[i] + 1.6f * perRadian * decay[i] * s3) + 0.15f * s2; });
        break;
    case leadPreset:
        each (
            [] (int, float s1, float c1, float s2, float s3)
            {
                const float c2 = 1.0f - 2.0f * s1 * s1;
                const float s4 = 2.0f * s2 * c2;
                const float c4 = 1.0f - 2.0f * s2 * s2;
                const float s5 = s4 * c1 + c4 * s1;
                return s1 + 0.28f * s2 + 0.15f * s3 + 0.07f * s5;
            });
        break;
    case malletPreset:
        each (
            [decay] (int i, float s1, float, float s2, float)
            {
                const float c2 = 1.0f - 2.0f * s1 * s1;
                return s1 + 0.35f * decay[i] * (2.0f * s2 * c2);
            });
        break;
    default:
        each ([] (int, float s1, float, float s2, float) { return 0.85f * s1 + 0.12f * s2; });
        break;
    }
}

// The one-pole smoothing y += b (x - y) over a stretch, then the envelope
// and the gain: out = y * amplitude * gain, in place. Written four samples
// ahead, y[n] = a^4 y[n-4] + b (x[n] + a x[n-1] + a^2 x[n-2] + a^3 x[n-3]) with
// a = 1 - b, the recurrence runs as four independent chains.
TQ_VECTOR_CLONES void smoothAndScale (float* x, const float* amplitude, float gain, float b, float& state, int n) noexcept
{
    const float a = 1.0f - b, a2 = a * a, a3 = a2 * a, a4 = a2 * a2;
    float y[4 + stretchLength];
    const int head = std::min (n, 4);
    float previous = state;
    for (int i = 0; i < head; ++i)
    {
        previous += b * (x[i] - previous);
        y[4 + i] = previous;
    }
    for (int i = 4; i < n; ++i)
        y[4 + i] = a4 * y[i] + b * (x[i] + a * x[i - 1] + a2 * x[i - 2] + a3 * x[i - 3]);
    if (n > 0)
        state = y[3 + n];
    for (int i = 0; i < n; ++i)
        x[i] = y[4 + i] * amplitude[i] * gain;
}

// Turns the sine and cosine of an angle on by the angle whose cosine and sine
// are given.
inline void rotate (double& sine, double& cosine, double byCos, double bySin) noexcept
{
    const double next = sine * byCos + cosine * bySin;
    cosine = cosine * byCos - sine * bySin;
    sine = next;
}

} // namespace

// The same timbres as `oscillator`, a stretch of samples at a time: first the
// envelope, then the phase and the slow movements in double from the
// stretch's start (the phase must not drift over a long note), then the
// oscillator in float for the whole stretch, the smoothing and the mix.
void Voice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (! isVoiceActive())
        return;
    if (tables == nullptr)
    {
        clearCurrentNote();
        return;
    }
    render (output, startSample, numSamples);
}

TQ_VECTOR_CLONES void Voice::render (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    const StretchTables& table = *tables;

    const int k = kind();
    const bool bass = channel == bassChannel;
    const auto mix = mixFor (channel);
    const float leftGain = 1.0f - mix.pan;
    const float rightGain = 1.0f + mix.pan;
    const double dt = 1.0 / getSampleRate();
    const int channels = output.getNumChannels();

    // The slow movements where the stretch starts: the decaying partial (or
    // the bass's drop), the vibrato's sine and cosine and the pad's drift.
    const int d = decayIndex (k, bass);
    const auto& decayStep = table.decay[(size_t) d];
    double decay = std::exp (-decayRates[d] * elapsed);
    double vibratoSin = std::sin (20.0 * elapsed), vibratoCos = std::cos (20.0 * elapsed);
    double driftSin = 0.0, driftCos = 1.0;
    if (k == 2)
    {
        driftSin = std::sin (4.0 * elapsed);
        driftCos = std::cos (4.0 * elapsed);
    }

    // The loop state lives in locals: the compiler cannot keep members in
    // registers while it writes through the output pointers.
    double ph = phase;
    double t = elapsed;
    float sm = smooth;
    auto env = envelope;
    const float gain = velocity * mix.level;
    bool finished = false;

    double phases[stretchLength + 1];
    float turns[stretchLength], decays[stretchLength], drifts[stretchLength], raw[stretchLength], amplitude[stretchLength];

    for (int done = 0; done < numSamples && ! finished;)
    {
        int n = std::min (stretchLength, numSamples - done);

        // The envelope's own steps; the voice ends on the sample where it goes
        // idle. Held at its sustain level it only repeats that level (no
        // other stage takes the same level twice running), so from there the
        // rest of the stretch is that level.
        const float sustain = env.getParameters().sustain;
        for (int i = 0; i < n; ++i)
        {
            amplitude[i] = env.getNextSample();
            if (! env.isActive())
            {
                n = i + 1;
                finished = true;
                break;
            }
            if (i > 0 && juce::exactlyEqual (amplitude[i], sustain) && juce::exactlyEqual (amplitude[i - 1], sustain))
            {
                std::fill (amplitude + i + 1, amplitude + n, sustain);
                break;
            }
        }

        // Fading out: the envelope times a ramp to silence, which ends the note.
        if (fadeStep > 0.0f)
            for (int i = 0; i < n; ++i)
            {
                fadeGain = std::max (0.0f, fadeGain - fadeStep);
                amplitude[i] *= fadeGain;
                if (fadeGain <= 0.0f)
                {
                    n = i + 1;
                    finished = true;
                    break;
                }
            }

        // The phase is the running sum of the increment times the bend: the
        // 808 drops quickly from a fifth above (bend 1 + 0.5 decay),
        // everything else has a slight vibrato (bend 1 + 0.0015 sin 20t).
        // Both sums over the stretch are the start's values times the
        // tables' running sums. The phase runs on unwrapped through the
        // stretch (less than a cycle a sample) and loses its whole cycles
        // afterwards.
        if (bass && ! (juce::exactlyEqual (glideSemitones, 0.0) && juce::exactlyEqual (bendSemitones, 0.0)))
        {
            // Gliding or bent: the pitch ratio at the stretch's two ends (two
            // powers a stretch), straight between them (a stretch is a few
            // milliseconds of a slide of tens), times the drop, summed sample by sample.
            const double drop = 0.5 * decay;
            const double left = glideSemitones * table.glideDecay[(size_t) n];
            const double from = std::exp2 ((glideSemitones + bendSemitones) / 12.0);
            const double by = (std::exp2 ((left + bendSemitones) / 12.0) - from) / (double) n;
            double at = ph;
            phases[0] = at;
            for (int i = 0; i < n; ++i)
            {
                at += increment * (from + by * (double) i) * (1.0 + drop * decayStep[(size_t) i]);
                phases[i + 1] = at;
            }
            glideSemitones = std::abs (left) < glideSettled ? 0.0 : left;
        }
        else if (bass)
        {
            const double drop = 0.5 * decay;
            for (int i = 0; i <= n; ++i)
                phases[i] = ph + increment * ((double) i + drop * table.bassDropSum[(size_t) i]);
        }
        else
        {
            const double bySin = 0.0015 * vibratoSin, byCos = 0.0015 * vibratoCos;
            for (int i = 0; i <= n; ++i)
                phases[i] =
                    ph + increment * ((double) i + (bySin * table.vibratoCosSum[(size_t) i] + byCos * table.vibratoSinSum[(size_t) i]));
        }
        for (int i = 0; i < n; ++i)
            turns[i] = (float) (phases[i] - fast::nearest (phases[i])); // within [-0.5, 0.5]
        // The bass's drop is in the phase alone.
        if (d != 0 && ! bass)
            for (int i = 0; i < n; ++i)
                decays[i] = (float) (decay * decayStep[(size_t) i]);
        if (k == 2)
            for (int i = 0; i < n; ++i)
                drifts[i] = (float) (driftSin * table.driftCos[(size_t) i] + driftCos * table.driftSin[(size_t) i]);

        // On to the next stretch's start.
        const auto steps = (size_t) n;
        ph = phases[steps] - std::floor (phases[steps]);
        t += n * dt;
        decay *= decayStep[steps];
        rotate (vibratoSin, vibratoCos, table.vibratoCos[steps], table.vibratoSin[steps]);
        rotate (driftSin, driftCos, table.driftCos[steps], table.driftSin[steps]);

        oscillate (k, bass, turns, decays, drifts, raw, n);
        smoothAndScale (raw, amplitude, gain, table.smoothing, sm, n);

        float* const left = output.getWritePointer (0, startSample + done);
        for (int i = 0; i < n; ++i)
            left[i] += raw[i] * leftGain;
        for (int c = 1; c < channels; ++c)
        {
            float* const other = output.getWritePointer (c, startSample + done);
            for (int i = 0; i < n; ++i)
                other[i] += raw[i] * rightGain;
        }
        done += n;
    }

    phase = ph;
    elapsed = t;
    smooth = sm;
    envelope = env;
    if (finished)
    {
        fadeStep = 0.0f;
        fadeGain = 1.0f;
        clearCurrentNote();
    }
}

} // namespace tq::voice
