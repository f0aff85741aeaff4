#pragma once

// What the classic idea machinery (takes, evolution, a section's versions)
// asks of a genre idea: its frame, its chords, another take. A genre idea is
// told by its own genre and recipe (Song::genre, Song::recipe), never by the
// settings'. Internal to the engine.

#include "ComposerFrame.h"
#include "Engine.h"

namespace tq::genre
{

bool isGenreIdea (const Song& idea) noexcept;

// The idea's frame as the classic helpers read it: its chords and scales per
// bar, its key and the loop's accents.
detail::Frame ideaFrameOf (const Song& idea, const Rhythm& rhythm, Settings settings);

// The chords the idea was written on.
Chords ideaChords (const Song& idea, Settings settings);

// Another take of a genre idea, with the promises of tq::takeAgain: the
// locked layers keep every note, the others are written again in another of
// the genre's patterns on the same chords and drums.
Song takeAgain (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int take);

} // namespace tq::genre
