/*
 * Checks how a drum WAV becomes a 16-beat pattern of hits, and with which message an unusable file
 * is refused. The tests synthesise strokes at known times, write them to a scratch folder and read
 * them back through importRhythm or refusalOf. Expected beats follow from time and tempo: at 120
 * BPM half a second is one beat. Shorter loops are repeated to fill the 16 beats, so the number of
 * hits usually exceeds the number of strokes written.
 */
#include "Engine.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::Stroke;

// One 5 ms analysis block at 120 BPM, in beats: how far an attack may sit
// from its stroke when the stroke does not start on a block boundary.
constexpr double oneBlockAt120 = 0.0101;

// A stroke is given as its time in seconds, its level and whether it is a kick. Four strokes in a
// four-beat loop, repeated four times, give 16 hits, one on each beat.
TEST (AudioImport, EachStrokeBecomesAHitWithItsLoudnessAndWeight)
{
    // One bar at 120 BPM, 48 kHz: strokes on the beats start on block boundaries.
    const std::vector<Stroke> strokes { { 0.0, 0.8f, true }, { 0.5, 0.8f, false }, { 1.0, 0.4f, true }, { 1.5, 0.4f, false } };
    const auto audio = tqtest::drumAudio (2.0, 48000.0, strokes, 2);
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("bar.wav");
    tqtest::writeWav (file, audio, 48000.0);

    const auto rhythm = tq::importRhythm (file, 120.0);

    ASSERT_EQ (rhythm.hits.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        const auto& hit = rhythm.hits[i];
        // Exact equality works here because a 5 ms block at 48 kHz is 240 samples and the strokes
        // are 24000 samples apart, exactly 100 blocks.
        EXPECT_EQ (hit.beat, (double) i);
        EXPECT_EQ (rhythm.onsets[i], hit.beat);
        // Kicks fall on even hits, and the first two of every four are the loud ones. Strength is
        // relative to the loudest stroke, so a kick at 0.8 gives 1.0 and one at 0.4 gives 0.5.
        const bool kick = i % 2 == 0;
        const bool loud = i % 4 < 2;
        if (kick)
        {
            EXPECT_NEAR (hit.strength, loud ? 1.0 : 0.5, 0.002);
            EXPECT_GT (hit.low, 0.6f);
        }
        else
        {
            // The click's first 5 ms hold about a third of the kick's level.
            EXPECT_NEAR (hit.strength, loud ? 0.5 : 0.25, 0.2);
            EXPECT_LT (hit.low, 0.1f);
        }
        EXPECT_LE (hit.strength, 1.0f);
        EXPECT_GE (hit.low, 0.0f);
        EXPECT_LE (hit.low, 1.0f);
    }
    // The click's absolute strength is checked loosely above, but its ratio must be precise: half
    // the level gives half the strength.
    EXPECT_NEAR (rhythm.hits[1].strength, 2.0f * rhythm.hits[3].strength, 0.002);

    EXPECT_TRUE (rhythm.imported);
    EXPECT_EQ (rhythm.source, file.getFullPathName());
    EXPECT_EQ (rhythm.sampleRate, 48000.0);
    EXPECT_EQ (rhythm.seconds, 2.0);
    EXPECT_EQ (rhythm.beats, 4.0);
    EXPECT_EQ (rhythm.sourceBpm, 120.0);
    EXPECT_EQ (rhythm.description, "WAV real: primeros 1.00 compases a 120.0 BPM");

    // The loop's audio, as the file holds it (16-bit).
    ASSERT_NE (rhythm.audio, nullptr);
    ASSERT_EQ (rhythm.audio->getNumChannels(), 2);
    ASSERT_EQ (rhythm.audio->getNumSamples(), 96000);
    // Samples every seventh frame of both channels. The tolerance is one step of 16-bit audio, the
    // most that storing the signal should change it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 96000; i += 7)
            ASSERT_NEAR (rhythm.audio->getSample (c, i), audio.getSample (c, i), 1.0 / 32768.0) << c << ", " << i;
}

TEST (AudioImport, TheLoopIsWholeBarsOfTheStatedTempo)
{
    struct Case
    {
        double seconds;
        double beats;
        const char* bars;
        // Frames of audio kept for the loop. Ten seconds are 20 beats, held to 16, so 8 s x 48000
        // = 384000 remain. A file of 1.95 s counts as four beats but has just 93600 frames to
        // keep.
        int keptSamples;
        std::vector<double> firstOnsets;
        // Two hits per beat over 16 beats make 32, even when the loop does not divide evenly. Five
        // passes of three beats reach beat 15 with 30 hits, and the sixth is cut off after two
        // more.
        size_t numHits;
    };
    // 120 BPM, a stroke every half beat, 48 kHz.
    const Case cases[] = {
        { 2.0, 4.0, "1.00", 96000, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 }, 32 },
        // 3.9 beats count as the bar they nearly fill, and all of the file is kept.
        { 1.95, 4.0, "1.00", 93600, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 }, 32 },
        // Under a bar: three beats, repeated from beat 3.
        { 1.5, 3.0, "0.75", 72000, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 }, 32 },
        { 10.0, 16.0, "4.00", 384000, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 }, 32 },
        // Five beats: the one whole bar.
        { 2.5, 4.0, "1.00", 96000, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 }, 32 },
        { 6.0, 12.0, "3.00", 288000, { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0 }, 32 },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        const auto file = folder.file ("loop.wav");
        tqtest::writeWav (file, tqtest::drumAudio (c.seconds, 48000.0, tqtest::strokeGrid (c.seconds, 0.25)), 48000.0);
        const auto rhythm = tq::importRhythm (file, 120.0);

        // This is the length of the whole file, not of the loop: the ten-second file still reports
        // 10 seconds.
        EXPECT_DOUBLE_EQ (rhythm.seconds, c.seconds);
        EXPECT_EQ (rhythm.beats, c.beats);
        EXPECT_EQ (rhythm.description, juce::String ("WAV real: primeros ") + c.bars + " compases a 120.0 BPM");
        ASSERT_NE (rhythm.audio, nullptr);
        EXPECT_EQ (rhythm.audio->getNumSamples(), c.keptSamples);
        EXPECT_EQ (rhythm.hits.size(), c.numHits);
        ASSERT_GE (rhythm.onsets.size(), c.firstOnsets.size());
        EXPECT_EQ (std::vector<double> (rhythm.onsets.begin(), rhythm.onsets.begin() + (long) c.firstOnsets.size()), c.firstOnsets);
        EXPECT_LT (rhythm.onsets.back(), 16.0);
    }
}

TEST (AudioImport, AStatedTempoIsHeldToTwentyToThreeHundred)
{
    struct Case
    {
        // The tempo is limited before the loop is measured. Two seconds at 20 BPM are 0.67 beats,
        // or 0.17 bars; at 300 BPM they are ten beats, of which two whole bars count. Within the
        // limits 97 BPM is used as given: 3.23 beats, or 0.81 bars.
        double bpm;
        double expected;
        const char* description;
    };
    const Case cases[] = {
        { 10.0, 20.0, "WAV real: primeros 0.17 compases a 20.0 BPM" },
        { 400.0, 300.0, "WAV real: primeros 2.00 compases a 300.0 BPM" },
        { 97.0, 97.0, "WAV real: primeros 0.81 compases a 97.0 BPM" },
    };
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("loop.wav");
    tqtest::writeWav (file, tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25)), 48000.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        const auto rhythm = tq::importRhythm (file, c.bpm);
        EXPECT_EQ (rhythm.sourceBpm, c.expected);
        EXPECT_EQ (rhythm.description, c.description);
    }
}

TEST (AudioImport, ReadsTheLoopsProducersHave)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int channels;
        int bits;
    };
    const Case cases[] = {
        { "mono 44.1 kHz 16-bit", 44100.0, 1, 16 },       { "stereo 48 kHz 24-bit", 48000.0, 2, 24 },
        { "stereo 88.2 kHz float", 88200.0, 2, 32 },      { "mono 96 kHz 8-bit", 96000.0, 1, 8 },
        { "six channels 48 kHz 16-bit", 48000.0, 6, 16 }, { "stereo 22.05 kHz 16-bit", 22050.0, 2, 16 },
    };
    // 0.3 s of silence first, then a bar with a stroke every beat at 120 BPM:
    // the loop is taken from its first stroke.
    const auto strokes = tqtest::strokeGrid (2.3, 0.5, 2, 0.3);
    const double expected[] = { 0.0, 1.0, 2.0, 3.0 };

    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("any.wav");
        tqtest::writeWav (file, tqtest::drumAudio (2.3, c.sampleRate, strokes, c.channels), c.sampleRate, c.bits);
        const auto rhythm = tq::importRhythm (file, 120.0);

        EXPECT_EQ (rhythm.sampleRate, c.sampleRate);
        EXPECT_NEAR (rhythm.seconds, 2.3, 1.0 / c.sampleRate);
        EXPECT_EQ (rhythm.beats, 4.0);
        ASSERT_EQ (rhythm.hits.size(), 16u);
        // i / 4 is an integer division that gives the pass over the loop, and i % 4 the stroke
        // within it. A tolerance of one block is needed because at rates such as 44.1 kHz 5 ms is
        // not a whole number of samples.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR (rhythm.hits[i].beat, 4.0 * (double) (i / 4) + expected[i % 4], oneBlockAt120) << i;
        EXPECT_GT (rhythm.hits[0].low, 0.6f);
        EXPECT_LT (rhythm.hits[1].low, 0.1f);
        ASSERT_NE (rhythm.audio, nullptr);
        // Mono stays mono, and the six-channel file is reduced to two. The length is two seconds
        // at the file's own rate, so neither the leading silence nor a resampling shows in it.
        EXPECT_EQ (rhythm.audio->getNumChannels(), std::min (c.channels, 2));
        EXPECT_EQ (rhythm.audio->getNumSamples(), (int) std::llround (2.0 * c.sampleRate));
    }
}

TEST (AudioImport, OnlyTheFirstTwoChannelsAreHeard)
{
    auto audio = tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25), 3);
    // Clearing the first two channels leaves strokes in the third alone. If that channel
    // contributed to the analysis, the file would not be refused as silent.
    audio.clear (0, 0, audio.getNumSamples());
    audio.clear (1, 0, audio.getNumSamples());
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("third.wav");
    tqtest::writeWav (file, audio, 48000.0);
    EXPECT_EQ (tqtest::refusalOf (file), "WAV silencioso");
}

TEST (AudioImport, RefusesAudioWithoutTwoClearAttacks)
{
    struct Case
    {
        const char* name;
        std::vector<Stroke> strokes;
        // The message refusalOf reports; "analysed" is what it gives for a file that was accepted.
        // The 60 ms and 70 ms rows lie on either side of the 65 ms within which two attacks count
        // as one.
        const char* message;
    };
    const Case cases[] = {
        { "digital silence", {}, "WAV silencioso" },
        { "a stroke below the silence floor", { { 0.5, 0.0001f, false } }, "WAV silencioso" },
        { "one stroke", { { 0.5, 0.8f, true } }, "No hay ataques claros suficientes" },
        { "a flam within 65 ms is one attack", { { 0.5, 0.8f, false }, { 0.56, 0.8f, false } }, "No hay ataques claros suficientes" },
        { "two strokes 70 ms apart are two", { { 0.5, 0.8f, false }, { 0.57, 0.8f, false } }, "analysed" },
        // At 120 BPM the loop is the first 8 s; nothing sounds before it ends.
        { "strokes only after the loop", { { 8.5, 0.8f, true }, { 9.0, 0.8f, true } }, "Sin golpes detectados" },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("quiet.wav");
        // At 24 bits a peak of 0.0001 is about 839 steps, against three at 16 bits, so the quiet
        // stroke really is in the file and it is the silence floor that rejects it.
        tqtest::writeWav (file, tqtest::drumAudio (10.0, 48000.0, c.strokes), 48000.0, 24);
        EXPECT_EQ (tqtest::refusalOf (file), c.message);
    }
}

// The lower limit counts samples and the upper one time. At 8 kHz, 120 seconds are 960000 frames,
// so a single extra frame is already too long. The 512-sample rows differ in rate alone: 0.064 s
// has no room for two strokes 0.25 s apart, while 0.512 s has.
TEST (AudioImport, LengthMustLieBetween512SamplesAnd120Seconds)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int frames;
        const char* message;
    };
    const Case cases[] = {
        { "511 samples", 8000.0, 511, "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { "512 samples: too short for two attacks, but read", 8000.0, 512, "No hay ataques claros suficientes" },
        { "512 samples at 1 kHz are half a second", 1000.0, 512, "analysed" },
        { "120 seconds", 8000.0, 960000, "analysed" },
        { "one sample more", 8000.0, 960001, "Usa WAV de bateria entre 0.02 y 120 segundos" },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double seconds = c.frames / c.sampleRate;
        auto audio = tqtest::drumAudio (seconds, c.sampleRate, tqtest::strokeGrid (seconds, 0.25));
        // The length went through seconds and back to frames. A rounding error of one frame would
        // put a case on the wrong side of its limit, so the count is confirmed before the file is
        // written.
        ASSERT_EQ (audio.getNumSamples(), c.frames);
        const auto file = folder.file ("length.wav");
        tqtest::writeWav (file, audio, c.sampleRate, 8);
        EXPECT_EQ (tqtest::refusalOf (file), c.message);
    }
}

} // namespace
