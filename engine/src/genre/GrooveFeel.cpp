#include "Genres.h"
#include "LoopStrokes.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// How far from a grid position a stroke may sit and still be on it, in
// beats: about 20 ms at 140 BPM, wider than a played hat's looseness and
// narrower than the twelfth of a beat between a sixteenth and a triplet.
constexpr double onGrid = 0.045;

// Strokes with more kick-like energy than this are kicks, not the grid,
// unless they are this much quieter than the loudest: under a ringing 808
// every stroke of an audio loop weighs low, and its hats are still quiet.
constexpr float kickLow = 0.5f;
constexpr float lightStrength = 0.35f;

// A roll: at least this many gaps in a row, each shorter than a sixteenth and
// within this much of the one before (a roll is even; a swung pair is not).
constexpr int rollGaps = 2;
constexpr double rollGapBelow = 0.2;
constexpr double rollEvenness = 0.03;

double phaseOf (double beat)
{
    return beat - std::floor (beat);
}

bool near (double phase, double position)
{
    return std::abs (phase - position) <= onGrid;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.5;
    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

// Where the loop's grid strokes fall, in time order.
std::vector<double> lightStrokes (const std::vector<Accent>& strokes)
{
    float loudest = 0.0f;
    for (const auto& stroke : strokes)
        loudest = std::max (loudest, stroke.strength);
    std::vector<double> beats;
    for (const auto& stroke : strokes)
        if (stroke.low <= kickLow || stroke.strength < lightStrength * loudest)
            beats.push_back (stroke.beat);
    std::sort (beats.begin(), beats.end());
    return beats;
}

// Which strokes are in rolls.
std::vector<bool> inRolls (const std::vector<double>& beats)
{
    std::vector<bool> inRoll (beats.size(), false);
    if (beats.size() < 2)
        return inRoll;
    size_t runStart = 0; // the first stroke of the current run of even short gaps
    for (size_t i = 1; i <= beats.size(); ++i)
    {
        const bool continues = i < beats.size() && beats[i] - beats[i - 1] < rollGapBelow &&
                               (i - 1 == runStart || std::abs ((beats[i] - beats[i - 1]) - (beats[i - 1] - beats[i - 2])) <= rollEvenness);
        if (continues)
            continue;
        if ((int) (i - 1 - runStart) >= rollGaps)
            std::fill (inRoll.begin() + (std::ptrdiff_t) runStart, inRoll.begin() + (std::ptrdiff_t) i, true);
        // A gap that breaks the run may start the next one.
        runStart = (i < beats.size() && beats[i] - beats[i - 1] < rollGapBelow) ? i - 1 : i;
    }
    return inRoll;
}

} // namespace

GrooveFeel detail::grooveFeelOf (const std::vector<Accent>& strokes)
{
    GrooveFeel feel;
    const auto beats = lightStrokes (strokes);
    const auto inRoll = inRolls (beats);
    const auto rolled = std::count (inRoll.begin(), inRoll.end(), true);
    feel.rollShare = beats.empty() ? 0.0 : (double) rolled / (double) beats.size();

    // The strokes off the beat, by where they sit in it. A roll is a burst
    // over the grid, not the grid: a straight loop's sixteenth-triplet rolls
    // do not make its topline triplets. Only a loop that plays nothing but
    // rolls is measured on them.
    std::vector<double> phases;
    int offBeat = 0;
    for (size_t i = 0; i < beats.size(); ++i)
        if (const double phase = phaseOf (beats[i]); phase > onGrid && phase < 1.0 - onGrid)
        {
            ++offBeat;
            if (! inRoll[i] || rolled == (std::ptrdiff_t) beats.size())
                phases.push_back (phase);
        }
    feel.strokes = offBeat;
    if (phases.empty())
        return feel;

    // Where no sixteenth falls, straight or swung, only a triplet does.
    const auto onlyTriplet = [] (double p) { return near (p, 1.0 / 6.0) || near (p, 2.0 / 3.0); };
    // Where a swung sixteenth (about 0.67) and a triplet fall alike.
    const auto sharedWithSwing = [] (double p) { return near (p, 1.0 / 3.0) || near (p, 5.0 / 6.0); };
    const auto tripletOnly = (int) std::count_if (phases.begin(), phases.end(), onlyTriplet);
    const bool tripletGrid = tripletOnly > 0;

    int triplets = 0, sixteenths = 0, eighths = 0;
    std::vector<double> sixteenthSwing, eighthSwing;
    for (double p : phases)
    {
        const double inEighth = phaseOf (2.0 * p); // 0.5: an off-beat sixteenth played straight
        if (onlyTriplet (p) || (tripletGrid && sharedWithSwing (p)))
            ++triplets;
        else if (inEighth >= 0.5 - onGrid && inEighth <= 0.75 + onGrid)
        {
            ++sixteenths;
            sixteenthSwing.push_back (std::clamp (inEighth, 0.5, 0.75));
        }
        else if (p >= 0.5 - onGrid && p <= 0.75 - onGrid)
        {
            ++eighths;
            eighthSwing.push_back (std::max (p, 0.5));
        }
    }

    const auto total = (double) phases.size();
    feel.tripletShare = triplets / total;
    feel.sixteenthShare = sixteenths / total;
    feel.eighthShare = eighths / total;
    feel.swing = ! sixteenthSwing.empty() ? median (sixteenthSwing) : median (eighthSwing);
    return feel;
}

GrooveFeel grooveFeel (const Rhythm& rhythm)
{
    return detail::grooveFeelOf (detail::loopStrokes (rhythm));
}

} // namespace tq
