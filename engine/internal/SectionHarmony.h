#pragma once

// The harmony a section's notes must keep: each bar's chord tones and its
// scale over the section's chords, and the moves that bring a note onto them.
// Internal to the engine.

#include "Engine.h"

#include <array>
#include <vector>

namespace tq::detail
{

struct BarHarmony
{
    std::vector<int> chordTones; // pitch classes 0...11
    std::array<int, 7> scale {}; // pitch classes 0...11: the bar's scale
};

using SectionHarmony = std::array<BarHarmony, 4>;

SectionHarmony harmonyOf (int root, bool minor, const Chords& chords);

// The harmony of the bar a beat falls in: the four chords repeat every four bars.
const BarHarmony& barAt (const SectionHarmony& harmony, double beat);

// Beats 1 and 3 of a bar, where a line is heard against its chord: an
// onset in the first sixteenth of either.
bool onStrongBeat (double beat);

// The nearest pitch whose pitch class is one of `classes` (on a tie the lower).
int nearestOf (int pitch, const std::vector<int>& classes);
int nearestOf (int pitch, const std::array<int, 7>& classes);

// Every note onto its bar's scale, and the motif's notes on beats 1 and 3
// onto the tones of their bar's chord that the chord layer sounds.
void fitToHarmony (std::vector<Note>& notes, const SectionHarmony& harmony);

} // namespace tq::detail
