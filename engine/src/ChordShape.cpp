// Chords on the key: which tones a root, quality and colour make, and the
// scale of the bar they sound in.

#include "ChordShape.h"

#include <algorithm>

namespace tq
{
namespace
{

using detail::Scale;

constexpr int degreesInScale = 7;

int wrapDegree (int degree)
{
    return ((degree % degreesInScale) + degreesInScale) % degreesInScale;
}

int wrapPitchClass (int pc)
{
    return ((pc % 12) + 12) % 12;
}

// Semitones between two steps of the key's scale, `steps` above `degree`.
int keyInterval (const Scale& scale, int degree, int steps)
{
    const int from = wrapDegree (degree);
    const int to = from + steps;
    return scale[(size_t) (to % degreesInScale)] + 12 * (to / degreesInScale) - scale[(size_t) from];
}

// One chord tone: how many scale steps above the root it is written, and
// how many semitones above the root it sounds.
struct Tone
{
    int steps = 0;
    int semitones = 0;
};

struct Tones
{
    std::array<Tone, 4> tone {};
    int count = 0;
    bool seventhFromScale = false; // the composer's shape: the fourth voice is whatever the bar's scale holds
};

Tones tonesOf (const Chord& chord, ChordQuality quality, const Scale& keyScale)
{
    Tones t;
    const auto add = [&t] (int steps, int semitones) { t.tone[(size_t) t.count++] = { steps, semitones }; };
    add (0, 0);
    switch (quality)
    {
    case ChordQuality::key:
        add (2, keyInterval (keyScale, chord.degree, 2));
        add (4, keyInterval (keyScale, chord.degree, 4));
        break;
    case ChordQuality::major:
        add (2, 4);
        add (4, 7);
        break;
    case ChordQuality::minor:
        add (2, 3);
        add (4, 7);
        break;
    case ChordQuality::diminished:
        add (2, 3);
        add (4, 6);
        break;
    case ChordQuality::augmented:
        add (2, 4);
        add (4, 8);
        break;
    case ChordQuality::sus2:
        add (1, 2);
        add (4, 7);
        break;
    case ChordQuality::sus4:
        add (3, 5);
        add (4, 7);
        break;
    }
    switch (chord.colour)
    {
    case ChordColour::style:
        // A suspended chord keeps its open sound: no seventh on it.
        t.seventhFromScale = quality != ChordQuality::sus2 && quality != ChordQuality::sus4;
        break;
    case ChordColour::triad:
        break;
    case ChordColour::sixth:
        add (5, 9);
        break;
    case ChordColour::seventh:
        add (6, 10);
        break;
    case ChordColour::majorSeventh:
        add (6, 11);
        break;
    case ChordColour::add9:
        add (8, 14);
        break;
    }
    return t;
}

} // namespace

Chord validChord (Chord chord, bool minor)
{
    chord.degree = wrapDegree (chord.degree);
    chord.accidental = std::clamp (chord.accidental, -1, 1);
    if ((int) chord.quality < (int) ChordQuality::key || (int) chord.quality > (int) ChordQuality::sus4)
        chord.quality = ChordQuality::key;
    if ((int) chord.colour < (int) ChordColour::style || (int) chord.colour > (int) ChordColour::add9)
        chord.colour = ChordColour::style;
    if (chord.quality == ChordQuality::key && ! chord.isKeyChord())
        chord.quality = soundingQuality (chord, minor);
    return chord;
}

ChordQuality soundingQuality (const Chord& chord, bool minor)
{
    if (chord.quality != ChordQuality::key)
        return chord.quality;
    if (chord.accidental != 0)
        return ChordQuality::major; // a root off the key has no quality of the key's: the borrowed chords are major
    const auto& scale = detail::scaleOf (minor);
    constexpr int minorThird = 3, diminishedFifth = 6;
    if (keyInterval (scale, chord.degree, 4) == diminishedFifth)
        return ChordQuality::diminished;
    return keyInterval (scale, chord.degree, 2) == minorThird ? ChordQuality::minor : ChordQuality::major;
}

Chord inKeyTerms (const Chord& chord, bool minor)
{
    const auto valid = validChord (chord, minor);
    const Chord plain (valid.degree);
    if (valid.accidental == 0 && valid.colour == ChordColour::style && valid.quality == soundingQuality (plain, minor))
        return plain;
    return valid;
}

Chords inKeyTerms (const Chords& chords, bool minor)
{
    Chords inKey {};
    for (size_t bar = 0; bar < chords.size(); ++bar)
        inKey[bar] = inKeyTerms (chords[bar], minor);
    return inKey;
}

namespace detail
{

int rootOffset (bool minor, const Chord& chord)
{
    return scaleOf (minor)[(size_t) wrapDegree (chord.degree)] + std::clamp (chord.accidental, -1, 1);
}

ChordShape chordShape (bool minor, const Chord& given)
{
    const auto chord = validChord (given, minor);
    const auto& keyScale = scaleOf (minor);
    ChordShape shape;
    shape.scale = keyScale;
    shape.degree = chord.degree;

    // Each chord tone takes the place of the scale note written on the same
    // step, in the octave nearest the key's note there.
    const int root = rootOffset (minor, chord);
    const auto tones = tonesOf (chord, chord.quality, keyScale);
    for (int k = 0; k < tones.count; ++k)
    {
        const auto& tone = tones.tone[(size_t) k];
        const int step = wrapDegree (chord.degree + tone.steps);
        const int natural = keyScale[(size_t) step];
        const int offset = wrapPitchClass (root + tone.semitones - natural + 6) - 6; // -6...5
        shape.scale[(size_t) step] = natural + offset;
        shape.steps[(size_t) k] = tone.steps;
        if (tone.steps == 1 || tone.steps == 3)
            shape.thirdStep = tone.steps;
    }
    shape.voices = tones.count;
    shape.colourChosen = chord.colour != ChordColour::style && chord.colour != ChordColour::triad;
    if (tones.seventhFromScale)
    {
        shape.steps[(size_t) shape.voices++] = 6;
        // Over a borrowed minor chord the scale's seventh can be a major one
        // (E over Fm in C major): the minor seventh it takes in its own mode.
        const int seventhStep = (chord.degree + 6) % degreesInScale;
        const bool lowThird = chord.quality == ChordQuality::minor || chord.quality == ChordQuality::diminished;
        if (lowThird && wrapPitchClass (shape.scale[(size_t) seventhStep] - root) == 11)
            shape.scale[(size_t) seventhStep] -= 1;
    }
    return shape;
}

} // namespace detail

std::vector<int> chordPitchClasses (int root, bool minor, const Chord& chord)
{
    const auto shape = detail::chordShape (minor, chord);
    std::vector<int> classes;
    for (int k = 0; k < shape.voices; ++k)
    {
        const int step = shape.degree + shape.steps[(size_t) k];
        const int pc = wrapPitchClass (root + shape.scale[(size_t) (step % degreesInScale)]);
        classes.push_back (pc);
    }
    return classes;
}

std::array<int, 7> barScale (int root, bool minor, const Chord& chord)
{
    const auto shape = detail::chordShape (minor, chord);
    std::array<int, 7> classes {};
    for (size_t step = 0; step < classes.size(); ++step)
        classes[step] = wrapPitchClass (root + shape.scale[step]);
    return classes;
}

} // namespace tq
