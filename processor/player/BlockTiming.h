#pragma once

#include <cmath>

namespace tq::timing
{

// Every event belongs to the block holding its nearest sample: one that lies
// less than half a sample behind the block start is due at its first sample.
// Consecutive blocks thus share every event out exactly once, whatever their
// size. Returns the offset, or -1 when the event is not in this block.
inline int offsetInBlock (double samplesAhead, int numSamples) noexcept
{
    if (! (samplesAhead >= -0.5 && samplesAhead < numSamples - 0.5))
        return -1;
    return (int) std::floor (samplesAhead + 0.5);
}

} // namespace tq::timing
