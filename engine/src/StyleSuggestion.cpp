/*
 * Picks a style number from two shares of the onsets, testing off-beat hits before close gaps.
 */
#include "Engine.h"

#include <cmath>

namespace tq
{

int suggestStyle (const Rhythm& rhythm)
{
    const auto& onsets = rhythm.onsets;
    if (onsets.empty())
        return 4;

    int offBeat = 0;
    int close = 0;
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        if (std::abs (onsets[i] - std::round (onsets[i])) > 0.18)
            ++offBeat;
        // Relies on ascending onsets: a backward step is negative and would count as close.
        if (i > 0 && onsets[i] - onsets[i - 1] < 0.3)
            ++close;
    }

    const double n = (double) onsets.size();
    if (offBeat / n > 0.4)
        return 1; // syncopated: the night-time urban feel
    // Four tight hits have three gaps, so 3 / 4 passes.
    if (close / n > 0.6)
        return 3; // dense rolls: atmospheric trap
    return 4;
}

} // namespace tq
