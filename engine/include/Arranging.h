#pragma once

// Growing an idea into a song and editing it: the arrangement, a section's
// version and its regeneration, cutting a range, moving to another key.

#include "Model.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tq
{

// Grows a four-bar idea into a 60-bar song of ten sections, each a version of
// the idea shaped for its kind. The rhythm and settings feed the composer when
// a section is regenerated; the intent also switches the chorus hook. The
// idea's section chords (Song::sectionChords), when it carries any, are the
// song's. A genre idea's sections each play their part of the song (a sparse
// verse, a rising pre-chorus on chords that lead in, a fuller chorus with the
// hook on top, a bridge on other chords of the genre, a lifted last chorus);
// a classic idea's are today's versions of the idea.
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

// The kinds of section the user may give chords of their own: the verses,
// the pre-choruses, the choruses and the bridge. The intro and the outro
// open and close on the idea's chords.
bool takesChords (int kind);

// The word a kind that takes chords goes by on the command line ("verso",
// "precoro", "coro", "puente"); empty for the others.
juce::String sectionKindWord (int kind);

// A kind that takes chords from its word, its plan name's first word or
// "pre", in any case; nothing for any other text.
std::optional<int> sectionKindFromWord (const juce::String& word);

// Gives the sections of `kind` these chords (nothing: the idea's own again)
// and writes every unlocked section of that kind anew over them, every layer
// following them; the other sections keep every note. The song keeps the
// choice, so a regenerated section keeps its chords. A kind that takes no
// chords leaves the song unchanged.
void setSectionChords (Song& song, int kind, const std::optional<Chords>& chords, const Song& idea, const Rhythm& rhythm,
                       Settings settings);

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
