// The strokes the tempo detector hears, on files synthesised to show what a
// single whole-signal envelope misses or invents: hats under a ringing 808,
// ghost notes, a swelling 808, flams, a stroke on one side only.

#include "Engine.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A decaying sine: an 808 or a kick when low and long, a hat or the crack of
// a snare when high and short. A swell adds a slow second rise to the decay.
struct Sound
{
    double time = 0.0;
    float gain = 0.8f;
    double hertz = 4000.0;
    double decay = 0.004; // seconds to fall by 1/e
    int side = -1;        // -1 both channels, else only that one
    double swellAt = 0.0; // seconds after the stroke a slow swell peaks, 0 for none
};

Sound eightOhEight (double time, float gain = 0.9f)
{
    return { time, gain, 50.0, 0.5 };
}

Sound hat (double time, float gain, int side = -1)
{
    return { time, gain, 7000.0, 0.004, side };
}

Sound snare (double time, float gain)
{
    return { time, gain, 1800.0, 0.012 };
}

juce::AudioBuffer<float> render (double seconds, const std::vector<Sound>& sounds)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> audio (2, (int) std::lround (seconds * rate));
    audio.clear();
    for (const auto& sound : sounds)
    {
        const auto first = (int) std::lround (sound.time * rate);
        for (int i = first; i < audio.getNumSamples(); ++i)
        {
            const double t = (i - first) / rate;
            double envelope = std::exp (-t / sound.decay);
            if (sound.swellAt > 0.0)
            {
                // Half the level again, rising and falling over a few tenths of a second.
                const double d = (t - sound.swellAt) / (0.5 * sound.swellAt);
                envelope *= 1.0 + 0.5 * std::exp (-d * d);
            }
            if (envelope < 1.0e-5)
                break;
            const auto x = (float) (sound.gain * envelope * std::sin (2.0 * juce::MathConstants<double>::pi * sound.hertz * t));
            for (int c = 0; c < 2; ++c)
                if (sound.side < 0 || sound.side == c)
                    audio.addSample (c, i, x);
        }
    }
    return audio;
}

struct StrokeCase
{
    const char* name;
    std::vector<Sound> sounds;
    std::vector<double> heard; // where strokes must be found, seconds
};

TEST (StrokeFinder, HearsEachStrokeOnceWhereItStarts)
{
    // The snare that ends each file with an 808 gives the import, which
    // hears no stroke under the ring, the two attacks it asks for.
    std::vector<Sound> hatsOver808 { eightOhEight (0.0), snare (1.1, 0.9f) };
    std::vector<double> hatTimes { 0.0 };
    for (int i = 1; i < 8; ++i)
    {
        hatsOver808.push_back (hat (0.125 * i, 0.08f));
        hatTimes.push_back (0.125 * i);
    }
    hatTimes.push_back (1.1);

    std::vector<Sound> ghosts;
    std::vector<double> ghostTimes;
    for (int beat = 0; beat < 4; ++beat)
    {
        ghosts.push_back (snare (0.3 * beat, 0.8f));
        ghosts.push_back (snare (0.3 * beat + 0.15, 0.08f)); // 20 dB under
        ghostTimes.push_back (0.3 * beat);
        ghostTimes.push_back (0.3 * beat + 0.15);
    }

    Sound swelling = eightOhEight (0.0);
    swelling.swellAt = 0.2;

    const StrokeCase cases[] = {
        { "hats at -21 dB under a ringing 808", hatsOver808, hatTimes },
        { "ghost notes between snares", ghosts, ghostTimes },
        { "an 808 that swells as it rings", { swelling, snare (1.1, 0.9f) }, { 0.0, 1.1 } },
        { "a flam 15 ms wide is one stroke", { snare (0.1, 0.7f), snare (0.115, 0.8f), snare (0.6, 0.8f) }, { 0.1, 0.6 } },
        { "a roll 40 ms apart is every stroke",
          { hat (0.1, 0.5f), hat (0.14, 0.5f), hat (0.18, 0.5f), hat (0.22, 0.5f) },
          { 0.1, 0.14, 0.18, 0.22 } },
        { "a hat on the right side only", { snare (0.1, 0.8f), hat (0.35, 0.3f, 1), snare (0.6, 0.8f) }, { 0.1, 0.35, 0.6 } },
    };

    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("strokes.wav");
        tqtest::writeWav (file, render (1.2, c.sounds), 44100.0);

        const auto strokes = tq::findStrokes (file);
        ASSERT_EQ (strokes.size(), c.heard.size());
        for (size_t i = 0; i < strokes.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (strokes[i].seconds, c.heard[i], 0.005);
            EXPECT_GT (strokes[i].strength, 0.0f);
            EXPECT_LE (strokes[i].strength, 1.0f);
        }
    }
}

TEST (StrokeFinder, TellsDeepStrokesFromHighOnes)
{
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("low.wav");
    tqtest::writeWav (file, render (1.0, { eightOhEight (0.0), snare (0.8, 0.6f) }), 44100.0);

    const auto strokes = tq::findStrokes (file);
    ASSERT_EQ (strokes.size(), 2u);
    EXPECT_GT (strokes[0].low, 0.8f);
    EXPECT_FLOAT_EQ (strokes[0].strength, 1.0f);
    EXPECT_LT (strokes[1].low, 0.3f); // the 808 still rings under it
    EXPECT_LT (strokes[1].strength, strokes[0].strength);
}

TEST (StrokeFinder, SamplesFarPastFullScaleStillGiveMeasuredStrokes)
{
    // A damaged float file: strokes whose samples reach 2e37, whose sums over a frame would overflow a float.
    auto audio = render (1.0, { snare (0.1, 0.8f), snare (0.5, 0.8f) });
    audio.applyGain (3.0e37f);
    tqtest::ScratchFolder folder;
    tqtest::writeBytes (folder.file ("huge.wav"), tqtest::wavBytes (audio, 44100.0, 32));

    const auto strokes = tq::findStrokes (folder.file ("huge.wav"));
    ASSERT_EQ (strokes.size(), 2u);
    for (const auto& stroke : strokes)
    {
        EXPECT_TRUE (stroke.strength > 0.0f && stroke.strength <= 1.0f) << stroke.strength;
        EXPECT_TRUE (stroke.low >= 0.0f && stroke.low <= 1.0f) << stroke.low;
    }
}

TEST (StrokeFinder, AMidiLoopHasNoAudioToHearAndABadFileIsRefusedAsTheImportRefusesIt)
{
    tqtest::ScratchFolder folder;
    tqtest::writeMidi (folder.file ("loop.mid"), { tqtest::noteTrack ({ { 0.0, 36 }, { 1.0, 38 } }) });
    EXPECT_TRUE (tq::findStrokes (folder.file ("loop.mid")).empty());

    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();
    tqtest::writeWav (folder.file ("silent.wav"), silence, 44100.0);
    tqtest::writeWav (folder.file ("one.wav"), render (1.0, { snare (0.2, 0.8f) }), 44100.0);
    folder.file ("text.wav").replaceWithText ("not audio");
    for (const auto& [name, message] :
         { std::pair { "silent.wav", "WAV silencioso" }, std::pair { "one.wav", "No hay ataques claros suficientes" },
           std::pair { "text.wav", "Usa WAV de bateria entre 0.02 y 120 segundos" } })
    {
        SCOPED_TRACE (name);
        try
        {
            tq::findStrokes (folder.file (name));
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), message);
        }
    }
}

} // namespace
