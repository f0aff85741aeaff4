#pragma once

// Working values of one tq::compose call, shared by the motif writer and the
// accompaniment writers. Internal to the engine.

#include "ChordShape.h"
#include "Engine.h"
#include "IdeaNotes.h"
#include "KeyScale.h"

#include <array>
#include <vector>

namespace tq::detail
{

// The harmonic and rhythmic frame every layer of one idea is written on.
struct Frame
{
    int root = 0; // the key note as passed in (pitches are built from it)
    bool minor = true;
    Scale scale {};
    int style = 4;  // resolved, 1...4
    int groove = 1; // resolved, 1 on the hits, 2 in the gaps
    int intent = 0;
    std::array<ChordShape, 4> bars {};   // each bar's chord, and the scale every layer takes its notes from in it
    std::array<int, 2> answerDegrees {}; // for beats 7.25 and 15.25
    bool chosenChords = false;           // the progression is the user's, not the composer's table
    int voicing = rootPositionVoicing;   // a Voicing
    std::vector<Accent> accents;         // the working accents
};

// The frame of one idea: its key, resolved style and groove, each bar's chord
// and scale, and the accents it is written on.
Frame ideaFrame (const Rhythm& rhythm, int root, bool minor, unsigned int seed, const Settings& settings);

// Accompaniment steps (chords and bass per bar, answer notes, vocal guide).
void writeChordsAndBass (Song& song, const Frame& frame);
void writeAnswers (Song& song, const Frame& frame);
void writeVocalGuide (Song& song, const Frame& frame);

} // namespace tq::detail
