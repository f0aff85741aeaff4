// Shaping one idea: another take of its unlocked layers, a step of
// evolution, and a human hand, over the eight ideas of the demonstration
// groove and of an imported loop.

#include "Engine.h"
#include "support/BoomBapLoop.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace
{

using tqtest::demoRhythm;

// The eight ideas as the processor composes them: the four directions two at
// a time, one on the hits and one in the gaps.
struct Idea
{
    tq::Song song;
    tq::Settings settings;
};

std::vector<Idea> eightIdeas (const tq::Rhythm& rhythm, const tq::Progression& progression = {})
{
    std::vector<Idea> ideas;
    for (int i = 0; i < 8; ++i)
    {
        auto s = tqtest::settings (1 + i / 2, 1 + i % 2);
        s.progression = progression;
        ideas.push_back ({ tq::compose (rhythm, 9, true, 103u + 193u * (unsigned int) i, 0, s), s });
    }
    return ideas;
}

using NoteKey = std::tuple<double, double, int, int, int>;

std::multiset<NoteKey> notesOf (const tq::Song& song, int layer = -1)
{
    std::multiset<NoteKey> notes;
    for (const auto& n : song.notes)
        if (layer < 0 || n.layer == layer)
            notes.insert ({ n.beat, n.duration, n.pitch, n.velocity, n.layer });
    return notes;
}

// The notes of `a` that `b` does not hold.
size_t missingFrom (const tq::Song& a, const tq::Song& b)
{
    const auto x = notesOf (a), y = notesOf (b);
    std::vector<NoteKey> gone;
    std::set_difference (x.begin(), x.end(), y.begin(), y.end(), std::back_inserter (gone));
    return gone.size();
}

size_t changed (const tq::Song& a, const tq::Song& b)
{
    return std::max (missingFrom (a, b), missingFrom (b, a));
}

tq::LayerLocks only (int layer)
{
    tq::LayerLocks locks {};
    locks[(size_t) layer] = true;
    return locks;
}

const tq::Rhythm& demonstration()
{
    static const auto rhythm = demoRhythm();
    return rhythm;
}

// The pitch classes of each bar's chord and scale, from the idea's settings.
struct BarHarmony
{
    std::set<int> chord, scale;
    int root = 0;
};

std::array<BarHarmony, 4> harmonyOf (const tq::Song& idea, const tq::Settings& settings)
{
    const auto chords = tq::progressionChords (settings.progression, idea.direction, settings.intent);
    std::array<BarHarmony, 4> bars;
    for (size_t bar = 0; bar < 4; ++bar)
    {
        const auto tones = tq::chordPitchClasses (idea.root, idea.minor, chords[bar]);
        bars[bar].chord = { tones.begin(), tones.end() };
        bars[bar].root = tones.front();
        const auto scale = tq::barScale (idea.root, idea.minor, chords[bar]);
        bars[bar].scale = { scale.begin(), scale.end() };
    }
    return bars;
}

int barOf (double beat)
{
    return std::clamp ((int) std::floor (beat / 4.0), 0, 3);
}

bool isKick (const tq::Rhythm& rhythm, double beat)
{
    if (rhythm.hits.empty())
        return std::any_of (rhythm.onsets.begin(), rhythm.onsets.end(), [beat] (double o) { return std::abs (o - beat) < 1e-6; });
    return std::any_of (rhythm.hits.begin(), rhythm.hits.end(),
                        [beat] (const tq::Accent& a) { return std::abs (a.beat - beat) < 1e-6 && a.low > 0.48f; });
}

// The rules that tie the layers: the bass on each bar's root and on the kicks
// (or the bar's first beat), the chords on their tones, the answers in the
// motif's gaps on chord tones, and no sung or answering note a half step above
// a chord tone it is not; every note in its bar's scale.
// The composer's own answers and guide under its automatic chords may take
// the passing ninth, so the half-step rule is checked on what a take wrote.
void expectTheLayersFit (const tq::Song& idea, const tq::Settings& settings, const tq::Rhythm& rhythm, const tq::LayerLocks& skip = {})
{
    const auto bars = harmonyOf (idea, settings);
    for (const auto& n : idea.notes)
    {
        if (skip[(size_t) n.layer])
            continue;
        const auto& bar = bars[(size_t) barOf (n.beat)];
        const int pc = n.pitch % 12;
        EXPECT_TRUE (bar.scale.count (pc)) << "layer " << n.layer << " pitch " << n.pitch << " at " << n.beat;
        switch (n.layer)
        {
        case tq::bassLayer:
            EXPECT_EQ (pc, bar.root) << "bass at " << n.beat;
            EXPECT_TRUE (isKick (rhythm, n.beat) || std::fmod (n.beat, 4.0) < 1e-6) << "bass at " << n.beat;
            break;
        case tq::chordLayer:
            EXPECT_TRUE (bar.chord.count (pc)) << "chord note " << n.pitch << " at " << n.beat;
            break;
        case tq::answerLayer:
        case tq::guideLayer:
            EXPECT_FALSE (bar.chord.count (pc) == 0 && bar.chord.count ((pc + 11) % 12) != 0) << "layer " << n.layer << " at " << n.beat;
            break;
        default:
            break;
        }
    }
}

class IdeaTakes : public ::testing::TestWithParam<int>
{
};

TEST_P (IdeaTakes, TheLockedLayerKeepsEveryNoteAndTheRestIsWrittenAgain)
{
    const int locked = GetParam();
    for (const auto* rhythm : { &demonstration(), &tqtest::boomBapLoop() })
        for (const auto& [idea, settings] : eightIdeas (*rhythm))
            for (int take : { 1, 2, 5 })
            {
                SCOPED_TRACE (tq::layerName (locked) + " locked, take " + juce::String (take) + ", seed " + juce::String (idea.seed));
                const auto taken = tq::takeAgain (idea, *rhythm, settings, only (locked), take);
                EXPECT_EQ (notesOf (taken, locked), notesOf (idea, locked));
                int layersChanged = 0;
                for (int layer = 0; layer < tq::numLayers; ++layer)
                    layersChanged += notesOf (taken, layer) != notesOf (idea, layer) ? 1 : 0;
                EXPECT_GE (layersChanged, 1);
                expectTheLayersFit (taken, settings, *rhythm, only (locked));
                // The same take is the same notes; the next is another.
                EXPECT_EQ (notesOf (tq::takeAgain (idea, *rhythm, settings, only (locked), take)), notesOf (taken));
                EXPECT_NE (notesOf (tq::takeAgain (idea, *rhythm, settings, only (locked), take + 1)), notesOf (taken));
            }
}

INSTANTIATE_TEST_SUITE_P (
    EachLayer, IdeaTakes, ::testing::Range (0, (int) tq::numLayers),
    [] (const ::testing::TestParamInfo<int>& param)
    { return tq::layerName (param.param).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST (IdeaTakes, ANewAnswerAnswersTheLockedMotifAndChordsOutsideTheKeyHold)
{
    // With the motif locked the new answers sit in its gaps; over i-iv-V-i
    // every new layer keeps the E major's G#.
    tq::Progression progression { tq::Progression::own, *tq::parseChords ("i-iv-V-i") };
    tq::LayerLocks motifOnly = only (tq::motifLayer);
    for (const auto& [idea, settings] : eightIdeas (tqtest::boomBapLoop(), progression))
        for (int take = 1; take <= 4; ++take)
        {
            const auto taken = tq::takeAgain (idea, tqtest::boomBapLoop(), settings, motifOnly, take);
            expectTheLayersFit (taken, settings, tqtest::boomBapLoop(), motifOnly);
            for (const auto& answer : taken.notes)
                if (answer.layer == tq::answerLayer)
                    for (const auto& m : taken.notes)
                    {
                        if (m.layer == tq::motifLayer)
                        {
                            EXPECT_FALSE (m.beat <= answer.beat - 0.05 + 1e-9 && m.beat + m.duration > answer.beat + 0.05)
                                << "an answer at " << answer.beat << " under the motif note at " << m.beat;
                        }
                    }
        }
}

TEST (IdeaTakes, TakeZeroOrEverythingLockedIsTheIdea)
{
    const auto ideas = eightIdeas (demonstration());
    const auto& [idea, settings] = ideas[3];
    EXPECT_EQ (notesOf (tq::takeAgain (idea, demonstration(), settings, {}, 0)), notesOf (idea));
    tq::LayerLocks all;
    all.fill (true);
    EXPECT_EQ (notesOf (tq::takeAgain (idea, demonstration(), settings, all, 3)), notesOf (idea));
}

TEST (IdeaEvolution, AStepChangesAFewNotesInTheScaleAndMoreStepsChangeMore)
{
    size_t oneStep = 0, eightSteps = 0;
    tq::Progression borrowed { tq::Progression::own, *tq::parseChords ("i-bII-V-i") };
    for (const auto* rhythm : { &demonstration(), &tqtest::boomBapLoop() })
        for (const auto& progression : { tq::Progression {}, borrowed })
            for (const auto& [idea, settings] : eightIdeas (*rhythm, progression))
            {
                SCOPED_TRACE ("seed " + juce::String (idea.seed));
                auto evolved = idea;
                for (int step = 1; step <= 8; ++step)
                {
                    const auto next = tq::evolve (evolved, *rhythm, settings, only (tq::bassLayer), step);
                    const auto moved = changed (evolved, next);
                    EXPECT_GE (moved, 1u) << "step " << step;
                    EXPECT_LE (moved, evolved.notes.size() / 4) << "step " << step;
                    EXPECT_EQ (notesOf (next, tq::bassLayer), notesOf (idea, tq::bassLayer)) << "the locked bass";
                    EXPECT_EQ (notesOf (tq::evolve (evolved, *rhythm, settings, only (tq::bassLayer), step)), notesOf (next));
                    // The chords stay the chords, the bass on the roots, every note in its bar's scale.
                    auto sungLayers = only (tq::answerLayer);
                    sungLayers[(size_t) tq::guideLayer] = true;
                    expectTheLayersFit (next, settings, *rhythm, sungLayers);
                    const auto bars = harmonyOf (next, settings);
                    for (const auto& n : next.notes)
                        EXPECT_TRUE (bars[(size_t) barOf (n.beat)].scale.count (n.pitch % 12)) << "layer " << n.layer << " at " << n.beat;
                    evolved = next;
                    if (step == 1)
                        oneStep += changed (idea, evolved);
                }
                eightSteps += changed (idea, evolved);
            }
    EXPECT_GT (eightSteps, 3 * oneStep);
}

TEST (HumanFeel, NothingAtZeroAndWithinThirtyMillisecondsAtTheFullAmount)
{
    for (const auto* rhythm : { &demonstration(), &tqtest::boomBapLoop() })
        for (const auto& [idea, settings] : eightIdeas (*rhythm))
        {
            EXPECT_EQ (notesOf (tq::humanize (idea, *rhythm, 0, 140.0)), notesOf (idea));
            for (const auto& [amount, bpm] : { std::pair { 100, 140.0 }, std::pair { 100, 70.0 }, std::pair { 40, 180.0 } })
            {
                const auto played = tq::humanize (idea, *rhythm, amount, bpm);
                EXPECT_EQ (notesOf (tq::humanize (idea, *rhythm, amount, bpm)), notesOf (played)); // reproducible
                ASSERT_EQ (played.notes.size(), idea.notes.size());
                const double most = 0.030 * amount / 100.0 * bpm / 60.0 + 1e-9;
                int moved = 0;
                for (size_t i = 0; i < idea.notes.size(); ++i)
                {
                    const auto &before = idea.notes[i], &after = played.notes[i];
                    EXPECT_EQ (after.pitch, before.pitch);
                    EXPECT_EQ (after.layer, before.layer);
                    EXPECT_LE (std::abs (after.beat - before.beat), most);
                    EXPECT_GE (after.velocity, 1);
                    EXPECT_LE (after.velocity, 127);
                    if (before.layer == tq::bassLayer && isKick (*rhythm, before.beat))
                    {
                        EXPECT_DOUBLE_EQ (after.beat, before.beat) << "the bass left its kick at " << before.beat;
                    }
                    moved += std::abs (after.beat - before.beat) > 1e-9 ? 1 : 0;
                }
                EXPECT_GT (moved, (int) idea.notes.size() / 3);
                // Notes of one key in one layer keep their order and never overlap.
                for (size_t i = 0; i < idea.notes.size(); ++i)
                    for (size_t j = 0; j < idea.notes.size(); ++j)
                    {
                        const auto &a = idea.notes[i], &b = idea.notes[j];
                        if (i == j || a.layer != b.layer || a.pitch != b.pitch || a.beat >= b.beat)
                            continue;
                        EXPECT_LE (played.notes[i].beat + played.notes[i].duration, played.notes[j].beat + 1e-9)
                            << "layer " << a.layer << " pitch " << a.pitch << " at " << a.beat;
                    }
            }
        }
}

} // namespace
