// The pitch moves and note writers of IdeaNotes.h.

#include "IdeaNotes.h"

#include <algorithm>

namespace tq::detail
{

int nearestChordTone (int near, int tone)
{
    // The second modulo keeps the distance between 0 and 6 when near lies under tone: near 1, tone
    // 4 gives 4, so below is -3 and the tone above, 4, wins.
    const int below = near - (((near - tone) % 7) + 7) % 7;
    return near - below <= below + 7 - near ? below : below + 7;
}

int foldInto (int pitch, int lo, int hi)
{
    // Lowering comes first, so in a window narrower than an octave the low bound wins and the
    // result may exceed hi.
    while (pitch > hi)
        pitch -= 12;
    while (pitch < lo)
        pitch += 12;
    return pitch;
}

int raiseTo (int pitch, int lo)
{
    while (pitch < lo)
        pitch += 12;
    return pitch;
}

int lowerTo (int pitch, int hi)
{
    while (pitch > hi)
        pitch -= 12;
    return pitch;
}

bool startsInIdea (double beat)
{
    return beat >= 0.0 && beat < ideaBeats;
}

double ideaLength (double beat, double duration)
{
    // Cuts the note at the idea's end, yet keeps at least 0.04 beats.
    return std::max (std::min (duration, ideaBeats - beat), 0.04);
}

int foldIntoIdeaRange (int pitch)
{
    // The range spans six octaves, so lowering never undershoots 24.
    return lowerTo (raiseTo (pitch, 24), 96);
}

void writeNote (Song& song, double beat, double duration, int pitch, int velocity, int layer)
{
    if (! startsInIdea (beat))
        return;
    song.notes.push_back ({ beat, ideaLength (beat, duration), foldIntoIdeaRange (pitch), velocity, layer });
}

void addNote (Song& song, double beat, double duration, int pitch, int velocity, int layer)
{
    writeNote (song, beat, duration, pitch, std::clamp (velocity, 35, 110), layer);
}

} // namespace tq::detail
