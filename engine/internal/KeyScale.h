#pragma once

// Scales and scale-degree arithmetic shared by the composer, the arranger and
// the key change. Internal to the engine (and its tests).

#include <array>

namespace tq
{
namespace detail
{

using Scale = std::array<int, 7>;

inline constexpr Scale minorScale { 0, 2, 3, 5, 7, 8, 10 }; // natural minor
inline constexpr Scale majorScale { 0, 2, 4, 5, 7, 9, 11 };

inline const Scale& scaleOf (bool minor) noexcept
{
    return minor ? minorScale : majorScale;
}

// Pitch of scale degree `degree` (any integer) above `base`, clamped to MIDI range.
// Degrees 7...13 are the next octave, negative degrees reach below the base.
int degreePitch (const Scale& scale, int base, int degree);

// The degrees of one key counted from its note two octaves below middle C's
// octave (root + 24), as used to move notes by scale steps. Only degrees
// -14...69 are searched for a pitch, which covers the whole MIDI range.
class KeyDegrees
{
public:
    KeyDegrees (int root, bool minor) noexcept;
    // The degrees of a scale of the key's other than its own (a bar's scale).
    KeyDegrees (int root, const Scale& scaleOfKey) noexcept;

    // The searched degree whose pitch is nearest; on a tie the lower degree, so
    // a pitch between two scale notes falls to the lower one.
    int nearest (int pitch) const noexcept;

    // The pitch of any degree, clamped to 0...127.
    int pitchOf (int degree) const noexcept;

    // Snaps a pitch to its nearest degree and moves it `steps` degrees up.
    int step (int pitch, int steps) const noexcept { return pitchOf (nearest (pitch) + steps); }

    static constexpr int lowest = -14;
    static constexpr int highest = 69;

private:
    int base;
    Scale scale;
    std::array<int, highest - lowest + 1> pitches {};
};

} // namespace detail

// Moves a pitch up by `steps` degrees of the key's scale, after snapping it to
// the nearest scale note.
int transposeDegree (int pitch, int steps, int root, bool minor);

} // namespace tq
