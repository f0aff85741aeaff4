// The built-in voice, measured on what the processor renders for MIDI notes
// a host sends it: pitch by zero crossings, pan by channel energy, release by
// RMS over time.

#include "Voice.h"
#include "support/BandEnergy.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

constexpr double rate = 48000.0;

struct Rendered
{
    std::array<std::vector<float>, 2> audio;
};

// Plays one note from the host (not the plug-in's own transport), dry.
Rendered playNote (int channel, int pitch, int preset, double holdSeconds, double totalSeconds)
{
    TQProcessor p;
    p.switches().effects = false;
    p.switches().preset = preset;
    PlaybackHarness h (p, rate);

    const auto holdSamples = (juce::int64) (holdSeconds * rate);
    const auto totalSamples = (juce::int64) (totalSeconds * rate);
    h.block (480, { { 0, juce::MidiMessage::noteOn (channel, pitch, (juce::uint8) 100) } });
    while (h.rendered < totalSamples)
    {
        if (h.rendered <= holdSamples && holdSamples < h.rendered + 480)
            h.block (480, { { (int) (holdSamples - h.rendered), juce::MidiMessage::noteOff (channel, pitch) } });
        else
            h.block (480);
    }
    return { h.audio };
}

double frequency (const std::vector<float>& x, size_t from, size_t to)
{
    int upwards = 0;
    size_t first = 0, last = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (upwards == 0)
                first = i;
            last = i;
            ++upwards;
        }
    }
    return upwards > 1 ? (upwards - 1) * rate / (double) (last - first) : 0.0;
}

TEST (Voice, PlaysInTune)
{
    struct Case
    {
        int channel;
        int pitch;
        double hz;
    };
    for (const auto& c : { Case { 5, 69, 440.0 }, Case { 1, 60, 261.626 }, Case { 4, 45, 110.0 }, Case { 2, 57, 220.0 } })
    {
        SCOPED_TRACE (testing::Message() << "channel " << c.channel << " note " << c.pitch);
        const auto note = playNote (c.channel, c.pitch, 4, 1.2, 1.2);
        // From 0.1 s on: the 808's drop from a fifth above is long over.
        EXPECT_NEAR (frequency (note.audio[0], 4800, 52800), c.hz, c.hz * 0.003);
    }
}

TEST (Voice, LayersSitAcrossTheStereoField)
{
    struct Case
    {
        int channel;
        double leftOverRight;
    };
    for (const auto& c : { Case { 1, 1.0 }, Case { 2, 1.16 / 0.84 }, Case { 3, 0.75 / 1.25 }, Case { 4, 1.0 }, Case { 5, 1.0 } })
    {
        SCOPED_TRACE (c.channel);
        const auto note = playNote (c.channel, 57, 1, 0.5, 0.5);
        const double left = rms (note.audio[0], 0, 24000);
        const double right = rms (note.audio[1], 0, 24000);
        ASSERT_GT (right, 0.001);
        EXPECT_NEAR (left / right, c.leftOverRight, 0.01);
    }
}

bool identical (const Rendered& a, const Rendered& b)
{
    return a.audio[0] == b.audio[0] && a.audio[1] == b.audio[1];
}

TEST (Voice, PresetsChangeTheMotifButNeverTheBass)
{
    EXPECT_TRUE (identical (playNote (4, 40, 0, 0.3, 0.6), playNote (4, 40, 5, 0.3, 0.6)));
    EXPECT_TRUE (identical (playNote (4, 40, 2, 0.3, 0.6), playNote (4, 40, 3, 0.3, 0.6)));
    EXPECT_FALSE (identical (playNote (1, 60, 0, 0.3, 0.6), playNote (1, 60, 5, 0.3, 0.6)));
    EXPECT_FALSE (identical (playNote (1, 60, 1, 0.3, 0.6), playNote (1, 60, 2, 0.3, 0.6)));
    // Chords, answer and guide keep their own timbre whatever the preset.
    for (int channel : { 2, 3, 5 })
        EXPECT_TRUE (identical (playNote (channel, 60, 0, 0.3, 0.6), playNote (channel, 60, 4, 0.3, 0.6))) << channel;
}

TEST (Voice, OtherChannelsPlayLikeTheMotif)
{
    for (int preset : { 0, 3 })
    {
        EXPECT_TRUE (identical (playNote (9, 64, preset, 0.3, 0.6), playNote (1, 64, preset, 0.3, 0.6)));
        EXPECT_TRUE (identical (playNote (16, 64, preset, 0.3, 0.6), playNote (1, 64, preset, 0.3, 0.6)));
    }
}

TEST (Voice, KeysReleaseFallsToSilenceInFourTenthsOfASecond)
{
    // Held for a second, the keys sit at their sustain level of one half.
    const auto note = playNote (1, 60, 0, 1.0, 1.6);
    const auto& x = note.audio[0];
    const size_t off = 48000;
    const double held = rms (x, off - 4800, off);
    ASSERT_GT (held, 0.01);

    // Linear release: three quarters, a half, a quarter of the level every 0.1 s.
    for (const auto& [seconds, fraction] : { std::pair { 0.1, 0.75 }, std::pair { 0.2, 0.5 }, std::pair { 0.3, 0.25 } })
    {
        const auto centre = off + (size_t) (seconds * rate);
        EXPECT_NEAR (rms (x, centre - 480, centre + 480) / held, fraction, 0.03) << seconds;
    }
    // Then the voice is free and the output is silent.
    const auto end = off + (size_t) (0.401 * rate);
    EXPECT_EQ (rms (x, end, x.size()), 0.0);
    EXPECT_GT (rms (x, end - 2400, end - 960), 0.0);
}

} // namespace

namespace
{

// The voice's render loop against the timbre formulas evaluated directly,
// sample by sample: the fast forms must stay within -100 dB of them, at every
// rate the tables are made for and over a note long enough for the phase to
// drift if it could.
TEST (Voice, FastRenderMatchesTheTimbreFormulas)
{
    using namespace tq::voice;
    struct Case
    {
        int channel;
        int preset;
        int kind;
        bool bass;
        double sampleRate = rate;
        double seconds = 1.0;
    };
    const Case cases[] = {
        { 1, 0, 0, false },
        { 1, 1, 1, false },
        { 1, 2, 2, false },
        { 1, 3, 3, false },
        { 1, 4, 4, false },
        { 1, 5, 5, false },
        { 2, 5, 2, false },
        { 3, 0, 3, false },
        { 5, 1, guideKind, false },
        { 4, 3, 3, true },
        { 2, 1, 2, false, 44100.0, 30.0 }, // a pad chord held for half a minute
        { 1, 4, 4, false, 96000.0, 10.0 },
        { 4, 0, 0, true, 22050.0 },
        { 3, 2, 3, false, 88200.0 },
    };
    constexpr int note = 57;
    constexpr float velocity = 100.0f / 127.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "channel " << c.channel << " preset " << c.preset << " at " << c.sampleRate << " Hz for "
                                         << c.seconds << " s");
        const auto length = (int) (c.seconds * c.sampleRate);

        juce::Synthesiser synth;
        auto* voice = new Voice();
        voice->preset = c.preset;
        synth.addVoice (voice);
        synth.addSound (new Sound());
        synth.setCurrentPlaybackSampleRate (c.sampleRate);
        juce::AudioBuffer<float> rendered (1, length);
        rendered.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (c.channel, note, (juce::uint8) 100), 0);
        for (int start = 0; start < length; start += 500)
        {
            synth.renderNextBlock (rendered, midi, start, std::min (500, length - start));
            midi.clear();
        }

        juce::ADSR envelope;
        envelope.setSampleRate (c.sampleRate);
        envelope.setParameters (envelopeFor (c.kind, c.bass));
        envelope.noteOn();
        const auto mix = mixFor (c.channel);
        const double increment = juce::MidiMessage::getMidiNoteInHertz (note) / c.sampleRate;
        double phase = 0.0, t = 0.0;
        float smooth = 0.0f;
        // The smoothing's pole is 0.7 at 48 kHz, with the same time constant at every rate.
        const auto smoothing = (float) (1.0 - std::pow (0.7, 48000.0 / c.sampleRate));
        double worst = 0.0, peak = 0.0;
        for (int i = 0; i < length; ++i)
        {
            smooth += smoothing * ((float) oscillator (c.kind, c.bass, phase, t) - smooth);
            const float expected = smooth * velocity * envelope.getNextSample() * mix.level * (1.0f - mix.pan);
            worst = std::max (worst, (double) std::abs (rendered.getSample (0, i) - expected));
            peak = std::max (peak, (double) std::abs (expected));
            phase += increment * (c.bass ? 1.0 + 0.5 * std::exp (-110.0 * t) : 1.0 + 0.0015 * std::sin (20.0 * t));
            phase -= std::floor (phase);
            t += 1.0 / c.sampleRate;
        }
        ASSERT_GT (peak, 0.01);
        EXPECT_LT (worst / peak, 1e-5); // -100 dB
    }
}

// The dry demonstration idea sounds the same whatever rate the host runs at:
// the power of each band within half a decibel of 48 kHz's below 6 kHz, within
// one above.
TEST (Voice, SoundsTheSameAtEveryRate)
{
    const std::vector<double> edges { 60.0, 500.0, 2000.0, 6000.0, 20000.0 };
    const auto render = [&edges] (double sampleRate)
    {
        TQProcessor p;
        p.switches().effects = false;
        p.switches().drums = false;
        p.switches().bpm = 120.0;
        PlaybackHarness h (p, sampleRate, 512);
        p.switches().playing = true;
        h.render ((juce::int64) (4.0 * sampleRate), 512);
        return tqtest::bandPowers (h.audio[0], sampleRate, edges);
    };

    const auto reference = render (48000.0);
    for (const double sampleRate : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        const auto powers = render (sampleRate);
        for (size_t b = 0; b < reference.size(); ++b)
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " Hz, band from " << edges[b] << " Hz");
            const double difference = 10.0 * std::log10 (powers[b] / reference[b]);
            EXPECT_LT (std::abs (difference), edges[b] < 6000.0 ? 0.5 : 1.0);
        }
    }
}

} // namespace
