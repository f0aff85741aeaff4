// The loop tempo detector on drum loops played from real kit samples: every
// loop's tempo within 2 % and its length in whole bars, and the strokes it
// hears against the true onsets. The import's plain estimate is read too, to
// compare, never asserted.

#include "Engine.h"
#include "LoopCorpus.h"
#include "support/CorpusCaseName.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <iostream>
#include <memory>

namespace
{

class TempoCorpus : public ::testing::TestWithParam<std::string>
{
public:
    // Written once for the whole table: the corpus takes well under a second.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<tqtest::ScratchFolder>();
        for (auto& truth : tqcorpus::writeCorpus (folder->file ("loops")))
            corpus.push_back (std::move (truth));
    }

    static void TearDownTestSuite()
    {
        std::cout << "[ corpus   ] detector within 2 %: " << detectorRight << " of " << loopsRead
                  << "; plain estimate within 2 %: " << plainRight << " of " << loopsRead << "\n";
        corpus.clear();
        folder.reset();
    }

protected:
    static const tqcorpus::LoopTruth* truthOf (const std::string& name) { return tqcorpus::truthNamed (corpus, name); }

    static juce::File fileOf (const std::string& name) { return folder->file ("loops").getChildFile (name + ".wav"); }

    static bool within2Percent (double bpm, double truth) { return std::abs (bpm / truth - 1.0) <= 0.02; }

    static inline std::unique_ptr<tqtest::ScratchFolder> folder;
    static inline std::vector<tqcorpus::LoopTruth> corpus;
    static inline int loopsRead = 0, detectorRight = 0, plainRight = 0;
};

TEST_P (TempoCorpus, DetectsTheTempoAndTheBars)
{
    const auto* truth = truthOf (GetParam());
    ASSERT_NE (truth, nullptr) << "the corpus holds no loop " << GetParam();
    const auto file = fileOf (truth->name);

    const auto plain = tq::importRhythm (file, 0.0).sourceBpm;
    const auto detected = tq::detectTempo (file);
    ++loopsRead;
    detectorRight += within2Percent (detected.bpm, truth->bpm) ? 1 : 0;
    plainRight += within2Percent (plain, truth->bpm) ? 1 : 0;
    RecordProperty ("plain_bpm", juce::String (plain, 2).toStdString());
    RecordProperty ("detected_bpm", juce::String (detected.bpm, 2).toStdString());

    EXPECT_NEAR (detected.bpm, truth->bpm, 0.02 * truth->bpm)
        << truth->genre << " loop; the plain estimate reads " << plain << ", runner-up " << detected.runnerUp;
    EXPECT_EQ (std::lround (detected.bars), truth->bars) << "read as " << detected.bars << " bars";
    if (truth->leadIn > 0.0)
    {
        EXPECT_NEAR (detected.leadIn, truth->leadIn, 0.005);
    }

    // Imported at its tempo the loop is heard from its first bar: past its
    // lead-in, and from its first sample when it has none.
    const auto rhythm = tq::importRhythm (file, truth->bpm);
    EXPECT_NEAR (rhythm.leadIn, truth->leadIn, 0.005);
    EXPECT_LT (rhythm.hits.front().beat, 0.02);
}

INSTANTIATE_TEST_SUITE_P (Loops, TempoCorpus, ::testing::ValuesIn (tqcorpus::loopNames()), tqtest::corpusCaseName);

// The strokes the detector hears against every true onset of the corpus
// (strokes 30 ms apart or less are one onset), matched within 50 ms.
TEST (CorpusStrokes, AreHeardWhereTheyWerePlayed)
{
    tqtest::ScratchFolder folder;
    int matched = 0, heard = 0, played = 0;
    for (const auto& truth : tqcorpus::writeCorpus (folder.file ("loops")))
    {
        std::vector<double> heardAt;
        for (const auto& stroke : tq::findStrokes (folder.file ("loops").getChildFile (truth.name + ".wav")))
            heardAt.push_back (stroke.seconds);
        matched += tqcorpus::matchedOnsets (heardAt, truth.onsets);
        heard += (int) heardAt.size();
        played += (int) truth.onsets.size();
    }
    const double precision = (double) matched / heard, recall = (double) matched / played;
    std::cout << "[ corpus   ] strokes heard: precision " << precision << ", recall " << recall << " (" << played << " onsets)\n";
    // Most of the misses are the ghost shakers of a dembow and a house loop, far under their kicks.
    EXPECT_GE (precision, 0.98);
    EXPECT_GE (recall, 0.95);
}

} // namespace
