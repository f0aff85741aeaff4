#pragma once

// Figures of one idea's layers, measured on its notes as a producer reads
// them: the motif's intervals and gaps, the 808's lengths and slides, which
// notes sit outside their bar's scale.

#include "Engine.h"
#include "support/MusicFixtures.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace tqtest
{

struct MotifFigures
{
    int notes = 0;
    double meanInterval = 0.0;
    double leapShare = 0.0; // a fifth or more
    double repeatShare = 0.0;
    double shortGapShare = 0.0; // onsets a sixteenth or less apart
    double tripletShare = 0.0;  // onsets on a triplet position
};

inline bool onTriplet (double beat)
{
    const double f = beat - std::floor (beat);
    return std::abs (f - 1.0 / 3.0) < 0.03 || std::abs (f - 2.0 / 3.0) < 0.03;
}

inline MotifFigures motifFigures (const tq::Song& song)
{
    const auto motif = layerNotes (song, tq::motifLayer);
    MotifFigures f;
    f.notes = (int) motif.size();
    int intervals = 0, leaps = 0, repeats = 0, shortGaps = 0, triplets = 0;
    double sum = 0.0;
    for (size_t i = 0; i < motif.size(); ++i)
    {
        if (onTriplet (motif[i].beat))
            ++triplets;
        if (i == 0)
            continue;
        const int step = std::abs (motif[i].pitch - motif[i - 1].pitch);
        ++intervals;
        sum += step;
        leaps += step >= 7 ? 1 : 0;
        repeats += step == 0 ? 1 : 0;
        shortGaps += motif[i].beat - motif[i - 1].beat <= 0.26 ? 1 : 0;
    }
    const double n = std::max (intervals, 1);
    f.meanInterval = sum / n;
    f.leapShare = leaps / n;
    f.repeatShare = repeats / n;
    f.shortGapShare = shortGaps / n;
    f.tripletShare = triplets / (double) std::max (f.notes, 1);
    return f;
}

// Notes of a layer whose pitch is not in the scale of the bar it starts in.
inline int notesOutsideBarScales (const tq::Song& song, const tq::Chords& chords, int layer)
{
    int outside = 0;
    for (const auto& n : song.notes)
    {
        if (n.layer != layer)
            continue;
        const auto bar = (size_t) std::clamp ((int) (n.beat / 4.0), 0, 3);
        const auto scale = tq::barScale (song.root, song.minor, chords[bar]);
        if (std::find (scale.begin(), scale.end(), ((n.pitch % 12) + 12) % 12) == scale.end())
            ++outside;
    }
    return outside;
}

// Notes two ideas share: the same layer, onset and pitch.
inline int sharedNotes (const tq::Song& a, const tq::Song& b)
{
    std::set<std::tuple<int, long, int>> inA;
    for (const auto& n : a.notes)
        inA.insert ({ n.layer, std::lround (n.beat * 1000.0), n.pitch });
    int shared = 0;
    for (const auto& n : b.notes)
        shared += (int) inA.count ({ n.layer, std::lround (n.beat * 1000.0), n.pitch });
    return shared;
}

inline bool sameLayer (const tq::Song& a, const tq::Song& b, int layer)
{
    const auto x = layerNotes (a, layer), y = layerNotes (b, layer);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i].beat - y[i].beat) > 1e-6 || x[i].pitch != y[i].pitch)
            return false;
    return true;
}

} // namespace tqtest
