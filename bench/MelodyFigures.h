#pragma once

// The figures a four-bar melody is judged by, the same for a composed motif
// and a real sung line: its steps and leaps, repeated notes, short gaps,
// triplets, and whether its second half copies the first's rhythm. For the
// genre figures (GenreFigures.cpp).

#include "Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace tqfigures
{

constexpr double sixteenth = 0.25;
constexpr double phraseBeats = 16.0;

// Interval histogram bins: 0...11 semitones and 12 or more.
constexpr int intervalBins = 13;
// Gap histogram bins (onset to next onset): up to a sixteenth, an eighth, a
// beat, two beats, longer.
constexpr std::array<double, 4> gapEdges { 0.25, 0.5, 1.0, 2.0 };
constexpr int gapBins = (int) gapEdges.size() + 1;

struct MelodyCounts
{
    int phrases = 0, onsets = 0, intervals = 0;
    double intervalSum = 0.0;
    int leaps = 0, repeats = 0, shortGaps = 0, triplets = 0, copiedHalves = 0;
    int downbeats = 0, downbeatChordTones = 0; // onsets on beats 1 and 3, and those on a chord tone
    std::array<int, intervalBins> intervalHistogram {};
    std::array<int, gapBins> gapHistogram {};

    void add (const MelodyCounts& o)
    {
        phrases += o.phrases, onsets += o.onsets, intervals += o.intervals, intervalSum += o.intervalSum;
        leaps += o.leaps, repeats += o.repeats, shortGaps += o.shortGaps, triplets += o.triplets;
        copiedHalves += o.copiedHalves, downbeats += o.downbeats, downbeatChordTones += o.downbeatChordTones;
        for (int i = 0; i < intervalBins; ++i)
            intervalHistogram[(size_t) i] += o.intervalHistogram[(size_t) i];
        for (int i = 0; i < gapBins; ++i)
            gapHistogram[(size_t) i] += o.gapHistogram[(size_t) i];
    }
};

inline bool onTriplet (double beat)
{
    const double phase = beat - std::floor (beat);
    for (double p : { 1.0 / 6.0, 1.0 / 3.0, 2.0 / 3.0, 5.0 / 6.0 })
        if (std::abs (phase - p) <= 0.03)
            return true;
    return false;
}

// One melody line: the top note of each onset, in time order.
inline std::vector<tq::Note> melodyLine (std::vector<tq::Note> notes)
{
    std::sort (notes.begin(), notes.end(),
               [] (const auto& a, const auto& b) { return std::make_tuple (a.beat, -a.pitch) < std::make_tuple (b.beat, -b.pitch); });
    std::vector<tq::Note> line;
    for (const auto& n : notes)
        if (line.empty() || n.beat - line.back().beat > 1.0 / 96.0)
            line.push_back (n);
    return line;
}

// The figures of one four-bar phrase (beats 0...16). `chordAt` gives the
// pitch classes sounding at a beat, or nothing when the chords are unknown.
template <typename ChordAt>
MelodyCounts phraseCounts (const std::vector<tq::Note>& notes, ChordAt chordAt)
{
    MelodyCounts c;
    const auto line = melodyLine (notes);
    if (line.size() < 2)
        return c;
    c.phrases = 1;
    c.onsets = (int) line.size();
    std::set<long> firstHalf, secondHalf;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const auto& n = line[i];
        c.triplets += onTriplet (n.beat) ? 1 : 0;
        const long tick = std::lround (n.beat * 96.0);
        (n.beat < 8.0 ? firstHalf : secondHalf).insert (n.beat < 8.0 ? tick : tick - 8 * 96);
        const double inBar = n.beat - 4.0 * std::floor (n.beat / 4.0);
        if (std::abs (inBar) <= 0.0625 || std::abs (inBar - 2.0) <= 0.0625 || std::abs (inBar - 4.0) <= 0.0625)
        {
            const std::vector<int> chord = chordAt (n.beat);
            if (! chord.empty())
            {
                ++c.downbeats;
                c.downbeatChordTones += std::find (chord.begin(), chord.end(), ((n.pitch % 12) + 12) % 12) != chord.end() ? 1 : 0;
            }
        }
        if (i + 1 == line.size())
            continue;
        const int interval = std::abs (line[i + 1].pitch - n.pitch);
        ++c.intervals;
        c.intervalSum += interval;
        c.leaps += interval >= 7 ? 1 : 0;
        c.repeats += interval == 0 ? 1 : 0;
        c.intervalHistogram[(size_t) std::min (interval, intervalBins - 1)] += 1;
        const double gap = line[i + 1].beat - n.beat;
        c.shortGaps += gap <= sixteenth + 1e-6 ? 1 : 0;
        int bin = 0;
        while (bin < (int) gapEdges.size() && gap > gapEdges[(size_t) bin] + 1e-6)
            ++bin;
        c.gapHistogram[(size_t) bin] += 1;
    }
    c.copiedHalves = (! firstHalf.empty() && firstHalf == secondHalf) ? 1 : 0;
    return c;
}

template <size_t N>
double histogramIntersection (const std::array<int, N>& a, const std::array<int, N>& b)
{
    double totalA = 0.0, totalB = 0.0, shared = 0.0;
    for (size_t i = 0; i < N; ++i)
        totalA += a[i], totalB += b[i];
    if (totalA <= 0.0 || totalB <= 0.0)
        return 0.0;
    for (size_t i = 0; i < N; ++i)
        shared += std::min (a[i] / totalA, b[i] / totalB);
    return shared;
}

} // namespace tqfigures
