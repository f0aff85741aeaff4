#pragma once

// How a chord sits on the key: the bar's scale it makes and the scale steps
// of its voiced tones, for the composer's layers and the chord names.
// Internal to the engine.

#include "Engine.h"
#include "KeyScale.h"

#include <array>

namespace tq::detail
{

struct ChordShape
{
    Scale scale {};              // the bar's scale, semitones above the key note (the root's step may move off 0...11)
    int degree = 0;              // the step of that scale the root is on
    std::array<int, 4> steps {}; // scale steps above the root of the voiced tones, lowest first: 0, 2, 4, 6 in the composer's shape
    int voices = 4;              // how many of the steps are voiced
    int thirdStep = 2;           // the tone a melody sings as the chord's colour: the third, or a suspended chord's second or fourth
    bool colourChosen = false;   // a colour the producer chose (a sixth, a seventh, an added ninth), not the style's: it must sound
};

// The shape of a chord (made valid first) in a mode. The key's own chords in
// the composer's shape keep the key's scale and the steps 0, 2, 4, 6.
ChordShape chordShape (bool minor, const Chord& chord);

// The semitones above the key note of the root a chord is written on.
int rootOffset (bool minor, const Chord& chord);

// The step of the key a root `offset` semitones above the key note is written
// on, and its accidental: a note of the key on its own step; off the key, in
// major the flats (bII, bIII, bVI, bVII) but for #iv, in minor the raised
// steps (#iii, #iv, #vi, #vii) but for bII.
struct WrittenRoot
{
    int degree = 0;
    int accidental = 0;
};
WrittenRoot writtenRoot (bool minor, int offset);

// A root pitch class as the key writes it: a note of the key as the key's
// signature spells it, another by its numeral ("Bb" for bVII in C major,
// "F#" for #iv, "Eb" in C minor).
juce::String rootName (int keyRoot, bool minor, int pitchClass);

// What a chord name writes after its root for a quality (not `key`) and a
// colour (not `style`): "", "m", "7", "m7", "maj7", "m7b5", "add9".
juce::String chordSuffix (ChordQuality quality, ChordColour colour);

} // namespace tq::detail
