/*
 * Turns scale degrees into pitches and finds the degree nearest a pitch. A KeyDegrees fills its
 * table of pitches once, on construction, through degreePitch; nearest searches that table and
 * pitchOf reads it.
 */
#include "KeyScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tq
{
namespace detail
{

int degreePitch (const Scale& scale, int base, int degree)
{
    // Rounding down, not toward zero, keeps step within 0 to 6 for negative degrees: -1 gives
    // octave -1 and step 6, the seventh tone below the base.
    const int octave = (int) std::floor (degree / 7.0);
    const int step = degree - 7 * octave;
    return std::clamp (base + 12 * octave + scale[(size_t) step], 0, 127);
}

KeyDegrees::KeyDegrees (int root, bool minor) noexcept : KeyDegrees (root, scaleOf (minor)) {}

KeyDegrees::KeyDegrees (int root, const Scale& scaleOfKey) noexcept : base (root + 24), scale (scaleOfKey)
{
    for (int i = lowest; i <= highest; ++i)
        pitches[(size_t) (i - lowest)] = degreePitch (scale, base, i);
}

int KeyDegrees::nearest (int pitch) const noexcept
{
    // Pitches rise with the degree, so the first strictly closer one wins and
    // equal distances keep the lower degree.
    int best = lowest;
    int bestDistance = std::abs (pitches[0] - pitch);
    for (int i = lowest + 1; i <= highest; ++i)
    {
        const int distance = std::abs (pitches[(size_t) (i - lowest)] - pitch);
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int KeyDegrees::pitchOf (int degree) const noexcept
{
    // Degrees outside the table are worked out afresh by the same formula, so both paths agree.
    if (degree >= lowest && degree <= highest)
        return pitches[(size_t) (degree - lowest)];
    return degreePitch (scale, base, degree);
}

} // namespace detail

int transposeDegree (int pitch, int steps, int root, bool minor)
{
    return detail::KeyDegrees (root, minor).step (pitch, steps);
}

} // namespace tq
