#pragma once

// Reading an arranged song section by section, for the tests of its sections'
// chords and parts.

#include "Engine.h"
#include "support/NoteCompare.h"

#include <algorithm>
#include <vector>

namespace tqtest
{

// The idea `index` of a genre over a groove, in C minor, as the processor's
// eight would be.
inline tq::Song genreIdea (int genre, const tq::Rhythm& rhythm, int index = 2, unsigned int seed = 204)
{
    tq::Settings s;
    s.style = 1;
    s.genre = genre;
    return tq::composeInGenre (rhythm, 0, true, seed, index, 0, s);
}

inline tq::Settings genreSettings (int genre)
{
    tq::Settings s;
    s.style = 1;
    s.genre = genre;
    return s;
}

// The notes that start inside a section, with their beats from its start.
inline std::vector<tq::Note> startingIn (const tq::Song& song, const tq::Section& section)
{
    std::vector<tq::Note> notes;
    for (auto n : song.notes)
        if (n.beat >= section.start && n.beat < section.start + section.beats)
        {
            n.beat -= section.start;
            notes.push_back (n);
        }
    return notes;
}

inline int pitchClass (int pitch)
{
    return ((pitch % 12) + 12) % 12;
}

// How many of a section's notes are off the scale their bar's chord makes.
inline int offTheBarScale (const std::vector<tq::Note>& notes, int root, bool minor, const tq::Chords& chords)
{
    int off = 0;
    for (const auto& n : notes)
    {
        const auto scale = tq::barScale (root, minor, chords[(size_t) ((int) (n.beat / 4.0) % 4)]);
        if (std::find (scale.begin(), scale.end(), pitchClass (n.pitch)) == scale.end())
            ++off;
    }
    return off;
}

} // namespace tqtest
