// The genre a loop sounds like, on hit patterns built the way producers
// program them (kicks weigh low, snares are loud and light, hats quiet).

#include "Engine.h"
#include "support/DrumFiles.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

struct Part
{
    std::vector<double> inBar; // beats within the bar
    float strength;
    float low;
};

const auto kick = [] (std::vector<double> at) { return Part { std::move (at), 1.0f, 1.0f }; };
const auto snare = [] (std::vector<double> at) { return Part { std::move (at), 0.9f, 0.0f }; };
// Hats every `step` beats; sixteenths swung by `swing`.
const auto hats = [] (double step, double swing = 0.5)
{
    const bool sixteenths = std::abs (step - 0.25) < 1e-9;
    std::vector<double> at;
    for (int i = 0; i * step < 4.0 - 1e-9; ++i)
        at.push_back (i % 2 == 1 && sixteenths ? (i - 1) * step + swing * 0.5 : i * step);
    return Part { at, 0.4f, 0.0f };
};

// Four bars of the parts at a tempo, with `extra` strokes in the last bar.
tq::Rhythm loop (double bpm, std::vector<Part> parts, std::vector<double> lastBarRoll = {})
{
    std::vector<tq::Accent> hits;
    for (int bar = 0; bar < 4; ++bar)
        for (const auto& part : parts)
            for (double beat : part.inBar)
                hits.push_back ({ bar * 4.0 + beat, part.strength, part.low });
    for (double beat : lastBarRoll)
        hits.push_back ({ 12.0 + beat, 0.35f, 0.0f });
    std::sort (hits.begin(), hits.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    auto rhythm = tqtest::hitRhythm (hits);
    rhythm.sourceBpm = bpm;
    return rhythm;
}

std::vector<double> thirtySecondsFrom (double from, double to)
{
    std::vector<double> at;
    for (double b = from; b < to - 1e-9; b += 0.125)
        at.push_back (b);
    return at;
}

struct GenreCase
{
    std::string name;
    tq::Rhythm rhythm;
    tq::Genre genre;
};

class HeardGenreOf : public ::testing::TestWithParam<GenreCase>
{
};

TEST_P (HeardGenreOf, IsTheGenreItWasProgrammedIn)
{
    const auto& c = GetParam();
    const auto heard = tq::hearGenre (c.rhythm);
    EXPECT_EQ (heard.genre, c.genre) << tq::genreName (heard.genre) << " " << heard.confidence << ": " << heard.evidence;
    EXPECT_GE (heard.confidence, 0.5);
    EXPECT_LE (heard.confidence, 1.0);
    EXPECT_TRUE (heard.evidence.isNotEmpty());
    // The tooltip's text is plain ASCII: no accents.
    for (auto c2 : heard.evidence)
        EXPECT_LT ((int) c2, 128) << heard.evidence;
}

std::vector<GenreCase> genreCases()
{
    const std::vector<double> dembowSnare { 0.75, 1.5, 2.75, 3.5 };
    const std::vector<double> halfTimeSnare { 2.0 };
    return {
        { "DembowAt95", loop (95.0, { kick ({ 0, 1, 2, 3 }), snare (dembowSnare), hats (0.5) }), tq::dembowGenre },
        { "DembowUnderSixteenthHatsAt92", loop (92.0, { kick ({ 0, 1, 2, 3 }), snare (dembowSnare), hats (0.25) }), tq::dembowGenre },
        { "DembowAt104IsLatinPop", loop (104.0, { kick ({ 0, 1, 2, 3 }), snare (dembowSnare), hats (0.5) }), tq::latinPopGenre },
        // The pop form: a snare on 2 and 4 between kicks on 1 and 3, the answer on a rim.
        { "DembowUnderASnareOnTwoAndFourIsLatinPop",
          loop (100.0, { kick ({ 0, 2 }), snare ({ 1, 3 }), Part { dembowSnare, 0.5f, 0.0f }, hats (0.5) }), tq::latinPopGenre },
        { "TrapAt140WithRolls", loop (140.0, { kick ({ 0, 1.75, 2.5 }), snare (halfTimeSnare), hats (0.25) }, thirtySecondsFrom (3.0, 4.0)),
          tq::trapGenre },
        { "DrillAt142InTriplets", loop (142.0, { kick ({ 0, 2.0 + 2.0 / 3.0 }), snare ({ 2.0, 3.5 }), hats (1.0 / 3.0) }), tq::drillGenre },
        { "MelodicRapAt150WithSparseHats",
          loop (150.0, { kick ({ 0, 1.5 }), snare (halfTimeSnare), Part { { 0.5, 1.5, 3.5 }, 0.3f, 0.0f } }), tq::melodicRapGenre },
        { "SwungBoomBapAt90", loop (90.0, { kick ({ 0, 1.5, 2.5 }), snare ({ 1, 3 }), hats (0.25, 0.6) }), tq::boomBapGenre },
        { "RockAt120", loop (120.0, { kick ({ 0, 2, 2.5 }), snare ({ 1, 3 }), hats (0.5) }), tq::classicGenre },
        // Straight sixteenths at a boom-bap tempo are a pop or funk beat, not boom bap.
        { "StraightBackbeatAt90", loop (90.0, { kick ({ 0, 1.5, 2.5 }), snare ({ 1, 3 }), hats (0.25) }), tq::classicGenre },
        { "HouseAt124", loop (124.0, { kick ({ 0, 1, 2, 3 }), snare ({ 1, 3 }), hats (0.5) }), tq::classicGenre },
        { "DrumAndBassAt174", loop (174.0, { kick ({ 0, 2.5 }), snare ({ 1, 3 }), hats (0.5) }), tq::classicGenre },
        // The dembow's pattern at a trap tempo is no dembow.
        { "DembowPatternAt140", loop (140.0, { kick ({ 0, 1, 2, 3 }), snare (dembowSnare), hats (0.5) }), tq::classicGenre },
        { "Demonstration", tqtest::demoRhythm(), tq::classicGenre },
        { "NoStrokes", tq::Rhythm {}, tq::classicGenre },
        { "TempoNotANumber", loop (std::nan (""), { kick ({ 0, 1, 2, 3 }), snare (dembowSnare), hats (0.5) }), tq::classicGenre },
    };
}

std::string genreCaseName (const ::testing::TestParamInfo<GenreCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P (Patterns, HeardGenreOf, ::testing::ValuesIn (genreCases()), genreCaseName);

TEST (HeardGenre, SaysWhatItHeard)
{
    const auto dembow = tq::hearGenre (loop (94.0, { kick ({ 0, 1, 2, 3 }), snare ({ 0.75, 1.5, 2.75, 3.5 }), hats (0.5) }));
    EXPECT_EQ (dembow.evidence, "94 BPM, patron dembow en el bombo y la caja");
    const auto boomBap = tq::hearGenre (loop (90.0, { kick ({ 0, 1.5, 2.5 }), snare ({ 1, 3 }), hats (0.25, 0.6) }));
    EXPECT_TRUE (boomBap.evidence.contains ("swing del 60 %")) << boomBap.evidence;
}

TEST (HeardGenre, DoubtsATempoOutsideTheGenre)
{
    // The same dembow, surer in its tempo than at its edge.
    const auto pattern = std::vector<Part> { kick ({ 0, 1, 2, 3 }), snare ({ 0.75, 1.5, 2.75, 3.5 }), hats (0.5) };
    const auto inTempo = tq::hearGenre (loop (95.0, pattern)), atEdge = tq::hearGenre (loop (84.0, pattern));
    EXPECT_EQ (inTempo.genre, tq::dembowGenre);
    EXPECT_LT (atEdge.genre == tq::dembowGenre ? atEdge.confidence : 0.0, inTempo.confidence);
}

// Through the import, as a user's files arrive: a MIDI dembow at its own
// tempo, and a dembow played as audio.
TEST (HeardGenre, HearsImportedFiles)
{
    const tqtest::ScratchFolder scratch;
    std::vector<tqtest::Hit> bar;
    for (int b = 0; b < 4; ++b)
    {
        bar.push_back ({ (double) b, 36, 110 });
        bar.push_back ({ b + 0.5, 42, 50 });
    }
    for (double at : { 0.75, 1.5, 2.75, 3.5 })
        bar.push_back ({ at, 38, 100 });
    const auto midi = scratch.file ("dembow.mid");
    tqtest::writeMidi (midi, { tqtest::tempoTrack ({ { 0.0, 96.0 } }), tqtest::noteTrack (bar) });
    const auto fromMidi = tq::hearGenre (tq::importRhythm (midi, 0.0));
    EXPECT_EQ (fromMidi.genre, tq::dembowGenre) << fromMidi.evidence;
    EXPECT_EQ (fromMidi.evidence, "96 BPM, patron dembow en el bombo y la caja");

    std::vector<tqtest::Step> played { { 0.0, 0.9f, true }, { 1.0, 0.9f, true }, { 2.0, 0.9f, true }, { 3.0, 0.9f, true } };
    for (double at : { 0.75, 1.5, 2.75, 3.5 })
        played.push_back ({ at, 0.6f });
    for (double at : { 0.5, 2.5 })
        played.push_back ({ at, 0.15f });
    const auto wav = scratch.file ("dembow.wav");
    tqtest::writeWav (wav, tqtest::drumAudio (4 * 4 * 60.0 / 94.0, 44100.0, tqtest::playBars (played, 94.0, 4)), 44100.0);
    const auto fromAudio = tq::hearGenre (tq::importRhythm (wav, 94.0));
    EXPECT_EQ (fromAudio.genre, tq::dembowGenre) << fromAudio.evidence;
    // The same audio said to be at 140 is no dembow.
    EXPECT_NE (tq::hearGenre (tq::importRhythm (wav, 140.0)).genre, tq::dembowGenre);
}

} // namespace
