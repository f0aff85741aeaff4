// The genre a loop is heard in, on drum loops played from real kit samples:
// each loop at its true tempo and at the default 140 a user who states no
// tempo gets. A loop is never heard in a genre it is not in; at its true tempo
// nearly every urban loop is heard in its own.

#include "Engine.h"
#include "LoopCorpus.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <map>
#include <memory>

namespace
{

// The corpus's genres as the genre composer names them; the rest are classic.
tq::Genre expectedGenre (const std::string& corpusGenre)
{
    static const std::map<std::string, tq::Genre> urban { { "boom-bap", tq::boomBapGenre },
                                                          { "dembow", tq::dembowGenre },
                                                          { "trap", tq::trapGenre } };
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
    static const tqcorpus::LoopTruth* truthOf (const std::string& name)
    {
        for (const auto& truth : corpus)
            if (truth.name == name)
                return &truth;
        return nullptr;
    }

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

// The hats' swing heard on real kit sounds: the boom-bap loops swing their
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
    EXPECT_FALSE (feel.inTriplets()) << "no loop of the corpus plays triplet hats";
    if (feel.sixteenthShare < 0.2 || truth->genre == "house" || truth->genre == "funk")
        return;
    if (truth->genre == "boom-bap")
        EXPECT_GE (feel.swing, 0.57);
    else
        EXPECT_LE (feel.swing, 0.53);
}

std::string caseName (const ::testing::TestParamInfo<std::string>& info)
{
    auto name = info.param;
    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P (Loops, GenreCorpus, ::testing::ValuesIn (tqcorpus::loopNames()), caseName);

// At their true tempo the boom-bap, dembow and trap loops are heard in their
// genre, but for one boom-bap loop whose hats play plain eighths (its swing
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
    EXPECT_EQ (urban, 11);
    EXPECT_GE (heard, urban - 1);
}

} // namespace
