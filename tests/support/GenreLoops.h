#pragma once

// Drum loops of the genres as a producer programs them, as the hits an
// import gives: trap on sixteenth hats, drill on triplet hats, dembow, a
// swung boom bap. Four bars each; kicks have the low end's energy.

#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tqtest
{

struct DrumBar
{
    std::vector<double> kicks, snares;
    double hatStep = 0.25;
    double swing = 0.0; // the off-beat sixteenths late by this much
};

inline tq::Rhythm loopOf (const DrumBar& bar, double bpm)
{
    tq::Rhythm rhythm;
    rhythm.sourceBpm = bpm;
    rhythm.imported = true;
    const auto swung = [&bar] (double t)
    {
        const double f = t - std::floor (t);
        return std::abs (f - 0.25) < 1e-6 || std::abs (f - 0.75) < 1e-6 ? t + bar.swing : t;
    };
    for (int b = 0; b < 4; ++b)
    {
        for (int step = 0; step * bar.hatStep < 3.99; ++step)
            rhythm.hits.push_back ({ 4.0 * b + swung (step * bar.hatStep), 0.35f, 0.05f });
        for (double k : bar.kicks)
            rhythm.hits.push_back ({ 4.0 * b + swung (k), k < 0.01 ? 1.0f : 0.7f, 0.9f });
        for (double s : bar.snares)
            rhythm.hits.push_back ({ 4.0 * b + swung (s), 0.9f, 0.15f });
    }
    std::sort (rhythm.hits.begin(), rhythm.hits.end(), [] (const tq::Accent& a, const tq::Accent& b) { return a.beat < b.beat; });
    for (const auto& h : rhythm.hits)
        rhythm.onsets.push_back (h.beat);
    return rhythm;
}

inline tq::Rhythm trapLoop()
{
    return loopOf ({ { 0.0, 0.75, 2.5, 3.25 }, { 2.0 }, 0.25 }, 140.0);
}

inline tq::Rhythm drillLoop()
{
    return loopOf ({ { 0.0, 1.0 + 2.0 / 3.0, 2.0 + 2.0 / 3.0 }, { 2.0, 3.5 }, 1.0 / 3.0 }, 142.0);
}

inline tq::Rhythm dembowLoop()
{
    return loopOf ({ { 0.0, 1.0, 2.0, 3.0 }, { 0.75, 1.5, 2.75, 3.5 }, 0.5 }, 95.0);
}

inline tq::Rhythm swungBoomBapLoop()
{
    return loopOf ({ { 0.0, 1.5, 2.75 }, { 1.0, 3.0 }, 0.25, 0.08 }, 90.0);
}

} // namespace tqtest
