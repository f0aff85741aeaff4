#pragma once

// Writing an idea: composing it, taking it again with layers locked,
// evolving it a step, and playing it with a human hand.

#include "Model.h"

namespace tq
{

// Writes one four-bar idea in five layers. Pure and deterministic.
Song compose (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int variation, Settings settings);

// Another take of an idea (take 1, 2, ...): the locked layers keep every
// note; the others are written again on the idea's chords, scales and drums,
// each in a shape drawn from the take's number, fitting what is kept (a new
// bass on the chord roots and the kicks, new answers in the motif's gaps, a
// new motif on the chords). The settings are the idea's (its direction is
// used as the style). The same idea, settings, locks and take give the same
// notes; take 0, or every layer locked, gives the idea as it is.
Song takeAgain (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int take);

// One step of evolution (step 1, 2, ...): a few notes of the unlocked layers
// change (a pitch to a neighbouring tone of the bar's scale or chord, a
// note split in two or two joined, an onset to a neighbouring drum hit), at
// least one note and at most a quarter of the idea's; the chords, the
// rhythm's character and the bar's scales stay. The same idea, settings,
// locks and step give the same notes.
Song evolve (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int step);

// The notes as a human hand plays them: each start moved by at most 30 ms
// (at the tempo given) times amount / 100, lengths and velocities by a
// little, less on downbeats and on the drums' hits, the bass not at all
// where it sits on a hit; the order and the pitches of the notes stay.
// Reproducible from the song's seed; amount 0 returns the song as it is.
Song humanize (const Song& song, const Rhythm& rhythm, int amount, double bpm);

} // namespace tq
