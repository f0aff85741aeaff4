#pragma once

// One section of a song as the arranger writes it, whichever way it is
// written: a classic idea's version of its kind (SectionVersion), the same
// over the chords the user chose for the kind, or a genre section playing
// its part of the song (GenreSections). Internal to the engine.

#include "Engine.h"

namespace tq::detail
{

// Where a section stands in the song.
struct SectionPlace
{
    int kind = 0;
    int bars = 4;
    int revision = 0;
    int occurrence = 0;      // how many sections of its kind come before it
    bool lastChorus = false; // the chorus the song ends its rounds on
};

// The section's notes, with beat 0 at its start.
Song songSection (const Song& idea, const Rhythm& rhythm, const Settings& settings, const SectionChords& chosen, const SectionPlace& place);

// A genre idea's section in its part of the song (GenreSections.cpp).
Song genreSection (const Song& idea, const Rhythm& rhythm, const Settings& settings, const SectionChords& chosen,
                   const SectionPlace& place);

// The chords an idea plays, read from its notes, bar by bar; where a bar
// says nothing, the chords its settings give.
Chords ideaChords (const Song& idea, const Settings& settings);

} // namespace tq::detail
