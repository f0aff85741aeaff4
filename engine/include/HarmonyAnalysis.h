#pragma once

// The key and the chords of the producer's sample or of the notes played
// into the instrument, and how they read in a key.

#include "Model.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tq
{

// A key found in a sample: its note 0...11, its mode, and how sure the
// analysis is of it (0...1, the keys' shares of the evidence summing to 1).
struct KeyEstimate
{
    int root = 0;
    bool minor = false;
    double confidence = 0.0;
};

// The chord heard in one bar of a sample: where the bar starts, the chord's
// root 0...11, its quality and colour, and its degree 0...6 in the found key,
// or -1 when the chord's root is not a note of the key.
struct BarChord
{
    int bar = 0;
    double start = 0.0; // seconds from the start of the file
    int root = 0;
    bool minor = false; // a minor or diminished third
    int degree = -1;
    ChordQuality quality = ChordQuality::major; // major, minor, diminished or augmented; agrees with `minor`
    ChordColour colour = ChordColour::triad;    // triad, or a seventh (minor or major) clearly heard
};

// The quality a bar's chord was heard with, for chords that give only the
// minor flag (a major quality with `minor` set reads as minor).
inline ChordQuality heardQuality (const BarChord& chord) noexcept
{
    if (chord.minor && (chord.quality == ChordQuality::major || chord.quality == ChordQuality::key))
        return ChordQuality::minor;
    return chord.quality == ChordQuality::key ? ChordQuality::major : chord.quality;
}

// What the harmony analysis of a sample found: the key, the next likeliest
// keys (likeliest first), and the chords bar by bar when the tempo is known
// or found (none otherwise).
struct Harmony
{
    KeyEstimate key;
    std::vector<KeyEstimate> alternatives;
    std::vector<BarChord> chords;
    double bpm = 0.0; // the tempo the bars were counted at; 0 when none was found
};

// A note heard or played, in seconds.
struct TimedNote
{
    double start = 0.0;
    double duration = 0.0;
    int pitch = 60;
    int velocity = 100;
};

// Finds the key and the chords of a melodic sample or riff: a Standard MIDI
// File (every channel but the drums' channel 10) or audio in any format the
// drum import reads, up to ten minutes long (a whole song). A bpm above 0 is the
// sample's tempo; otherwise a MIDI file's own tempo, or the tempo detector's
// for audio. Throws std::runtime_error with the message for the user when the
// file cannot be read or holds no pitched notes.
Harmony analyseHarmony (const juce::File& file, double bpm);

// The same analysis of notes (played into the plug-in, for instance), with
// bars counted from 0 s at the given tempo (none when it is 0). Empty when
// there are no notes: the confidence is then 0.
Harmony analyseNotes (const std::vector<TimedNote>& notes, double bpm);

// Whether a file is a Standard MIDI File of a melodic part: pitched notes,
// and none on the drums' channel 10. False for anything it cannot read.
bool isMelodicMidi (const juce::File& file) noexcept;

// A sample's first four bars of chords in a key, for a progression of the
// user's own: the key's own chords as degrees, the others with their roots
// and qualities as they sound (E major in A minor is V). None unless it has
// four bars in a row with a chord each, and, unless the key is the
// sample's own, every root a note of the key.
std::optional<Chords> chordsInKey (const Harmony& heard, int root, bool minor);

// One chord heard in a sample as a chord of a key.
Chord heardChord (int root, bool minor, const BarChord& chord);

// A key in the user's words: "La menor", "Do# mayor".
juce::String keyName (int root, bool minor);

// A chord heard in a sample, named as its key spells it: "Am", "Bb", "Bdim"
// (a minor chord on the key's diminished degree); a root from outside the
// key is spelled as the key's signature spells its notes.
juce::String heardChordName (const KeyEstimate& key, const BarChord& chord);

} // namespace tq
