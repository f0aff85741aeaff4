#pragma once

// Growing an idea into a song and editing it: the arrangement, a section's
// version and its regeneration, cutting a range, moving to another key.

#include "Model.h"

namespace tq
{

// Grows a four-bar idea into a 60-bar song of ten sections, each a version of
// the idea shaped for its kind. The rhythm and settings feed the composer when
// a section is regenerated; the intent also switches the chorus hook.
Song arrange (const Song& idea, const Rhythm& rhythm, Settings settings);

// One section's notes, with beat 0 at the section start: the idea's four bars
// repeated over `bars` bars, then thinned, re-voiced and re-levelled for the
// section kind (a SectionKind).
// A revision above 0 starts from that variation of the idea instead.
Song sectionVersion (const Song& idea, const Rhythm& rhythm, Settings settings, int kind, int bars, int revision);

// Rewrites section `index` of an arranged song with its next revision; every
// note outside the section stays, and so do the section's notes of the
// layers in `kept` (the idea's locked layers). Out-of-range indices and
// locked sections leave the song unchanged.
void regenerateSection (Song& song, int index, const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& kept = {});

// The part of a song from beat `from` for `length` beats, moved to start at
// beat 0: notes are clipped to the range, sections starting in it are kept.
Song extract (const Song& song, double from, double length);

// Moves a song to another key by scale degree: every note keeps its step of
// the scale and its octave.
void transpose (Song& song, int root, bool minor);

// The same for a song whose chords leave the key: a note off the key's
// scale keeps its distance from the scale step it is nearest (the G# of E
// major in A minor is B natural in C minor), where transpose would put it
// on the step. Notes on the scale move exactly as with transpose.
void transposeKeepingAlterations (Song& song, int root, bool minor);

} // namespace tq
