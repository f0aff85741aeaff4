// The user's drum loop under the ideas: in time, at the section levels, after
// the gain, through the soft clip.

#include "support/DrumFiles.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

// A two-second loop at 120 BPM (one bar): a stroke every eighth, a kick on every beat.
juce::File writeLoop (const ScratchFolder& folder, int channels)
{
    const auto file = folder.file ("loop" + juce::String (channels) + ".wav");
    // A stroke every 0.25 s is an eighth note at 120 BPM, so the two seconds hold eight strokes
    // over four beats.
    writeWav (file, drumAudio (2.0, 48000.0, strokeGrid (2.0, 0.25, 2), channels), 48000.0, 24);
    return file;
}

// A processor whose output can be predicted from the loop alone. The tests render it through a
// PlaybackHarness and compare the result with drumAt().
struct DrumSession
{
    explicit DrumSession (int channels)
    {
        p.switches().bpm = 120.0;
        p.document().importFile (writeLoop (folder, channels));
        p.switches().gain = 0.0f; // only the drums reach the output
        p.switches().effects = false;
    }

    // The drum sample the loop holds at absolute beat `beat`, interpolated.
    float drumAt (double beat, int channel) const
    {
        const auto rhythm = p.document().rhythm();
        const auto& audio = *rhythm.audio;
        const int frames = audio.getNumSamples();
        // The absolute beat is folded into the loop, then scaled to a frame: in a four-beat loop
        // of 96000 frames, beat 5 folds to beat 1 and lands on frame 24000.
        const double x = std::fmod (beat, rhythm.beats) / rhythm.beats * frames;
        const int i0 = std::clamp ((int) x, 0, frames - 1);
        // The last frame interpolates towards the first, because the loop repeats without a gap.
        const int i1 = (i0 + 1) % frames;
        // A mono loop has no second channel, so both output channels read channel 0.
        const int c = std::min (channel, audio.getNumChannels() - 1);
        const auto frac = (float) (x - i0);
        return audio.getSample (c, i0) + frac * (audio.getSample (c, i1) - audio.getSample (c, i0));
    }

    // Declared before the processor, so it is built first and destroyed last: the loop file's
    // folder is there for the processor's whole life.
    ScratchFolder folder;
    TQProcessor p;
};

// The largest difference between the rendered audio and the predicted drums over samples
// from...to, on both channels. Sample 0 of the harness must correspond to startBeat.
double worstMismatch (const DrumSession& s, const PlaybackHarness& h, double startBeat, float level, size_t from, size_t to)
{
    // One sample is 1/24000 beat. This holds only for the 120 BPM that DrumSession sets and a 48
    // kHz render.
    const double beatsPerSample = 120.0 / 60.0 / 48000.0;
    double worst = 0.0;
    for (size_t i = from; i < to; ++i)
        for (int c = 0; c < 2; ++c)
        {
            // The prediction follows the signal path: the section level and the fixed drum factor
            // scale the loop, and the soft clip comes last.
            const double expected = std::tanh (level * 0.19f * s.drumAt (startBeat + (double) i * beatsPerSample, c));
            worst = std::max (worst, std::abs (h.audio[(size_t) c][i] - expected));
        }
    return worst;
}

TEST (DrumPlayback, TheLoopPlaysInTimeAfterTheGain)
{
    DrumSession s (2);
    ASSERT_NE (s.p.document().rhythm().audio, nullptr);
    // Two seconds at 120 BPM make four beats; drumAt() wraps at this length.
    ASSERT_DOUBLE_EQ (s.p.document().rhythm().beats, 4.0);
    PlaybackHarness h (s.p);
    s.p.switches().playing = true;
    // One pass is 187.5 blocks of 512 samples, so the first wrap falls in the middle of a block.
    h.render (96000 * 3, 512); // three passes of the loop

    EXPECT_GT (rms (h.audio[0], 0, h.audio[0].size()), 0.001); // gain 0, yet the drums sound
    EXPECT_LT (worstMismatch (s, h, 0.0, 1.0f, 0, h.audio[0].size()), 1e-5);
}

TEST (DrumPlayback, MonoDrumsFeedBothChannels)
{
    DrumSession s (1);
    PlaybackHarness h (s.p);
    s.p.switches().playing = true;
    h.render (48000, 512);
    EXPECT_GT (rms (h.audio[0], 0, 48000), 0.001);
    // Compared exactly, without a tolerance: both channels must carry the very same samples.
    EXPECT_EQ (h.audio[0], h.audio[1]);
}

TEST (DrumPlayback, SilentWhenSwitchedOffOrStopped)
{
    DrumSession s (2);
    PlaybackHarness h (s.p);
    s.p.switches().drums = false;
    s.p.switches().playing = true;
    h.render (48000, 512);
    EXPECT_EQ (rms (h.audio[0], 0, 48000), 0.0);

    s.p.switches().drums = true;
    s.p.switches().playing = false;
    // The check below reads from index 0 again, so the audio of the first render has to go first.
    h.forget();
    h.render (48000, 512);
    EXPECT_EQ (rms (h.audio[0], 0, 48000), 0.0);
}

TEST (DrumPlayback, SectionsSetTheDrumLevel)
{
    struct Case
    {
        int section;
        float level;
    };
    // "Intro", a verse, "Puente" and "Salida".
    for (const auto& c : { Case { 0, 0.28f }, Case { 1, 1.0f }, Case { 7, 0.35f }, Case { 9, 0.45f } })
    {
        SCOPED_TRACE (c.section);
        DrumSession s (2);
        s.p.document().createArrangement();
        // The song must exist before a section of it can be chosen.
        s.p.document().selectSection (c.section);
        PlaybackHarness h (s.p);
        s.p.switches().playing = true;
        h.render (48000, 512);
        // The loop's phase follows the song's absolute beat, so the comparison starts at the
        // section's own start and not at beat 0.
        const auto start = s.p.document().arrangement().sections[(size_t) c.section].start;
        EXPECT_LT (worstMismatch (s, h, start, c.level, 0, 48000), 1e-5);
    }
}

} // namespace
