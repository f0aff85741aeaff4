#pragma once

// Working values of one tq::compose call, shared by the motif writer and the
// accompaniment writers. Internal to the engine.

#include "ChordShape.h"
#include "Engine.h"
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

// The degree nearest `near` that is the same step of the scale as `tone`, in
// any octave.
int nearestChordTone (int near, int tone);

// Octave moves: fold into lo...hi (down first, then up), or one half of it.
int foldInto (int pitch, int lo, int hi);
int raiseTo (int pitch, int lo);
int lowerTo (int pitch, int hi);

// The idea's bounds for every note: start inside the four bars, end by beat 16,
// never shorter than 0.04 beats, pitch within 24...96.
bool startsInIdea (double beat);
double ideaLength (double beat, double duration);
int foldIntoIdeaRange (int pitch);

// Appends a note the way the composer's generic note writer does (velocity 35...110).
void addNote (Song& song, double beat, double duration, int pitch, int velocity, int layer);

// Appends a note with its velocity unchanged, after the same beat, length and
// pitch rules.
void writeNote (Song& song, double beat, double duration, int pitch, int velocity, int layer);

// Accompaniment steps (chords and bass per bar, answer notes, vocal guide).
void writeChordsAndBass (Song& song, const Frame& frame);
void writeAnswers (Song& song, const Frame& frame);
void writeVocalGuide (Song& song, const Frame& frame);

} // namespace tq::detail
