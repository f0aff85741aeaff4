// A drum loop exported with silence before its first stroke is heard from
// that stroke: its hits, its kept audio, and so the bar lines of every layer.

#include "PluginProcessor.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

constexpr double rate = 48000.0;

// Two bars of a boom-bap groove at `bpm`, kick and snare with hats, after
// `leadIn` seconds of silence, ringing on for `tail` seconds.
juce::File writeGroove (const ScratchFolder& folder, const juce::String& name, double bpm, double leadIn, double tail = 0.0)
{
    const std::vector<Step> bar { { 0.0, 0.9f, true },  { 0.5, 0.4f, false }, { 1.0, 0.7f, false }, { 1.5, 0.4f, false },
                                  { 2.0, 0.4f, false }, { 2.5, 0.9f, true },  { 3.0, 0.7f, false }, { 3.5, 0.4f, false } };
    const double seconds = leadIn + 2 * 240.0 / bpm + tail;
    const auto file = folder.file (name + ".wav");
    writeWav (file, drumAudio (seconds, rate, playBars (bar, bpm, 2, leadIn), 2), rate, 24);
    return file;
}

// Seconds to the first sample of a buffer louder than a hundredth of full scale.
double firstSound (const juce::AudioBuffer<float>& audio)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (std::abs (audio.getSample (c, i)) > 0.01f)
                return i / rate;
    return -1.0;
}

// The render of the current idea with only the drums, or only one layer.
juce::AudioBuffer<float> renderOf (const TQProcessor& p, bool drums, int layer, const juce::File& file)
{
    auto spec = p.document().snapshot (drums, layer);
    spec.effects = false;
    if (! TQProcessor::render (spec, file))
        return {};
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio (2, (int) rate * 2);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

struct LeadInCase
{
    const char* name;
    double bpm;
    double leadIn;
    double tail;
};

} // namespace

TEST (LeadIn, TheLoopIsTakenFromItsFirstStroke)
{
    // An eighth at 120 BPM (the lead-in alone fits the grid), a lead-in off
    // the grid at 84 BPM, one after a ringing tail, and one at 95 BPM.
    const LeadInCase cases[] = {
        { "eighth at 120", 120.0, 0.25, 0.0 },
        { "off the grid at 84", 84.0, 0.251, 0.0 },
        { "ringing on at 84", 84.0, 0.3, 0.6 },
        { "long at 95", 95.0, 0.45, 0.2 },
    };
    ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto plain = tq::importRhythm (writeGroove (folder, "plain", c.bpm, 0.0, c.tail), c.bpm);
        const auto late = tq::importRhythm (writeGroove (folder, "late", c.bpm, c.leadIn, c.tail), c.bpm);

        EXPECT_DOUBLE_EQ (late.beats, plain.beats);
        ASSERT_EQ (late.hits.size(), plain.hits.size());
        EXPECT_LT (late.hits.front().beat, 0.01);
        for (size_t i = 0; i < late.hits.size(); ++i)
            EXPECT_NEAR (late.hits[i].beat, plain.hits[i].beat, 0.015) << i;

        // The kept audio is the loop from its first stroke, to the sample (a
        // stroke written after the lead-in may round to the next sample).
        ASSERT_EQ (late.audio->getNumSamples(), plain.audio->getNumSamples());
        double worst = 0.0;
        for (int i = 1; i < plain.audio->getNumSamples() - (int) (rate * c.leadIn); ++i)
        {
            double nearest = 1.0;
            for (int shift : { -1, 0, 1 })
                nearest = std::min (nearest, (double) std::abs (late.audio->getSample (0, i) - plain.audio->getSample (0, i + shift)));
            worst = std::max (worst, nearest);
        }
        EXPECT_LT (worst, 1.0e-4);
        EXPECT_LT (std::abs (late.audio->getSample (0, 0)), 1.0e-4f);
        EXPECT_TRUE (late.description.contains ("silencio inicial: " + juce::String (c.leadIn, 3) + " s")) << late.description;
        EXPECT_FALSE (plain.description.contains ("silencio"));
        EXPECT_NEAR (late.leadIn, c.leadIn, 0.001);
        EXPECT_EQ (plain.leadIn, 0.0);
    }
}

TEST (LeadIn, ALoopThatStartsOnARestKeepsItsRest)
{
    // Cut at its bar lines, the first stroke on the "and" of one: the rest is
    // the groove's, not a lead-in.
    ScratchFolder folder;
    const std::vector<Step> bar { { 0.5, 0.4f, false }, { 1.0, 0.9f, true }, { 1.5, 0.4f, false }, { 2.0, 0.7f, false },
                                  { 2.5, 0.4f, false }, { 3.0, 0.9f, true }, { 3.5, 0.7f, false } };
    const auto file = folder.file ("rest.wav");
    writeWav (file, drumAudio (2 * 2.0, rate, playBars (bar, 120.0, 2), 2), rate, 24);
    const auto rhythm = tq::importRhythm (file, 120.0);
    EXPECT_NEAR (rhythm.hits.front().beat, 0.5, 0.015);
    EXPECT_EQ (rhythm.audio->getNumSamples(), (int) rate * 4);
}

TEST (LeadIn, AMidiPickupIsWrittenOnPurpose)
{
    // A MIDI loop whose first note comes after a rest keeps the rest.
    ScratchFolder folder;
    const auto file = folder.file ("pickup.mid");
    writeMidi (file, { tempoTrack ({ { 0.0, 90.0 } }), noteTrack ({ { 0.5, 42 }, { 1.0, 36 }, { 2.0, 38 }, { 3.0, 36 }, { 3.5, 42 } }) });
    const auto rhythm = tq::importRhythm (file, 90.0);
    EXPECT_DOUBLE_EQ (rhythm.hits.front().beat, 0.5);
    EXPECT_DOUBLE_EQ (rhythm.hits[1].beat, 1.0);
}

TEST (LeadIn, EveryLayerStartsWithTheDrumsFirstStroke)
{
    ScratchFolder folder;
    TQProcessor plain, late;
    for (auto* p : { &plain, &late })
        p->switches().bpm = 84.0;
    plain.document().importFile (writeGroove (folder, "plain", 84.0, 0.0));
    late.document().importFile (writeGroove (folder, "late", 84.0, 0.251));

    // The same idea over the same groove, note for note.
    const auto before = plain.document().idea (0), after = late.document().idea (0);
    ASSERT_EQ (before.notes.size(), after.notes.size());
    for (size_t i = 0; i < before.notes.size(); ++i)
    {
        EXPECT_NEAR (after.notes[i].beat, before.notes[i].beat, 0.015) << i;
        EXPECT_EQ (after.notes[i].pitch, before.notes[i].pitch) << i;
    }

    // In the render the drums' first stroke lands on the first beat, and the
    // chords and the bass sound where they do over the loop without a lead-in.
    EXPECT_LT (firstSound (renderOf (late, true, 9, folder.file ("drums.wav"))), 0.001);
    for (const int layer : { tq::chordLayer, tq::bassLayer })
    {
        const double withLeadIn = firstSound (renderOf (late, false, layer, folder.file ("late.wav")));
        const double without = firstSound (renderOf (plain, false, layer, folder.file ("plain.wav")));
        ASSERT_GE (without, 0.0);
        EXPECT_NEAR (withLeadIn, without, 0.001) << layer;
    }
}
