// Cutting a view out of a song, and moving a song to another key.

#include "Engine.h"
#include "KeyScale.h"

#include <algorithm>

namespace tq
{

Song extract (const Song& song, double from, double length)
{
    Song part = song;
    part.notes.clear();
    part.sections.clear();
    part.beats = length;

    const double end = from + length;
    for (const auto& note : song.notes)
    {
        const double noteEnd = note.beat + note.duration;
        if (! (note.beat < end && noteEnd > from))
            continue;

        // A note ringing in from before the range sounds from its start; one
        // ringing past the end stops there. Slivers too short to hear go.
        const double newBeat = std::max (note.beat, from) - from;
        const double newEnd = std::min (noteEnd, end) - from;
        const double newDuration = newEnd - newBeat;
        if (newDuration > 0.001)
            part.notes.push_back ({ newBeat, newDuration, note.pitch, note.velocity, note.layer });
    }

    for (const auto& section : song.sections)
    {
        if (section.start >= from && section.start < end)
        {
            auto moved = section;
            moved.start = section.start - from;
            part.sections.push_back (moved);
        }
    }

    return part;
}

void transpose (Song& song, int root, bool minor)
{
    const detail::KeyDegrees from (song.root, song.minor);
    const detail::KeyDegrees to (root, minor);

    for (auto& note : song.notes)
        note.pitch = to.pitchOf (from.nearest (note.pitch));

    song.root = root;
    song.minor = minor;
}

void transposeKeepingAlterations (Song& song, int root, bool minor)
{
    const detail::KeyDegrees from (song.root, song.minor);
    const detail::KeyDegrees to (root, minor);

    // A note off the key (the G# of a major V in minor) keeps its distance
    // from the scale note it is nearest.
    for (auto& note : song.notes)
    {
        const int degree = from.nearest (note.pitch);
        note.pitch = std::clamp (to.pitchOf (degree) + note.pitch - from.pitchOf (degree), 0, 127);
    }

    song.root = root;
    song.minor = minor;
}

} // namespace tq
