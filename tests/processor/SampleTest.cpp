// The harmony the user brings, as the processor keeps it: a sample's path and
// findings in the saved state (written only when there is one), and the key
// heard in notes played into the instrument.

#include "PluginProcessor.h"
#include "support/RiffFiles.h"
#include "support/SaveNeeds.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::documentOf;
using tqtest::load;
using tqtest::saved;

tq::Harmony aMinorFindings()
{
    tq::Harmony found;
    found.key = { 9, true, 0.8125 };
    found.alternatives = { { 0, false, 0.1 }, { 4, true, 0.05 }, { 2, true, 0.0375 } };
    found.bpm = 96.0;
    for (int bar = 1; bar <= 4; ++bar)
        found.chords.push_back ({ bar, 2.5 * (bar - 1), bar == 3 ? 4 : bar == 2 ? 2 : 9, bar != 3, bar == 3 ? 4 : bar == 2 ? 3 : 0 });
    return found;
}

bool sameHarmony (const tq::Harmony& a, const tq::Harmony& b)
{
    const auto sameKey = [] (const tq::KeyEstimate& x, const tq::KeyEstimate& y)
    { return x.root == y.root && x.minor == y.minor && juce::exactlyEqual (x.confidence, y.confidence); };
    if (! sameKey (a.key, b.key) || a.alternatives.size() != b.alternatives.size() || a.chords.size() != b.chords.size() ||
        ! juce::exactlyEqual (a.bpm, b.bpm))
        return false;
    for (size_t i = 0; i < a.alternatives.size(); ++i)
        if (! sameKey (a.alternatives[i], b.alternatives[i]))
            return false;
    for (size_t i = 0; i < a.chords.size(); ++i)
    {
        const auto &x = a.chords[i], &y = b.chords[i];
        if (x.bar != y.bar || ! juce::exactlyEqual (x.start, y.start) || x.root != y.root || x.minor != y.minor || x.degree != y.degree)
            return false;
    }
    return true;
}

TEST (Sample, ItsPathAndFindingsTravelInTheStateOnlyWhenThereIsOne)
{
    TQProcessor p;
    const auto without = saved (p);
    EXPECT_FALSE (documentOf (p)->hasAttribute ("sample"));

    tqtest::SaveNeeds needs;
    p.AudioProcessor::addListener (&needs);
    p.document().takeSample ("/home/productor/samples/piano-la-menor.wav", aMinorFindings());
    p.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    const auto doc = documentOf (p);
    EXPECT_EQ (doc->getStringAttribute ("sample"), "/home/productor/samples/piano-la-menor.wav");
    EXPECT_EQ (doc->getStringAttribute ("sampleKeys"), "9,1,0.8125;0,0,0.1;4,1,0.05;2,1,0.0375");
    EXPECT_EQ (doc->getStringAttribute ("sampleChords"), "1,0.0,9,1,0;2,2.5,2,1,3;3,5.0,4,0,4;4,7.5,9,1,0");

    // Reopened elsewhere, where the file is not: the path and the findings stay.
    TQProcessor reopened;
    ASSERT_TRUE (load (reopened, *doc));
    const auto sample = reopened.document().sample();
    ASSERT_TRUE (sample.has_value());
    EXPECT_EQ (sample->path, "/home/productor/samples/piano-la-menor.wav");
    EXPECT_TRUE (sameHarmony (sample->harmony, aMinorFindings()));
    EXPECT_EQ (saved (reopened), saved (p));

    // A document without one clears it, and the bytes are the old ones.
    auto plain = documentOf (p);
    for (const char* name : { "sample", "sampleKeys", "sampleBpm", "sampleChords" })
        plain->removeAttribute (name);
    ASSERT_TRUE (load (reopened, *plain));
    EXPECT_FALSE (reopened.document().sample().has_value());
    EXPECT_EQ (saved (reopened), without);
}

TEST (Sample, FindingsThatCannotBeReadAreLeftOutAndThePathIsKept)
{
    const struct
    {
        const char* keys;
        const char* chords;
        bool keyKept;
        size_t chordsKept;
    } cases[] = {
        { "9,1,0.8", "1,0,9,1,0", true, 1 },
        { "12,1,0.8", "1,0,9,1,0", false, 0 },            // no such note
        { "9,2,0.8", "", false, 0 },                      // no such mode
        { "9,1,1.5", "", false, 0 },                      // a share above one
        { "9,1", "", false, 0 },                          // a field short
        { "9,1,nan", "", false, 0 },                      // not a number
        { "9,1,0.8", "1,0,9,1,7", true, 0 },              // no such degree
        { "9,1,0.8", "1,-1,9,1,0", true, 0 },             // before the file starts
        { "9,1,0.8", "1,0,9.5,1,0", true, 0 },            // half a note
        { "9,1,0.8", "1,0,9,1,0;junk", true, 0 },         // one bad entry spoils the list
        { "9,1,0.8", "999,0,9,1,0", true, 0 },            // far past any sample's bars
        { "99,0,0.5;1,0,0.5", "", false, 0 },             // a bad key before a good one
        { "9,1,0.8", "1,0,99,1,0;2,2.5,2,1,3", true, 0 }, // a bad chord before a good one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.keys) + " | " + c.chords);
        TQProcessor p;
        auto doc = documentOf (p);
        doc->setAttribute ("sample", "riff.mid");
        doc->setAttribute ("sampleKeys", c.keys);
        doc->setAttribute ("sampleChords", c.chords);
        ASSERT_TRUE (load (p, *doc));
        const auto sample = p.document().sample();
        ASSERT_TRUE (sample.has_value());
        EXPECT_EQ (sample->path, "riff.mid");
        EXPECT_EQ (sample->harmony.key.confidence > 0.0, c.keyKept);
        EXPECT_EQ (sample->harmony.chords.size(), c.chordsKept);
        // Nothing of it is kept twice as an attribute this version does not know.
        EXPECT_EQ (documentOf (p)->getStringAttribute ("sample"), "riff.mid");
    }
}

//==============================================================================
// Notes played into the instrument, block by block, as a host sends them.
class Played : public testing::Test
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        p.switches().bpm = 120.0;
    }

    // Plays the chords, one a bar at 120 BPM (two seconds), on a channel.
    void play (const std::vector<tqtest::Chord>& chords, int channel, int bars)
    {
        run (tqtest::playedRiff (chords, bars, 2.0, 1.9, channel), 2.0 * bars);
    }

    void run (const std::vector<std::pair<double, juce::MidiMessage>>& events, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto total = (juce::int64) (seconds * rate);
        for (juce::int64 at = 0; at < total; at += blockSize)
        {
            midi.clear();
            for (const auto& [time, message] : events)
                if (const auto sample = (juce::int64) (time * rate); sample >= at && sample < at + blockSize)
                    midi.addEvent (message, (int) (sample - at));
            p.processBlock (buffer, midi);
            // The processor's timer collects twenty times a second.
            if ((at / blockSize) % 5 == 0)
                p.listenToPlayedNotes();
        }
        p.listenToPlayedNotes();
    }

    TQProcessor p;
};

TEST_F (Played, TheKeyOfWhatIsPlayedIsHeard)
{
    EXPECT_FALSE (p.playedHarmony().has_value());
    play (tqtest::aMinorLoop, 1, 8);
    const auto found = p.playedHarmony();
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->key.root, 9);
    EXPECT_TRUE (found->key.minor);
    EXPECT_GT (p.playedFindings(), 0);

    // Eight bars of C major later, the A minor riff is no longer heard.
    play (tqtest::cMajorCadence, 2, 8);
    EXPECT_EQ (p.playedHarmony()->key.root, 0);
    EXPECT_FALSE (p.playedHarmony()->key.minor);
}

TEST_F (Played, TooFewNotesTheDrumsChannelAndTheKeyboardsControlKeysSayNothing)
{
    // One chord struck: three notes, no key.
    run ({ { 0.0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 90) },
           { 0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90) },
           { 0.0, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90) } },
         1.0);
    EXPECT_FALSE (p.playedHarmony().has_value());

    // A riff on the drums' channel is not heard.
    play (tqtest::aMinorLoop, 10, 8);
    EXPECT_FALSE (p.playedHarmony().has_value());

    // With the keyboard on, its control keys (C1 to G1, C2 to B2) choose and
    // transpose: a riff played on them is not heard either.
    p.switches().keyboard = true;
    const std::vector<tqtest::Chord> controlKeys { { 41, { 48, 52, 57 } }, { 38, { 50, 53, 57 } }, { 40, { 52, 56, 59 } } };
    play (controlKeys, 1, 8);
    EXPECT_FALSE (p.playedHarmony().has_value());
}

} // namespace

namespace
{

// A flood of notes fills the ring between two collections: what it dropped
// may hold the note-off of a key still open, and that key must not count as
// held for ever after.
TEST (PlayedNotesRing, AKeyWhoseNoteOffWasDroppedIsNotHeldForEver)
{
    constexpr double rate = 48000.0;
    tq::shared::PlayedNotes ring;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 90), 0);
    ring.hear (midi, 0.0, rate);
    ring.collect();

    midi.clear();
    for (int i = 0; i < tq::shared::PlayedNotes::capacity; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (2, 60 + i % 12, (juce::uint8) 80), i % 480);
    midi.addEvent (juce::MidiMessage::noteOff (1, 57), 500); // lost in the flood
    ring.hear (midi, 1.0, rate);
    ring.collect();

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90), 0);
    midi.addEvent (juce::MidiMessage::noteOff (3, 64), 100);
    ring.hear (midi, 100.0, rate);
    ring.collect();

    const auto notes = ring.recent (10.0);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 64);
}

} // namespace
