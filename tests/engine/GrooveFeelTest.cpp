// The grid a loop's hats play: triplets or sixteenths, how late its swing,
// its rolls, measured on hit patterns built the way producers play them.

#include "Engine.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

constexpr float kick = 1.0f, hat = 0.1f;

// Four bars of hats at the given positions within each beat, over a kick on
// every bar's first beat.
tq::Rhythm hatsAt (std::vector<double> inBeat, std::vector<tq::Accent> extra = {})
{
    std::vector<tq::Accent> hits = std::move (extra);
    for (int beat = 0; beat < 16; ++beat)
    {
        if (beat % 4 == 0)
            hits.push_back ({ (double) beat, 1.0f, kick });
        for (double p : inBeat)
            hits.push_back ({ beat + p, 0.4f, hat });
    }
    std::sort (hits.begin(), hits.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    return tqtest::hitRhythm (hits);
}

struct FeelCase
{
    std::string name;
    tq::Rhythm rhythm;
    bool inTriplets;
    double swing;         // within 0.03
    double minSixteenths; // share at least
    double minTriplets;   // share at least
};

class GrooveFeelOf : public ::testing::TestWithParam<FeelCase>
{
};

TEST_P (GrooveFeelOf, HearsTheGridAndItsSwing)
{
    const auto& c = GetParam();
    const auto feel = tq::grooveFeel (c.rhythm);
    EXPECT_EQ (feel.inTriplets(), c.inTriplets) << "triplets " << feel.tripletShare << ", sixteenths " << feel.sixteenthShare;
    EXPECT_NEAR (feel.swing, c.swing, 0.03);
    EXPECT_GE (feel.sixteenthShare, c.minSixteenths);
    EXPECT_GE (feel.tripletShare, c.minTriplets);
    EXPECT_LE (feel.tripletShare + feel.sixteenthShare + feel.eighthShare, 1.0 + 1e-9);
}

std::vector<FeelCase> feelCases()
{
    return {
        { "StraightSixteenths", hatsAt ({ 0.0, 0.25, 0.5, 0.75 }), false, 0.5, 0.6, 0.0 },
        // Boom-bap: the off sixteenth late by a fifth of its eighth; it lands
        // near the triplet's 1/3 and 5/6 but never on 1/6 or 2/3.
        { "SwungSixteenths", hatsAt ({ 0.0, 0.3, 0.5, 0.8 }), false, 0.6, 0.6, 0.0 },
        { "HardShuffle", hatsAt ({ 0.0, 1.0 / 3.0, 0.5, 5.0 / 6.0 }), false, 0.667, 0.6, 0.0 },
        { "EighthTriplets", hatsAt ({ 0.0, 1.0 / 3.0, 2.0 / 3.0 }), true, 0.5, 0.0, 0.9 },
        { "SixteenthTriplets", hatsAt ({ 0.0, 1.0 / 6.0, 1.0 / 3.0, 0.5, 2.0 / 3.0, 5.0 / 6.0 }), true, 0.5, 0.0, 0.75 },
        { "StraightEighths", hatsAt ({ 0.0, 0.5 }), false, 0.5, 0.0, 0.0 },
        { "SwungEighths", hatsAt ({ 0.0, 0.62 }), false, 0.62, 0.0, 0.0 },
        { "Demonstration", tqtest::demoRhythm(), false, 0.5, 0.0, 0.0 },
    };
}

std::string feelName (const ::testing::TestParamInfo<FeelCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P (Patterns, GrooveFeelOf, ::testing::ValuesIn (feelCases()), feelName);

TEST (GrooveFeel, CountsHatRollsButNotASwungPair)
{
    // Sixteenths with a thirty-second roll over the last beat of every bar.
    std::vector<tq::Accent> roll;
    for (int bar = 0; bar < 4; ++bar)
        for (int i = 1; i < 8; i += 2)
            roll.push_back ({ bar * 4 + 3 + i * 0.125, 0.3f, hat });
    const auto rolled = tq::grooveFeel (hatsAt ({ 0.0, 0.25, 0.5, 0.75 }, roll));
    EXPECT_GT (rolled.rollShare, 0.15);
    EXPECT_LT (rolled.rollShare, 0.5);

    EXPECT_EQ (tq::grooveFeel (hatsAt ({ 0.0, 0.32, 0.5, 0.82 })).rollShare, 0.0);
    EXPECT_EQ (tq::grooveFeel (hatsAt ({ 0.0, 0.25, 0.5, 0.75 })).rollShare, 0.0);
}

TEST (GrooveFeel, IgnoresTheKicksAndAnEmptyLoop)
{
    // Kicks on swung sixteenths say nothing of the hats' grid.
    std::vector<tq::Accent> kicks;
    for (int beat = 0; beat < 16; ++beat)
        kicks.push_back ({ beat + 1.0 / 6.0, 1.0f, kick });
    const auto feel = tq::grooveFeel (hatsAt ({ 0.0, 0.25, 0.5, 0.75 }, kicks));
    EXPECT_EQ (feel.tripletShare, 0.0);

    const auto empty = tq::grooveFeel (tq::Rhythm {});
    EXPECT_EQ (empty.strokes, 0);
    EXPECT_EQ (empty.swing, 0.5);
    EXPECT_FALSE (empty.inTriplets());
}

} // namespace
