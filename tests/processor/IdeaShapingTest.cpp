// Shaping the chosen idea through the processor: the locks, another take,
// a step of evolution and undo, each one notice to the host; the human hand
// in what plays and what is written; the song grown from the shaped idea;
// and all of it in the saved state only when it is used.

#include "PluginProcessor.h"
#include "support/MusicFixtures.h"
#include "support/ProcessorAccess.h"
#include "support/SaveNeeds.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tqtest::documentOf;
using tqtest::load;
using tqtest::saved;

std::vector<tq::Note> layerOf (const tq::Song& song, int layer)
{
    return tqtest::layerNotes (song, layer);
}

bool sameNotes (const std::vector<tq::Note>& a, const std::vector<tq::Note>& b)
{
    return a == b;
}

bool sameSong (const tq::Song& a, const tq::Song& b)
{
    return sameNotes (a.notes, b.notes);
}

// Runs a command and counts the host's notices it gives.
template <typename Command>
int notices (TQProcessor& p, Command command)
{
    tqtest::SaveNeeds needs;
    p.AudioProcessor::addListener (&needs);
    command();
    p.AudioProcessor::removeListener (&needs);
    return needs.count.load();
}

TEST (IdeaShaping, ATakeKeepsTheLockedLayerAndTheOtherIdeasAndUndoStepsBack)
{
    TQProcessor p;
    p.document().select (2);
    std::vector<tq::Song> before;
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        before.push_back (p.document().idea (i));

    EXPECT_EQ (notices (p, [&] { p.document().lockLayer (tq::motifLayer, true); }), 1);
    EXPECT_EQ (notices (p, [&] { p.document().lockLayer (tq::motifLayer, true); }), 0); // already locked
    EXPECT_EQ (notices (p, [&] { p.document().takeAgain(); }), 1);
    EXPECT_EQ (p.document().ideaShape (2).take, 1);
    const auto first = p.document().idea (2);
    EXPECT_TRUE (sameNotes (layerOf (first, tq::motifLayer), layerOf (before[2], tq::motifLayer)));
    EXPECT_FALSE (sameSong (first, before[2]));
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        if (i != 2)
        {
            EXPECT_TRUE (sameSong (p.document().idea (i), before[(size_t) i])) << "idea " << i + 1;
        }
    }

    p.document().takeAgain();
    EXPECT_EQ (p.document().ideaShape (2).take, 2);
    EXPECT_EQ (notices (p, [&] { EXPECT_TRUE (p.document().undoIdeaShape()); }), 1);
    EXPECT_TRUE (sameSong (p.document().idea (2), first));
    EXPECT_EQ (p.document().ideaShape (2).take, 1);
    EXPECT_TRUE (p.document().undoIdeaShape());
    EXPECT_TRUE (sameSong (p.document().idea (2), before[2]));
    EXPECT_EQ (p.document().ideaShape (2).take, 0);
    EXPECT_EQ (notices (p, [&] { EXPECT_FALSE (p.document().undoIdeaShape()); }), 0);

    // Takes are reproducible: another instance taking the same steps hears the same notes.
    TQProcessor q;
    q.document().select (2);
    q.document().lockLayer (tq::motifLayer, true);
    q.document().takeAgain();
    EXPECT_TRUE (sameSong (q.document().idea (2), first));

    // With every layer locked there is nothing to take.
    for (int layer = 0; layer < tq::numLayers; ++layer)
        p.document().lockLayer (layer, true);
    EXPECT_EQ (notices (p, [&] { p.document().takeAgain(); }), 0);
    EXPECT_EQ (notices (p, [&] { p.document().evolveIdea(); }), 0);
}

TEST (IdeaShaping, EvolutionStepsAccumulateAndUndoReturns)
{
    TQProcessor p;
    p.document().select (5);
    const auto original = p.document().idea (5);
    EXPECT_EQ (notices (p, [&] { p.document().evolveIdea(); }), 1);
    const auto oneStep = p.document().idea (5);
    EXPECT_EQ (p.document().ideaShape (5).steps, 1);
    EXPECT_FALSE (sameSong (oneStep, original));
    for (int step = 2; step <= 8; ++step)
        p.document().evolveIdea();
    EXPECT_EQ (p.document().ideaShape (5).steps, 8);
    for (int step = 8; step >= 1; --step)
        EXPECT_TRUE (p.document().undoIdeaShape());
    EXPECT_TRUE (sameSong (p.document().idea (5), original));
    EXPECT_EQ (p.document().ideaShape (5).steps, 0);

    // New ideas start their takes and steps again, and leave nothing to undo.
    p.document().evolveIdea();
    p.document().generate (9, true, false);
    EXPECT_EQ (p.document().ideaShape (5).steps, 0);
    EXPECT_EQ (p.document().ideaShapeUndoSteps(), 0u);
}

TEST (IdeaShaping, TheHumanHandIsInWhatPlaysAndIsWrittenNotInTheIdea)
{
    TQProcessor p;
    const auto onGrid = p.document().song();
    const auto exported = p.document().snapshot (true, -1).song;
    EXPECT_EQ (notices (p, [&] { p.document().setHumanFeel (80); }), 1);
    EXPECT_EQ (p.document().humanFeel(), 80);
    const auto played = p.document().song();
    ASSERT_EQ (played.notes.size(), onGrid.notes.size());
    EXPECT_FALSE (sameSong (played, onGrid));
    const double most = 0.030 * 0.8 * p.switches().heardTempo() / 60.0 + 1e-9;
    for (size_t i = 0; i < played.notes.size(); ++i)
    {
        EXPECT_EQ (played.notes[i].pitch, onGrid.notes[i].pitch);
        EXPECT_LE (std::abs (played.notes[i].beat - onGrid.notes[i].beat), most);
    }
    EXPECT_TRUE (sameSong (p.document().snapshot (true, -1).song, played)) << "the renders take the hand too";
    EXPECT_FALSE (sameSong (p.document().snapshot (true, -1).song, exported));
    EXPECT_TRUE (
        sameSong (p.document().idea (0), tq::compose (p.document().rhythm(), p.document().idea (0).root, p.document().idea (0).minor,
                                                      p.document().idea (0).seed, 0, tqtest::settings (1, 1))))
        << "the idea itself stays on the grid";

    p.document().setHumanFeel (0);
    EXPECT_TRUE (sameSong (p.document().song(), onGrid));
    EXPECT_TRUE (sameSong (p.document().snapshot (true, -1).song, exported));
}

TEST (IdeaShaping, WhatPlaysFollowsTheTempoSoTheHandStaysWithinThirtyMilliseconds)
{
    TQProcessor p;
    p.switches().bpm = 140.0;
    p.document().setHumanFeel (100);
    const auto onGrid = p.document().idea (0);
    const auto mostMove = [&] (const tq::Song& played)
    {
        double most = 0.0;
        for (size_t i = 0; i < played.notes.size(); ++i)
            most = std::max (most, std::abs (played.notes[i].beat - onGrid.notes[i].beat));
        return most;
    };
    EXPECT_LE (mostMove (TQProcessorTestAccess::playing (p)), 0.030 * 140.0 / 60.0 + 1e-9);
    // At half the tempo the same moves would be twice as many milliseconds:
    // the timer plays the notes again at the new tempo.
    p.switches().bpm = 70.0;
    TQProcessorTestAccess::tick (p);
    const auto slower = TQProcessorTestAccess::playing (p);
    ASSERT_EQ (slower.notes.size(), onGrid.notes.size());
    EXPECT_LE (mostMove (slower), 0.030 * 70.0 / 60.0 + 1e-9);
}

TEST (IdeaShaping, TheSongGrowsFromTheShapedIdeaAndARegeneratedSectionKeepsTheLockedLayers)
{
    TQProcessor p;
    p.document().createArrangement();
    const auto fromTheComposer = p.document().arrangement();

    p.document().select (0);
    p.document().lockLayer (tq::bassLayer, true);
    p.document().takeAgain();
    p.document().createArrangement();
    const auto fromTheTake = p.document().arrangement();
    EXPECT_FALSE (sameSong (fromTheTake, fromTheComposer));

    // The chorus regenerated: its bass stays note for note, the rest moves.
    const int chorus = 3;
    p.document().selectSection (chorus);
    p.document().regenerateCurrent();
    const auto regenerated = p.document().arrangement();
    const auto& section = regenerated.sections[(size_t) chorus];
    const auto inSection = [&section] (const tq::Song& song, int layer)
    {
        std::vector<tq::Note> notes;
        for (const auto& n : song.notes)
            if (n.layer == layer && n.beat >= section.start && n.beat < section.start + section.beats)
                notes.push_back (n);
        return notes;
    };
    EXPECT_TRUE (sameNotes (inSection (regenerated, tq::bassLayer), inSection (fromTheTake, tq::bassLayer)));
    EXPECT_FALSE (sameNotes (inSection (regenerated, tq::motifLayer), inSection (fromTheTake, tq::motifLayer)));
}

TEST (IdeaShaping, TheStateCarriesLocksTakesStepsAndTheHandOnlyWhenUsed)
{
    TQProcessor p;
    const auto plainBytes = saved (p);
    for (const char* name : { "locks", "ideaShapes", "human" })
        EXPECT_FALSE (documentOf (p)->hasAttribute (name)) << name;

    p.document().select (3);
    p.document().lockLayer (tq::chordLayer, true);
    p.document().lockLayer (tq::guideLayer, true);
    p.document().takeAgain();
    p.document().takeAgain();
    p.document().evolveIdea();
    p.document().setHumanFeel (35);
    const auto doc = documentOf (p);
    EXPECT_EQ (doc->getStringAttribute ("locks"), "1,4");
    EXPECT_EQ (doc->getStringAttribute ("ideaShapes"), "3,2,1");
    EXPECT_EQ (doc->getIntAttribute ("human"), 35);

    const auto bytes = saved (p);
    TQProcessor q;
    ASSERT_TRUE (q.loadState (bytes.getData(), (int) bytes.getSize()));
    EXPECT_EQ (q.document().layerLocks(), p.document().layerLocks());
    EXPECT_EQ (q.document().ideaShape (3).take, 2);
    EXPECT_EQ (q.document().ideaShape (3).steps, 1);
    EXPECT_EQ (q.document().humanFeel(), 35);
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        EXPECT_TRUE (sameSong (q.document().idea (i), p.document().idea (i))) << "idea " << i + 1;
    EXPECT_TRUE (sameSong (q.document().song(), p.document().song()));
    EXPECT_EQ (saved (q), bytes);

    // Values that cannot be read are left out; nothing of it, the old bytes.
    auto xml = documentOf (p);
    xml->setAttribute ("locks", "0,9,x");
    xml->setAttribute ("ideaShapes", "3,2;12,1,1");
    xml->setAttribute ("human", 400);
    ASSERT_TRUE (load (q, *xml));
    EXPECT_EQ (q.document().layerLocks(), tq::LayerLocks {});
    EXPECT_EQ (q.document().ideaShape (3).take, 0);
    EXPECT_EQ (q.document().humanFeel(), 100);
    TQProcessor r;
    EXPECT_EQ (saved (r), plainBytes);
}

} // namespace
