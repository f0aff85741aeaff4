#pragma once

// The part each kind of section plays in a genre song, one row a kind: where
// its chords and each layer come from, and how each layer is played.
// Internal to the engine.

#include "Engine.h"

#include <array>

namespace tq::detail
{

// The chords a kind plays when the user chose none for it.
enum class ChordsFrom
{
    idea,     // the idea's own
    leadIn,   // chords that climb into the chorus (iv, VI, VII, V)
    genrePool // another progression of the genre's
};

// What a layer is taken from: the hook (the idea, or its next take over the
// section's chords), the section's own new material, or nothing.
enum class From
{
    none,
    hook,
    own
};

enum class MotifPlay
{
    hint,        // a few downbeats of the idea's second half
    sparseLower, // a note every beat and a half at most, an octave (or a fourth) lower
    rising,      // climbing bar by bar into the chorus
    asWritten,
    firstHalf // the idea's first two bars
};

enum class ChordPlay
{
    pad,    // each bar's chord held
    lowPad, // held, its top voice an octave down: a darker, closer voicing
    asWritten,
    fuller // as written, its top voice on beats 1 and 3 doubled an octave up
};

enum class BassPlay
{
    none,
    simple, // the bar's first note held: the 808 on the downbeat
    asWritten,
    restsAtEnd // as written, silent for the last two beats before the chorus
};

enum class AnswerPlay
{
    none,
    secondHalf, // from the section's second four bars
    full
};

struct SectionRole
{
    int kind;
    ChordsFrom chords;
    int density;      // the composer's density for the section's own material
    int ownVariation; // which variation of the recipe that material is
    From motif;
    MotifPlay motifPlay;
    From laterMotif; // the motif of the kind's later sections: the second verse a new line
    int laterLift;   // semitones the later sections' motif starts higher
    From chordsLayer;
    ChordPlay chordPlay;
    From bass;
    BassPlay bassPlay;
    From guide;
    bool guideLower; // the guide sparser and lower, as the verse's motif
    From answer;
    AnswerPlay answerPlay;
    double level; // the velocity of its notes against the chorus's
};

// One row for each SectionKind, in its order.
const std::array<SectionRole, sectionKindCount>& sectionRoles();

} // namespace tq::detail
