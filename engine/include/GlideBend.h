#pragma once

// The 808's glides written as pitch bend, for instruments without legato
// glide. A glide is two bass notes that overlap: the later starts before the
// earlier ends, at another pitch. Written as bend, the earlier note is held
// to the later's end and a ramp of bend messages over the overlap moves it to
// the later pitch; the bend goes back to the centre when the held note ends.

#include "Model.h"

#include <array>
#include <utility>
#include <vector>

namespace tq
{

// The bend range the ramps are written for: the receiving channel is told
// with RPN 0 (pitch bend sensitivity), in semitones. A glide wider than this
// stays two notes.
inline constexpr int glideBendRange = 12;
// Bend messages in one glide's ramp.
inline constexpr int glideBendSteps = 8;
inline constexpr int bendCentre = 8192;

// The channel the bass layer plays on, and its bends go out on (layer k
// plays on channel k + 1).
inline constexpr int bassChannel = bassLayer + 1;

// The controller changes, as (controller, value), that tell a channel the
// glides' bend range: RPN 0 (pitch bend sensitivity) set to glideBendRange
// semitones, then the RPN closed so no later data entry changes it.
inline constexpr std::array<std::pair<int, int>, 6> bendRangeControllers {
    { { 101, 0 }, { 100, 0 }, { 6, glideBendRange }, { 38, 0 }, { 101, 127 }, { 100, 127 } }
};

struct PitchBend
{
    double beat = 0.0;
    int value = bendCentre; // 0...16383
};

struct BentGlides
{
    Song song;                    // every glide's later note folded into the held one
    std::vector<PitchBend> bends; // on the bass layer's channel, in time order
};

// Whether `later` glides out of `earlier`: both on the bass layer, the later
// starting after the earlier and before it ends, on another pitch.
bool glidesInto (const Note& earlier, const Note& later) noexcept;

// The song with the bass layer's glides written as bends. A song without
// glides comes back as it was, with no bends.
BentGlides bendGlides (const Song& song);

} // namespace tq
