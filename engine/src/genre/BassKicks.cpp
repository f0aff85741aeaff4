// The kicks a genre idea's 808 starts on.

#include "Genres.h"

#include <algorithm>

namespace tq
{
namespace
{

constexpr float kickLow = 0.5f;            // share of kick-like energy at least
constexpr float kickFloor = 0.25f;         // strength at least
constexpr float kickShareOfLoudest = 0.5f; // and at least this share of the loudest low hit
constexpr double kickGap = 0.24;           // beats between two kicks at least

} // namespace

std::vector<Accent> bassKicks (const std::vector<Accent>& hits)
{
    std::vector<Accent> inIdea;
    for (const auto& hit : hits)
        if (hit.beat >= 0.0 && hit.beat < ideaBeats)
            inIdea.push_back (hit);
    std::stable_sort (inIdea.begin(), inIdea.end(), [] (const Accent& a, const Accent& b) { return a.beat < b.beat; });

    // Under a ringing 808 kick every stroke of an audio loop weighs low, the
    // hats and the clap among them, but they are far softer than the kicks:
    // an absolute floor alone put the 808 on the clap.
    float loudestLow = 0.0f;
    for (const auto& a : inIdea)
        if (a.low >= kickLow)
            loudestLow = std::max (loudestLow, a.strength);

    std::vector<Accent> kicks;
    for (const auto& a : inIdea)
    {
        if (a.low < kickLow || a.strength < kickFloor || a.strength < kickShareOfLoudest * loudestLow)
            continue;
        // Two closer than an 808 needs to speak are one kick, the louder.
        if (! kicks.empty() && a.beat - kicks.back().beat < kickGap)
        {
            if (a.strength > kicks.back().strength)
                kicks.back() = a;
            continue;
        }
        kicks.push_back (a);
    }
    return kicks;
}

} // namespace tq
