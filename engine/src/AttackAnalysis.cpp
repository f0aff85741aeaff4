#include "AttackAnalysis.h"

#include <algorithm>
#include <cmath>

namespace tq::detail
{

std::vector<Attack> findAttacks (const Envelopes& envelopes, double peak, int hop, double sampleRate)
{
    const auto& level = envelopes.level;
    std::vector<Attack> attacks;

    for (size_t i = 0; i < level.size(); ++i)
    {
        // The level the ear has just settled on: the mean of up to eight blocks (40 ms) before.
        const size_t first = i >= 8 ? i - 8 : 0;
        double recent = 0.0;
        for (size_t j = first; j < i; ++j)
            recent += level[j];
        const double mean = recent / (double) std::max<size_t> (1, i - first);

        const double here = level[i];
        const bool audible = here > 0.025 * peak;
        const bool rises = here - mean > std::max (0.015 * peak, 0.55 * mean);
        if (! audible || ! rises)
            continue;

        const double time = (double) hop * (double) i / sampleRate;
        const auto strength = (float) (here / peak);
        const auto low = (float) std::clamp (envelopes.low[i] / std::max (here, 0.00001), 0.0, 1.0);

        // One stroke rises over several blocks: they stay one attack, counted
        // from its first block, that takes the loudest block's strength.
        if (attacks.empty() || time - attacks.back().time > 0.065)
        {
            attacks.push_back ({ time, strength, low });
        }
        else if (strength > attacks.back().strength)
        {
            attacks.back().strength = strength;
            attacks.back().low = std::max (attacks.back().low, low);
        }
    }
    return attacks;
}

std::vector<double> tempoScores (const std::vector<Attack>& attacks)
{
    std::vector<double> scores;
    if (attacks.size() < 2)
        return scores;

    // The typical gap between strokes, read as a beat and folded into the
    // tempo range; it only nudges the grid fit below.
    std::vector<double> gaps;
    gaps.reserve (attacks.size() - 1);
    for (size_t i = 1; i < attacks.size(); ++i)
        gaps.push_back (attacks[i].time - attacks[i - 1].time);
    std::sort (gaps.begin(), gaps.end());
    double guess = 60.0 / gaps[gaps.size() / 2];
    while (guess < 70.0)
        guess *= 2.0;
    while (guess > 180.0)
        guess /= 2.0;

    const double share = 1.0 / (double) attacks.size();
    scores.reserve (numTempos);
    for (int tempo = slowestTempo; tempo < slowestTempo + numTempos; ++tempo)
    {
        // How close each attack lies to the sixteenth grid of this tempo.
        double fit = 0.0;
        for (const auto& attack : attacks)
        {
            const double sixteenths = attack.time * tempo / 60.0 * 4.0;
            const double off = sixteenths - std::round (sixteenths);
            fit += std::exp (-32.0 * off * off);
        }
        const double octaves = std::log2 (tempo / guess);
        scores.push_back (share * fit + 0.04 * std::exp (-8.0 * octaves * octaves));
    }
    return scores;
}

double bestTempo (const std::vector<double>& scores)
{
    // The first of equal scores: the slower tempo stays.
    const auto best = std::max_element (scores.begin(), scores.end());
    return best == scores.end() ? 0.0 : slowestTempo + (double) (best - scores.begin());
}

double estimateTempo (const std::vector<Attack>& attacks)
{
    return bestTempo (tempoScores (attacks));
}

double loopBeats (double seconds, double bpm)
{
    const double available = std::min (seconds * bpm / 60.0, ideaBeats);
    double beats = available < 4.0 ? available : std::floor (available / 4.0 + 0.0001) * 4.0;

    if (beats < ideaBeats)
    {
        const double bars = 4.0 * std::round (beats / 4.0);
        if (bars >= 4.0 && std::abs (bars - beats) < 0.15)
            beats = bars;
    }
    return beats;
}

} // namespace tq::detail
