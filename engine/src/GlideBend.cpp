// The bass layer's glides as one held note and a bend ramp over each overlap.

#include "GlideBend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tq
{

namespace
{

int bendValue (double semitones) noexcept
{
    const double value = bendCentre + semitones / (double) glideBendRange * (double) bendCentre;
    return std::clamp ((int) std::lround (value), 0, 16383);
}

} // namespace

bool glidesInto (const Note& earlier, const Note& later) noexcept
{
    return earlier.layer == bassLayer && later.layer == bassLayer && later.beat > earlier.beat &&
           later.beat < earlier.beat + earlier.duration && later.pitch != earlier.pitch;
}

BentGlides bendGlides (const Song& song)
{
    BentGlides out;
    out.song = song;
    auto& notes = out.song.notes;

    std::vector<size_t> bass;
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].layer == bassLayer)
            bass.push_back (i);
    std::stable_sort (bass.begin(), bass.end(), [&notes] (size_t a, size_t b) { return notes[a].beat < notes[b].beat; });

    std::vector<bool> folded (notes.size(), false);
    size_t held = 0;      // the note that sounds through its glides
    Note last {};         // the last note of the chain, as written
    int offset = 0;       // semitones the held note is bent by
    bool holding = false; // a chain is open
    const auto closeChain = [&] (double at)
    {
        if (holding && offset != 0)
            out.bends.push_back ({ at, bendCentre });
        holding = false;
        offset = 0;
    };

    for (const size_t index : bass)
    {
        const auto& note = notes[index];
        if (holding && glidesInto (last, note) && std::abs (note.pitch - notes[held].pitch) <= glideBendRange)
        {
            // The ramp over the overlap, from where the bend is to the new pitch.
            const double from = note.beat;
            const double to = last.beat + last.duration;
            const int target = note.pitch - notes[held].pitch;
            for (int step = 1; step <= glideBendSteps; ++step)
            {
                const double share = (double) step / (double) glideBendSteps;
                const double semitones = offset + (target - offset) * share;
                out.bends.push_back ({ from + (to - from) * (double) (step - 1) / (double) glideBendSteps, bendValue (semitones) });
            }
            notes[held].duration = note.beat + note.duration - notes[held].beat;
            folded[index] = true;
            offset = target;
            last = note;
            continue;
        }
        // A new note: the bend of the chain before it is back at the centre
        // by the time it starts.
        if (holding)
            closeChain (std::min (notes[held].beat + notes[held].duration, note.beat));
        held = index;
        last = note;
        holding = true;
    }
    if (holding)
        closeChain (notes[held].beat + notes[held].duration);

    if (out.bends.empty())
        return out;
    size_t kept = 0;
    for (size_t i = 0; i < notes.size(); ++i)
        if (! folded[i])
            notes[kept++] = notes[i];
    notes.resize (kept);
    std::stable_sort (out.bends.begin(), out.bends.end(), [] (const PitchBend& a, const PitchBend& b) { return a.beat < b.beat; });
    return out;
}

} // namespace tq
