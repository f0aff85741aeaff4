#pragma once

// The pitch moves and note writers every writer of an idea shares (the
// classic composer, its accompaniment, the genre composers, the arranger):
// octave folds, the nearest chord tone, and the idea's bounds on each note.
// Internal to the engine; ComposerFrame.h includes it.

#include "Model.h"

#include <algorithm>

namespace tq::detail
{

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

// Appends every note of one layer of `from`, in order: a locked layer kept
// as it is while the others are written again.
void keepLayer (Song& into, const Song& from, int layer);

//==============================================================================
// Inline: the composers call them for every note they write.

inline int nearestChordTone (int near, int tone)
{
    const int below = near - (((near - tone) % 7) + 7) % 7;
    return near - below <= below + 7 - near ? below : below + 7;
}

inline int foldInto (int pitch, int lo, int hi)
{
    while (pitch > hi)
        pitch -= 12;
    while (pitch < lo)
        pitch += 12;
    return pitch;
}

inline int raiseTo (int pitch, int lo)
{
    while (pitch < lo)
        pitch += 12;
    return pitch;
}

inline int lowerTo (int pitch, int hi)
{
    while (pitch > hi)
        pitch -= 12;
    return pitch;
}

inline bool startsInIdea (double beat)
{
    return beat >= 0.0 && beat < ideaBeats;
}

inline double ideaLength (double beat, double duration)
{
    return std::max (std::min (duration, ideaBeats - beat), 0.04);
}

inline int foldIntoIdeaRange (int pitch)
{
    return lowerTo (raiseTo (pitch, 24), 96);
}

inline void writeNote (Song& song, double beat, double duration, int pitch, int velocity, int layer)
{
    if (! startsInIdea (beat))
        return;
    song.notes.push_back ({ beat, ideaLength (beat, duration), foldIntoIdeaRange (pitch), velocity, layer });
}

inline void addNote (Song& song, double beat, double duration, int pitch, int velocity, int layer)
{
    writeNote (song, beat, duration, pitch, std::clamp (velocity, 35, 110), layer);
}

inline void keepLayer (Song& into, const Song& from, int layer)
{
    for (const auto& n : from.notes)
        if (n.layer == layer)
            into.notes.push_back (n);
}

} // namespace tq::detail
