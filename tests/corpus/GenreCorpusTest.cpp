// The genre a loop is heard in, on drum loops played from real kit samples:
// each loop at its true tempo and at the default 140 a user who states no
// tempo gets. A loop is never heard in a genre it is not in; at its true tempo
// nearly every urban loop is heard in its own.

#include "Engine.h"
#include "LoopCorpus.h"
#include "support/CorpusCaseName.h"
#include "support/DrumFiles.h"
#include "support/MusicFixtures.h"
#include "support/ToplineFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>

namespace
{

// The corpus's genres as the genre composer names them; the rest are classic.
tq::Genre expectedGenre (const std::string& corpusGenre)
{
    static const std::map<std::string, tq::Genre> urban {
        { "boom-bap", tq::boomBapGenre }, { "dembow", tq::dembowGenre },          { "trap", tq::trapGenre },
        { "drill", tq::drillGenre },      { "melodic rap", tq::melodicRapGenre }, { "latin pop", tq::latinPopGenre }
    };
    const auto found = urban.find (corpusGenre);
    return found != urban.end() ? found->second : tq::classicGenre;
}

class GenreCorpus : public ::testing::TestWithParam<std::string>
{
public:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tqtest::ScratchFolder>();
        corpus = tqcorpus::writeCorpus (folder->file ("loops"));
    }

    static void TearDownTestSuite()
    {
        std::cout << "[ corpus   ] genre heard at the true tempo: " << urbanHeard << " of " << urbanLoops << " urban loops\n";
        corpus.clear();
        folder.reset();
    }

protected:
    static const tqcorpus::LoopTruth* truthOf (const std::string& name) { return tqcorpus::truthNamed (corpus, name); }

    static inline std::unique_ptr<tqtest::ScratchFolder> folder;
    static inline std::vector<tqcorpus::LoopTruth> corpus;
    static inline int urbanLoops = 0, urbanHeard = 0;
};

TEST_P (GenreCorpus, HearsNoGenreTheLoopIsNotIn)
{
    const auto* truth = truthOf (GetParam());
    ASSERT_NE (truth, nullptr) << "the corpus holds no loop " << GetParam();
    const auto file = folder->file ("loops").getChildFile (truth->name + ".wav");
    const auto expected = expectedGenre (truth->genre);

    for (const bool trueTempo : { true, false })
    {
        const double bpm = trueTempo ? truth->bpm : 140.0;
        const auto heard = tq::hearGenre (tq::importRhythm (file, bpm));
        std::cout << "[ genre    ] " << truth->name << " at " << bpm << ": " << tq::genreName (heard.genre) << " " << heard.confidence
                  << " (" << heard.evidence << ")\n";
        EXPECT_TRUE (heard.genre == expected || heard.genre == tq::classicGenre)
            << truth->genre << " loop at " << bpm << " BPM heard as " << tq::genreName (heard.genre) << ": " << heard.evidence;
        EXPECT_GE (heard.confidence, 0.0);
        EXPECT_LE (heard.confidence, 1.0);
        EXPECT_TRUE (heard.evidence.isNotEmpty());
        if (trueTempo && expected != tq::classicGenre)
        {
            ++urbanLoops;
            urbanHeard += heard.genre == expected ? 1 : 0;
        }
    }
}

// The hats' grid and swing heard on real kit sounds: the drill loop's hats
// play triplets, no other loop's do (a trap loop's sixteenth-triplet rolls
// are bursts over its straight grid); the boom-bap loops swing their
// sixteenths (by 0.58 to 0.64 as played), the dembow, trap, rock, drum and bass
// and ballad loops play them straight. House and funk swing a little (0.52 to
// 0.55) and are left out.
TEST_P (GenreCorpus, HearsHowTheHatsSwing)
{
    const auto* truth = truthOf (GetParam());
    ASSERT_NE (truth, nullptr);
    const auto feel = tq::grooveFeel (tq::importRhythm (folder->file ("loops").getChildFile (truth->name + ".wav"), truth->bpm));
    std::cout << "[ feel     ] " << truth->name << ": triplets " << feel.tripletShare << ", sixteenths " << feel.sixteenthShare
              << ", eighths " << feel.eighthShare << ", swing " << feel.swing << ", rolls " << feel.rollShare << "\n";
    EXPECT_EQ (feel.inTriplets(), truth->genre == "drill") << "only the drill loop plays triplet hats";
    if (feel.inTriplets())
    {
        // The drill motif sings on the hats' triplets: a fifth of its onsets or more.
        const auto rhythm = tq::importRhythm (folder->file ("loops").getChildFile (truth->name + ".wav"), truth->bpm);
        double share = 0.0;
        for (int i = 0; i < 8; ++i)
        {
            tq::Settings settings;
            settings.genre = tq::drillGenre;
            share +=
                tqtest::motifFigures (tq::composeInGenre (rhythm, 9, true, 103u + 193u * (unsigned int) i, i, 0, settings)).tripletShare /
                8.0;
        }
        EXPECT_GE (share, 0.2);
    }
    if (feel.sixteenthShare < 0.2 || truth->genre == "house" || truth->genre == "funk")
        return;
    if (truth->genre == "boom-bap")
        EXPECT_GE (feel.swing, 0.57);
    else
        EXPECT_LE (feel.swing, 0.53);
}

// The trap and drill 808 over the trap-family loops, judged against the kick
// drum's true strokes: its attacks (a glide's second note bends the same 808,
// it is no attack) start on a kick and hold to the next or the bar's end, and
// most ideas glide.
TEST_P (GenreCorpus, TheTrap808StartsOnTheKicksAndHoldsToTheNext)
{
    const auto* truth = truthOf (GetParam());
    ASSERT_NE (truth, nullptr);
    if (truth->genre != "trap" && truth->genre != "drill")
        return;
    const auto rhythm = tq::importRhythm (folder->file ("loops").getChildFile (truth->name + ".wav"), truth->bpm);
    std::vector<double> kicks; // in beats over the four bars, the loop played round
    const double loopBeats = 4.0 * truth->bars;
    for (double played = 0.0; played < 16.0; played += loopBeats)
        for (const double seconds : truth->kicks)
            kicks.push_back (played + (seconds - truth->leadIn) * truth->bpm / 60.0);
    std::sort (kicks.begin(), kicks.end());

    for (const auto genre : { tq::trapGenre, tq::drillGenre })
    {
        int attacks = 0, onKick = 0, held = 0, gliding = 0;
        for (int i = 0; i < 8; ++i)
        {
            tq::Settings settings;
            settings.genre = genre;
            auto bass =
                tqtest::layerNotes (tq::composeInGenre (rhythm, 9, true, 103u + 193u * (unsigned int) i, i, 0, settings), tq::bassLayer);
            std::sort (bass.begin(), bass.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
            bool glides = false;
            for (size_t n = 0; n < bass.size(); ++n)
            {
                const auto& note = bass[n];
                if (n > 0 && note.beat < bass[n - 1].beat + bass[n - 1].duration - 1e-6)
                {
                    glides = glides || note.pitch != bass[n - 1].pitch;
                    continue;
                }
                ++attacks;
                onKick += std::any_of (kicks.begin(), kicks.end(), [&] (double k) { return std::abs (k - note.beat) <= 0.0625; }) ? 1 : 0;
                double target = 4.0 * std::floor (note.beat / 4.0 + 1e-9) + 4.0;
                if (const auto next = std::find_if (kicks.begin(), kicks.end(), [&] (double k) { return k > note.beat + 0.0625; });
                    next != kicks.end())
                    target = std::min (target, *next);
                held += note.beat + note.duration >= target - 0.25 ? 1 : 0;
            }
            gliding += glides ? 1 : 0;
        }
        std::cout << "[ 808      ] " << truth->name << " " << tq::genreName (genre) << ": " << onKick << " of " << attacks
                  << " attacks on a kick, " << held << " held, " << gliding << " of 8 ideas glide\n";
        EXPECT_GE (onKick * 10, attacks * 8) << tq::genreName (genre);
        EXPECT_GE (held * 10, attacks * 8) << tq::genreName (genre);
        EXPECT_GE (gliding, 4) << tq::genreName (genre);
    }
}

INSTANTIATE_TEST_SUITE_P (Loops, GenreCorpus, ::testing::ValuesIn (tqcorpus::loopNames()), tqtest::corpusCaseName);

// At their true tempo the boom-bap, dembow, trap, drill, melodic rap and
// Latin pop loops are heard in their genre, but for one boom-bap loop whose hats play plain eighths (its swing
// cannot be heard) and so sounds as a rock or pop beat would.
TEST (GenreCorpusTotals, HearsTheUrbanLoopsInTheirGenre)
{
    tqtest::ScratchFolder scratch;
    int urban = 0, heard = 0;
    for (const auto& truth : tqcorpus::writeCorpus (scratch.file ("loops")))
    {
        const auto expected = expectedGenre (truth.genre);
        if (expected == tq::classicGenre)
            continue;
        ++urban;
        heard += tq::hearGenre (tq::importRhythm (scratch.file ("loops").getChildFile (truth.name + ".wav"), truth.bpm)).genre == expected
                     ? 1
                     : 0;
    }
    EXPECT_EQ (urban, 15);
    EXPECT_GE (heard, urban - 1);
}

} // namespace
