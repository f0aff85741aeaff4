#pragma once

// A chord of one bar as a producer writes it: a root on any of the twelve
// steps above the key, a quality and a colour. The plain value types only;
// reading, naming and the notes they make live with the progression
// functions (Progressions.h).

#include <array>

namespace tq
{

// `key` is the key's own triad on the root's degree (major, minor or
// diminished as the mode gives it), which is how every chord was chosen
// before chords could leave the key; the others are what they say.
enum class ChordQuality : int
{
    key = 0,
    major = 1,
    minor = 2,
    diminished = 3,
    augmented = 4,
    sus2 = 5,
    sus4 = 6
};

// What the chord adds to its three tones. `style` is the composer's own
// four-voice shape: the seventh that the bar's scale gives the root (a
// minor seventh over a minor chord from outside the key, none over a
// suspended one). The others are fixed shapes: the triad alone, the sixth,
// a minor seventh above the root (7 on a major, sus or augmented chord, m7
// on a minor one, m7b5 on a diminished one), the major seventh, and the
// added ninth.
enum class ChordColour : int
{
    style = 0,
    triad = 1,
    sixth = 2,
    seventh = 3,
    majorSeventh = 4,
    add9 = 5
};

struct Chord
{
    int degree = 0;     // 0...6: the step of the key's scale the root is written on (the numeral)
    int accidental = 0; // -1 (b), 0 or +1 (#): the root moved off that step
    ChordQuality quality = ChordQuality::key;
    ChordColour colour = ChordColour::style;

    constexpr Chord() = default;
    // A bare degree is the key's own chord on it, as chords always were.
    constexpr Chord (int degreeOfKey) : degree (degreeOfKey) {} // NOLINT: implicit on purpose
    constexpr Chord (int degreeOfKey, int accidentalOfRoot, ChordQuality chordQuality, ChordColour chordColour = ChordColour::style) :
        degree (degreeOfKey), accidental (accidentalOfRoot), quality (chordQuality), colour (chordColour)
    {
    }

    // The key's own chord in the composer's shape: what a degree alone meant.
    constexpr bool isKeyChord() const noexcept { return accidental == 0 && quality == ChordQuality::key && colour == ChordColour::style; }

    constexpr bool operator== (const Chord& other) const noexcept
    {
        return degree == other.degree && accidental == other.accidental && quality == other.quality && colour == other.colour;
    }
    constexpr bool operator!= (const Chord& other) const noexcept { return ! (*this == other); }
};

// The chords of an idea's four bars, one per bar.
using Chords = std::array<Chord, 4>;

} // namespace tq
