#pragma once

// Internal to the engine (and its tests): where an audio drum loop's first
// bar starts. A loop exported with a little silence before its first stroke
// is heard from that stroke: its hits, its kept audio and so every layer's bar
// lines start there.

#include "AttackAnalysis.h"

namespace tq::detail
{

// Below this the first stroke counts as starting the file: a loop cut at its
// first stroke keeps today's reading to the sample.
inline constexpr double shortestLeadIn = 0.005;

// Seconds from the file's start to its loop's first bar at `bpm`: the silence
// before the first stroke (found to the sample near the first attack), or 0
// when there is none, or when the loop rather starts on a rest: counted from the
// file's start its attacks sit on the grid as well and its length comes nearer
// to whole bars.
double loopStart (juce::AudioFormatReader& reader, int frames, const std::vector<Attack>& attacks, int hop, double bpm);

} // namespace tq::detail
