#pragma once

// How one genre's producers write its parts, as data: one row per genre
// (tempo feel, progressions, the eight ideas' chord and bass parts, the
// topline's cells and register, the groove the demonstration drums play).
// Internal to the engine's genre composer.

#include "Engine.h"

#include <array>
#include <vector>

namespace tq::genre
{

// The chord layer's patterns. Each is written per bar over the bar's voicing.
enum class ChordPattern : int
{
    pad,           // held through the bar
    pluck,         // short strikes on a syncopated rhythm of the grid
    arpUp,         // one tone per grid step, upwards
    arpDown,       // downwards
    arpUpDown,     // up and back
    stabs,         // the dembow's 3-3-2 slots in each half bar
    strum,         // a guitar strum, strings a few ms apart, down on the beat and up on the off-beat
    comp,          // rootless comping with the ninth, struck on the off-beats
    chop,          // one chord cut and re-struck in a sample-like rhythm
    broken,        // a guitar's broken chord: root, fifth, third, octave in eighths
    octaves,       // piano: a big low octave under the chord, struck twice
    tripletBroken, // broken chord in triplet eighths
    montuno        // piano off-beats: the chord between the beats
};

// The bass layer's patterns.
enum class BassPattern : int
{
    held808,  // on the kicks, held to the next kick or the bar's end
    tresillo, // 0, 0.75, 1.5 of each half bar, roots and fifths, short
    pickup,   // on beats 1 and 3 with a fifth as the pickup into each
    approach, // long notes on the kicks and a step into the next bar's root
    walking,  // quarter notes: root, a chord tone, a passing tone, the step into the next root
    eighths   // an electric bass: root, fifth and octave in eighths
};

struct ChordPart
{
    ChordPattern pattern = ChordPattern::pad;
    int variant = 0;          // the pattern's second or third shape (a rhythm, a rate, a register)
    bool ninth = false;       // the major ninth (the minor on a dominant) sounds on top
    const char* word = "pad"; // what the idea's name calls it
};

struct BassPart
{
    BassPattern pattern = BassPattern::held808;
    int slides = 0;           // bit b: the bass slides from bar b into bar b + 1 (bit 3: into the last note of bar 4)
    int octaves = 0;          // bit b: the last note of bar b jumps an octave up
    bool strongKicks = false; // the 808 on alternate kicks, ringing over the one between
};

// One beat of a topline's rhythm: which grid steps of the beat start a note
// ("x.x." on sixteenths, "x.x" on triplets), with how often it is drawn.
struct Cell
{
    const char* steps;
    int weight;
};

struct ToplineFeel
{
    int lowest = 62, highest = 81;     // the motif's register
    bool pentatonic = false;           // the minor pentatonic: no second or sixth step off the strong beats
    std::vector<Cell> sixteenths;      // one-beat cells on a sixteenth grid
    std::vector<Cell> triplets;        // one-beat cells on a triplet grid
    std::vector<Cell> guideSixteenths; // the vocal guide's
    std::vector<Cell> guideTriplets;
    int guideLowest = 55, guideHighest = 74; // the guide's register: at most an octave and a fifth
};

// The drums of the demonstration groove, one bar repeated: what the genre
// plays when the loop gives no hits.
struct DemoHit
{
    double beat;
    float strength;
    float low;
};

struct GenreStyle
{
    Genre genre = trapGenre;
    int direction = 3; // the nearest classic style (its sound preset)
    std::vector<Chords> minorPool, majorPool;
    std::array<ChordPart, 8> chordParts {};
    std::array<BassPart, 8> bassParts {};
    ToplineFeel topline;
    std::vector<DemoHit> demoBar;          // kicks (high low), snares and hats of one bar
    bool demoTriplets = false;             // the demonstration hats play triplets
    double demoSwing = 0.0;                // the demonstration's off-beat sixteenths late by this many beats
    int bassLowest = 30, bassHighest = 41; // where the bass's roots sit
};

// The row of a genre (trap...latin pop); any other number gives trap's.
const GenreStyle& genreStyle (int genre);

} // namespace tq::genre
