/*
 * Measures what the composed layers do in each genre: bass against kicks, motif against grid and
 * chords, answer against motif, and how odd input is survived. Most tests take a batch from
 * eightIdeas, pick out a layer with layerNotes and count over its notes. Firm rules are checked on
 * single notes or ideas, while tendencies are summed over the batch and held to a share, so one
 * unusual idea does not fail a test. Positions are in beats, four to a bar, and an idea spans
 * beats 0 to 16.
 */
#include "Engine.h"
#include "support/BoomBapLoop.h"
#include "support/GenreLoops.h"
#include "support/ToplineFigures.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using namespace tqtest;

tq::Settings inGenre (tq::Genre genre)
{
    tq::Settings s;
    s.genre = genre;
    return s;
}

// Recipe and seed move together, from recipe 0 with seed 515 to recipe 7 with 515 + 1351 = 1866.
// The seeds are fixed, so a failure repeats on the next run.
std::vector<tq::Song> eightIdeas (const tq::Rhythm& rhythm, tq::Genre genre, unsigned int seed = 515u)
{
    std::vector<tq::Song> ideas;
    for (int i = 0; i < 8; ++i)
        ideas.push_back (tq::composeInGenre (rhythm, 7, true, seed + 193u * (unsigned int) i, i, 0, inGenre (genre)));
    return ideas;
}

// A hit is a kick when its low level reaches 0.5; bare onsets are not looked at. The beats keep
// the order of the hits, and the search for the next kick in the 808 test relies on that order
// being ascending.
std::vector<double> kickBeats (const tq::Rhythm& rhythm)
{
    std::vector<double> kicks;
    for (const auto& h : rhythm.hits)
        if (h.low >= 0.5f)
            kicks.push_back (h.beat);
    return kicks;
}

TEST (GenreParts, The808StartsOnTheKicksHoldsSlidesAndJumps)
{
    for (auto genre : { tq::trapGenre, tq::drillGenre })
        for (const auto& rhythm : { trapLoop(), drillLoop(), boomBapLoop() })
        {
            const auto kicks = kickBeats (rhythm);
            int notes = 0, reaching = 0, ideasWithSlides = 0, ideasWithJumps = 0;
            for (const auto& idea : eightIdeas (rhythm, genre))
            {
                const auto bass = layerNotes (idea, tq::bassLayer);
                int slides = 0;
                bool jump = false;
                std::set<int> velocities;
                for (size_t i = 0; i < bass.size(); ++i)
                {
                    const auto& n = bass[i];
                    ++notes;
                    velocities.insert (n.velocity);
                    // A note may sit up to 0.02 beats to either side of its kick.
                    const bool onKick = std::any_of (kicks.begin(), kicks.end(), [&] (double k) { return std::abs (k - n.beat) < 0.02; });
                    // Away from a kick only a bar's first beat will do. The remainder accepts a
                    // hair after the bar line but not before it, where it would be close to 4.
                    EXPECT_TRUE (onKick || std::fmod (n.beat, 4.0) < 1e-6) << n.beat;
                    // The 0.02 margin skips the kick the note itself starts on.
                    const auto next = std::find_if (kicks.begin(), kicks.end(), [&] (double k) { return k > n.beat + 0.02; });
                    const double barEnd = 4.0 * std::floor (n.beat / 4.0) + 4.0;
                    // A note should last to the next kick or the bar line, whichever is first.
                    // From beat 2.5 with a kick at 3.0 the target is 3.0, and ending at 2.97 is
                    // enough; with the next kick at 4.5 the target is 4.0.
                    const double target = std::min (next == kicks.end() ? 16.0 : *next, barEnd);
                    reaching += n.beat + n.duration >= target - 0.03 ? 1 : 0;
                    if (i + 1 < bass.size())
                    {
                        const auto& m = bass[i + 1];
                        // A slide is an overlap of at least a quarter beat into a note of another
                        // pitch: a note from 0 to 1.75 slides into one that starts at 1.5.
                        if (m.pitch != n.pitch && n.beat + n.duration >= m.beat + 0.25 - 1e-6)
                            ++slides;
                        // Exactly an octave between neighbouring notes, up or down.
                        jump = jump || std::abs (m.pitch - n.pitch) == 12;
                    }
                }
                EXPECT_LE (slides, 4);
                ideasWithSlides += slides > 0 ? 1 : 0;
                ideasWithJumps += jump ? 1 : 0;
                EXPECT_GE (velocities.size(), 2u);
            }
            // Multiplied before dividing, because 8 / 10 in integers is 0; 37 notes need 29 that
            // reach.
            EXPECT_GE (reaching, notes * 8 / 10);
            // Out of the eight ideas of one genre and loop, so a few may go without a slide or a
            // jump.
            EXPECT_GE (ideasWithSlides, 5);
            EXPECT_GE (ideasWithJumps, 4);
        }
}

struct ToplineCase
{
    const char* name;
    tq::Genre genre;
    tq::Rhythm (*loop)();
    // Chooses the closing rhythm check: a triplet share of at least 0.2, or a short-gap share of
    // at least 0.1. It does not follow from the genre alone, as trap appears with both values.
    bool triplets;
};

// An empty rhythm, so the composer has neither hits nor onsets to follow.
tq::Rhythm noHits()
{
    return {};
}

tq::Rhythm importedLoop()
{
    return boomBapLoop();
}

TEST (GenreParts, TheMotifMovesByStepsOnTheLoopsGridWithAHook)
{
    const std::vector<ToplineCase> cases { { "trap", tq::trapGenre, trapLoop, false },
                                           { "drill", tq::drillGenre, drillLoop, true },
                                           { "drill demo", tq::drillGenre, noHits, true },
                                           { "dembow", tq::dembowGenre, dembowLoop, false },
                                           { "boom bap", tq::boomBapGenre, swungBoomBapLoop, false },
                                           { "rap", tq::melodicRapGenre, trapLoop, false },
                                           { "pop", tq::latinPopGenre, dembowLoop, false },
                                           { "trap importado", tq::trapGenre, importedLoop, false },
                                           { "trap en tresillos", tq::trapGenre, drillLoop, true },
                                           { "dembow en tresillos", tq::dembowGenre, drillLoop, true },
                                           { "rap en tresillos", tq::melodicRapGenre, drillLoop, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The shares are added as eighths, so after eight ideas they are averages; the counters
        // below them are plain totals.
        double interval = 0.0, leaps = 0.0, repeats = 0.0, shortGaps = 0.0, triplets = 0.0;
        int strong = 0, strongChordTones = 0, copies = 0, comesBack = 0;
        const auto ideas = eightIdeas (c.loop(), c.genre);
        for (const auto& idea : ideas)
        {
            const auto f = motifFigures (idea);
            interval += f.meanInterval / 8.0;
            leaps += f.leapShare / 8.0;
            repeats += f.repeatShare / 8.0;
            shortGaps += f.shortGapShare / 8.0;
            triplets += f.tripletShare / 8.0;
            const auto motif = layerNotes (idea, tq::motifLayer);
            // One entry for each of the four bars, which may be empty; it is tested before it is
            // read below.
            const auto chords = tq::chordsPlayed (idea, 0.0, 4);
            std::vector<double> firstHalf, secondHalf;
            // Second-half onsets are moved back by 8 beats, so 9.5 becomes 1.5 and the halves can
            // be compared directly.
            for (const auto& n : motif)
            {
                (n.beat < 8.0 ? firstHalf : secondHalf).push_back (n.beat - (n.beat < 8.0 ? 0.0 : 8.0));
                const int bar = (int) (n.beat / 4.0);
                // Tries the first and third beats of the bar the note starts in. A note held from
                // 1.5 to 2.5 counts on beat 2, one held from 0 to 3 counts twice, and a note held
                // over the bar line is not counted again in the next bar.
                for (double beat : { 4.0 * bar, 4.0 * bar + 2.0 })
                    if (n.beat <= beat + 1e-6 && n.beat + n.duration > beat + 1e-6 && chords[(size_t) bar])
                    {
                        ++strong;
                        const auto tones = tq::chordPitchClasses (idea.root, idea.minor, *chords[(size_t) bar]);
                        strongChordTones += std::count (tones.begin(), tones.end(), n.pitch % 12) > 0 ? 1 : 0;
                    }
            }
            // Compares onsets only, so a half with the same rhythm and other pitches still counts
            // as a copy.
            copies += firstHalf == secondHalf ? 1 : 0;
            // The rhythm of the first beats comes back.
            int back = 0, early = 0;
            // Only onsets before beat 3 have to return; the rest of the half is free to differ.
            for (double t : firstHalf)
                if (t < 3.0)
                {
                    ++early;
                    back += std::count_if (secondHalf.begin(), secondHalf.end(), [t] (double u) { return std::abs (u - t) < 1e-6; }) > 0
                                ? 1
                                : 0;
                }
            // One missing onset is enough for the idea not to count.
            comesBack += back == early ? 1 : 0;
        }
        EXPECT_LE (interval, 3.0);
        EXPECT_LE (leaps, 0.10);
        EXPECT_GE (repeats, 0.12);
        EXPECT_GE (strongChordTones, strong * 7 / 10);
        // Read with the next check: the opening rhythm must return in at least six of eight ideas,
        // yet no second half may repeat the whole rhythm of the first.
        EXPECT_EQ (copies, 0);
        EXPECT_GE (comesBack, 6);
        if (c.triplets)
            EXPECT_GE (triplets, 0.2);
        else
            EXPECT_GE (shortGaps, 0.1);
    }
}

TEST (GenreParts, TheLoopsSwingIsInTheMotifTheChordsAndTheGuide)
{
    const auto rhythm = swungBoomBapLoop();
    for (const auto& idea : eightIdeas (rhythm, tq::boomBapGenre))
        for (int layer : { tq::motifLayer, tq::chordLayer, tq::guideLayer })
            for (const auto& n : layerNotes (idea, layer))
            {
                // The position within the beat: 5.25 gives 0.25 and is refused, while 5.3 gives
                // 0.3 and passes.
                const double f = n.beat - std::floor (n.beat);
                // No straight off-beat sixteenth: each is as late as the hats.
                EXPECT_FALSE (std::abs (f - 0.25) < 0.01 || std::abs (f - 0.75) < 0.01) << tq::layerName (layer) << " " << n.beat;
            }
}

TEST (GenreParts, TheAnswerIsAShortPhraseInTheMotifsGapsAndTheGuideIsSingable)
{
    for (auto genre : { tq::trapGenre, tq::drillGenre, tq::dembowGenre, tq::boomBapGenre, tq::melodicRapGenre, tq::latinPopGenre })
        for (const auto& rhythm : { noHits(), boomBapLoop(), drillLoop() })
            for (const auto& idea : eightIdeas (rhythm, genre))
            {
                const auto motif = layerNotes (idea, tq::motifLayer);
                const auto answer = layerNotes (idea, tq::answerLayer);
                EXPECT_GE (answer.size(), 2u);
                for (double end : { 8.0, 16.0 })
                {
                    // Counts the answer's notes in one half: end 8 takes beats 0 up to 8, end 16
                    // takes 8 up to 16.
                    const auto phrase = std::count_if (answer.begin(), answer.end(),
                                                       [end] (const tq::Note& n) { return n.beat < end && n.beat >= end - 8.0; });
                    EXPECT_LE (phrase, 6);
                }
                // Two notes overlap when each starts before the other ends. The small margin lets
                // an answer start exactly where a motif note stops, such as at 1.5 after a note
                // from 1.0 to 1.5.
                for (const auto& a : answer)
                    for (const auto& m : motif)
                        EXPECT_FALSE (a.beat < m.beat + m.duration - 1e-6 && m.beat < a.beat + a.duration - 1e-6)
                            << a.beat << " " << m.beat;
                const auto guide = layerNotes (idea, tq::guideLayer);
                // Stops the test here on a short guide, which also keeps the unsigned size() - 1
                // below from wrapping on an empty one.
                ASSERT_GE (guide.size(), 8u);
                // The limits start at the opposite ends of the MIDI range, so the first note sets
                // both.
                int lowest = 127, highest = 0, steps = 0;
                for (size_t i = 0; i < guide.size(); ++i)
                {
                    lowest = std::min (lowest, guide[i].pitch);
                    highest = std::max (highest, guide[i].pitch);
                    // Up to a whole tone is a step, and a repeated pitch counts as one too.
                    if (i > 0)
                        steps += std::abs (guide[i].pitch - guide[i - 1].pitch) <= 2 ? 1 : 0;
                }
                // 19 semitones is an octave and a fifth.
                EXPECT_LE (highest - lowest, 19);
                // A guide of 21 notes has 20 intervals, of which 14 must be steps.
                EXPECT_GE (steps, (int) (guide.size() - 1) * 7 / 10);
            }
}

TEST (GenreParts, BoomBapCompsWithNinths)
{
    for (const auto& rhythm : { noHits(), swungBoomBapLoop() })
        for (bool minor : { true, false })
        {
            // Eight ideas of four bars make 32 bars for each loop and mode, so 16 need a ninth.
            int bars = 0, withNinth = 0;
            for (int i = 0; i < 8; ++i)
            {
                // Composed here rather than with eightIdeas, which always asks for minor.
                const auto idea = tq::composeInGenre (rhythm, 5, minor, 88u + 193u * (unsigned int) i, i, 0, inGenre (tq::boomBapGenre));
                const auto bass = layerNotes (idea, tq::bassLayer);
                for (int bar = 0; bar < 4; ++bar)
                {
                    // The ninth over the bar's bass root, in the chord layer.
                    const auto root = std::find_if (bass.begin(), bass.end(), [bar] (const tq::Note& n) { return n.beat >= 4.0 * bar; });
                    // Ends the test before root is read below if no bass note was found from this
                    // bar on.
                    ASSERT_NE (root, bass.end());
                    ++bars;
                    const auto chords = layerNotes (idea, tq::chordLayer);
                    // Adds at most one per bar, however many ninths the chord layer plays there.
                    withNinth += std::any_of (chords.begin(), chords.end(),
                                              [&] (const tq::Note& n)
                                              {
                                                  // The second remainder keeps the interval between 0
                                                  // and 11 when the chord note is below the bass:
                                                  // pitch 50 over 60 gives -10, then 2. Both 1 and 2
                                                  // are accepted, the flat and the major ninth in any
                                                  // octave.
                                                  const int above = ((n.pitch - root->pitch) % 12 + 12) % 12;
                                                  return n.beat >= 4.0 * bar && n.beat < 4.0 * bar + 4.0 && (above == 2 || above == 1);
                                              })
                                     ? 1
                                     : 0;
                }
            }
            EXPECT_GE (withNinth, bars / 2);
        }
}

TEST (GenreParts, DensityAndIntentChangeTheMotif)
{
    for (auto genre : { tq::trapGenre, tq::dembowGenre, tq::latinPopGenre })
    {
        int sparse = 0, busy = 0, roomy = 0;
        for (int i = 0; i < 8; ++i)
        {
            // Fresh settings for each idea, so the intent set at the end of one pass does not leak
            // into the next. The three variants share loop, seed and recipe, which leaves density
            // and intent as the differences.
            auto s = inGenre (genre);
            s.density = 0;
            sparse +=
                (int) layerNotes (tq::composeInGenre (trapLoop(), 0, true, 9u + 193u * (unsigned int) i, i, 0, s), tq::motifLayer).size();
            s.density = 2;
            busy +=
                (int) layerNotes (tq::composeInGenre (trapLoop(), 0, true, 9u + 193u * (unsigned int) i, i, 0, s), tq::motifLayer).size();
            // The room for the voice is tried at middle density, not at the busy one it is
            // compared with.
            s.density = 1;
            s.intent = tq::intentRoomForVoice;
            roomy +=
                (int) layerNotes (tq::composeInGenre (trapLoop(), 0, true, 9u + 193u * (unsigned int) i, i, 0, s), tq::motifLayer).size();
        }
        // Totals over eight ideas are compared, so a single sparse idea may still have more notes
        // than its busy twin.
        EXPECT_LT (sparse, busy);
        EXPECT_LT (roomy, busy);
    }
}

TEST (GenreParts, OddLoopsGiveIdeasInsideTheFourBars)
{
    // Onsets without a single hit, so there are no levels to tell kicks from hats.
    tq::Rhythm onlyOnsets;
    onlyOnsets.onsets = { 0.0, 0.5, 1.0, 3.75 };
    tq::Rhythm pileUp;
    // Two thousand equal hits on the same beat.
    for (int i = 0; i < 2000; ++i)
        pileUp.hits.push_back ({ 2.0, 1.0f, 1.0f });
    tq::Rhythm wild;
    wild.sourceBpm = std::numeric_limits<double>::quiet_NaN();
    // Beats before the loop, not a number and far past its end, then one just inside it with
    // levels outside 0 to 1.
    wild.hits = {
        { -3.0, 1.0f, 1.0f }, { std::numeric_limits<double>::quiet_NaN(), 1.0f, 1.0f }, { 40.0, 1.0f, 1.0f }, { 15.99, 2.0f, -1.0f }
    };
    // The genres are walked as integers, so this relies on their enumerators being consecutive
    // from trap to latin pop.
    for (const auto& rhythm : { onlyOnsets, pileUp, wild })
        for (int genre = tq::trapGenre; genre <= tq::latinPopGenre; ++genre)
            for (int i : { -3, 0, 7, 12 })
            {
                auto settings = inGenre ((tq::Genre) genre);
                // Density elsewhere in these tests stays between 0 and 2.
                settings.density = 9;
                settings.voicing = 7;
                // Root 14 lies past the twelve pitch classes, and recipes -3 and 12 fall outside
                // the 0 to 7 used by eightIdeas. Even values of i ask for minor, odd ones for
                // major.
                const auto idea = tq::composeInGenre (rhythm, 14, i % 2 == 0, 3u, i, -5, settings);
                // Without a note the loop below would check nothing.
                EXPECT_FALSE (idea.notes.empty());
                for (const auto& n : idea.notes)
                {
                    // A beat that is not a number fails as well, since comparing it gives false.
                    EXPECT_GE (n.beat, 0.0);
                    EXPECT_LT (n.beat, 16.0);
                    // The margin forgives rounding in the sum for a note that ends right on the
                    // last bar line.
                    EXPECT_LE (n.beat + n.duration, 16.0 + 1e-9);
                    EXPECT_GT (n.duration, 0.0);
                    EXPECT_GE (n.pitch, 24);
                    EXPECT_LE (n.pitch, 96);
                }
            }
}

} // namespace
