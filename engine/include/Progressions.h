#pragma once

// Chords and progressions: the named ones, the chords the composer plays for
// a choice, the notes and scale of a chord in a key, numerals and names
// written and read, and the chords a song's notes play.

#include "Model.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace tq
{

// The progressions beat makers reach for in the plug-in's styles, in the
// mode they belong to; the first of the minor list is the composer's own
// default. Degrees alone are the key's own chords, so those progressions
// follow every key and mode change.
const std::vector<Chords>& namedProgressions (bool minor);

// Chords chosen by the user: named when they are one of the named
// progressions of either mode, else the user's own.
Progression chosenProgression (const Chords& chords);

// The chords the composer plays for a progression in a resolved style (1...4)
// and intent: the chosen ones (each made valid), or for automatic its table's.
Chords progressionChords (const Progression& progression, int style, int intent);

// A chord made valid: degree, accidental, quality and colour in range, and
// the key's own chord only as a plain degree (a colour or an accidental on
// it gives it the quality the key gives that degree, major off the key).
Chord validChord (Chord chord, bool minor);

// The chord written in the key's own terms: a chord that is the key's own
// triad on its degree, in the composer's shape, becomes that plain degree.
Chord inKeyTerms (const Chord& chord, bool minor);
Chords inKeyTerms (const Chords& chords, bool minor);

// The quality a chord sounds with in the mode: the key's own quality
// resolved to major, minor or diminished.
ChordQuality soundingQuality (const Chord& chord, bool minor);

// The pitch classes 0...11 the chord layer plays for a chord in a key, root
// first, then third (or suspended tone), fifth and any colour tone.
std::vector<int> chordPitchClasses (int root, bool minor, const Chord& chord);

// The bar's scale over a chord: the key's seven notes, each note that a
// chord tone alters replaced by that tone (G# for G over E major in A minor),
// as pitch classes 0...11 from the key's degree 1 upwards.
std::array<int, 7> barScale (int root, bool minor, const Chord& chord);

// A degree as a Roman numeral of the mode: upper case for a major chord,
// lower case for a minor one, "o" after a diminished one ("VI", "iv", "iio").
juce::String romanNumeral (int degree, bool minor);

// A chord as a numeral of the mode: the key's own chords as romanNumeral,
// others with their accidental, case, quality and colour ("V", "bVII",
// "iv", "II7", "Imaj7", "Isus4", "IVadd9", "ii7b5", "Vtriada").
juce::String chordNumeral (const Chord& chord, bool minor);

// "i-VI-III-VII": the four numerals joined by "-".
juce::String progressionName (const Chords& chords, bool minor);

// The name of the diatonic chord on a degree of the key: "Am", "F", "Bdim",
// spelled with flats in the keys that are written with flats ("Ab", not "G#").
juce::String chordName (int root, bool minor, int degree);

// The name of any chord in a key: "E", "Bb", "Fm", "E7", "Bbadd9", "Csus4";
// the key's own chords as above, a root off the key spelled by its numeral
// (bVII of C is Bb, #iv of C is F#).
juce::String chordName (int root, bool minor, const Chord& chord);

// Reads four chords joined by "-": degrees 1...7 (the key's own chords) or
// Roman numerals, whose case gives the quality (upper major, lower minor)
// with an optional b or # before them and marks after them: "o" diminished,
// "+" augmented, "sus2", "sus4", and a colour ("6", "7", "maj7", "add9",
// "7b5", "triada"). "V/V" is the dominant of a degree. Nothing when the text
// is not four such chords.
std::optional<Chords> parseChords (const juce::String& text, bool minor = true);

// The same, also reading chord names in the given key ("Am-Dm-E-Am").
std::optional<Chords> parseChordsInKey (const juce::String& text, int root, bool minor);

// The chord that sounds in each of `bars` bars from beat `from`, as a degree of
// the song's key, read from the chord and bass notes that start in the bar;
// -1 for a bar where neither starts.
std::vector<int> chordsHeard (const Song& song, double from, int bars);

// The chord each of `bars` bars from beat `from` plays, in the song's key,
// read from all the chord notes that start in the bar together with the bass
// that carries it: its root written on a step of the key, its quality and
// the colour that sounds (a triad, a sixth, a seventh, an added ninth; a
// ninth chord as its seventh chord). A rootless chord over its root in the
// bass is that root's chord (Ab C Eb over F is Fm7); the plainest reading
// where notes fit several; nothing for a bar without chord notes.
std::vector<std::optional<Chord>> chordsPlayed (const Song& song, double from, int bars);

// The names of those chords as the key spells them, as the roll and the MIDI
// markers write them: "Fm7", "G7", "Bbmaj7", "Cm9", "Cadd9", "Bdim"; an
// empty text for a bar without chord notes.
std::vector<juce::String> chordNamesPlayed (const Song& song, double from, int bars);

// The sum of the semitones each voice moves from one voicing to the next
// (both as MIDI notes; voices matched lowest to lowest, a voice more or less
// matched to its nearest note).
int voiceMovement (std::vector<int> from, std::vector<int> to);

} // namespace tq
