/*
 * Turns incoming MIDI note events into timed notes, in two halves joined by a ring with one writer
 * and one reader. The writing half stamps and queues events; the collecting half pairs them
 * through a table of open start times, one per channel and key, and appends finished notes to a
 * list. The window query reads only that table and list, so it sees nothing still queued: collect
 * first.
 */
#include "PlayedNotes.h"

#include <algorithm>

namespace tq::shared
{

namespace
{

// Counted from 1, so the status byte's low four bits (0 to 15) need 1 added before the comparison.
constexpr int drumChannel = 10;

// Far more notes than eight bars of any riff: the oldest go first.
constexpr size_t maxKeptNotes = 4096;

} // namespace

PlayedNotes::PlayedNotes()
{
    for (auto& channel : heldSince)
        channel.fill (notHeld);
}

void PlayedNotes::hear (const juce::MidiBuffer& midi, double blockStart, double sampleRate) noexcept
{
    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 3)
            continue;
        const auto* bytes = metadata.data;
        const int status = bytes[0] & 0xf0;
        if ((status != 0x80 && status != 0x90) || (bytes[0] & 0x0f) + 1 == drumChannel)
            continue;
        // The slot is published when this scope object is destroyed at the end of the iteration,
        // so the event must be filled in before then.
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 == 0)
        {
            dropped = true; // full: the rest of this block is dropped
            return;
        }
        auto& event = events[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        event.seconds = blockStart + metadata.samplePosition / sampleRate;
        event.channel = (std::uint8_t) (bytes[0] & 0x0f);
        event.key = (std::uint8_t) (bytes[1] & 0x7f);
        // Both forms of note-off, status 0x80 and a note-on with velocity 0, end up as 0 here, so
        // collect needs a single test.
        event.velocity = status == 0x90 ? (std::uint8_t) (bytes[2] & 0x7f) : 0;
    }
}

bool PlayedNotes::collect()
{
    bool any = false;
    const auto take = [this, &any] (int index)
    {
        const auto& event = events[(size_t) index];
        auto& since = heldSince[event.channel][event.key];
        latest = std::max (latest, event.seconds);
        // A note struck again while it sounds ends there and begins anew.
        if (since >= 0.0)
        {
            ended.push_back ({ since, std::max (0.0, event.seconds - since), event.key, heldVelocity[event.channel][event.key] });
            since = notHeld;
        }
        // A note-off with no open note adds no note, though it has already moved the latest time.
        if (event.velocity > 0)
        {
            since = event.seconds;
            heldVelocity[event.channel][event.key] = event.velocity;
        }
        any = true;
    };
    const auto scope = fifo.read (fifo.getNumReady());
    scope.forEach (take);

    // Events were lost: a note held open may never hear its note-off, and
    // would count as held for ever.
    if (dropped.exchange (false))
        for (auto& channel : heldSince)
            channel.fill (notHeld);

    if (ended.size() > maxKeptNotes)
        ended.erase (ended.begin(), ended.begin() + (std::ptrdiff_t) (ended.size() - maxKeptNotes));
    return any;
}

std::vector<tq::TimedNote> PlayedNotes::recent (double window) const
{
    // With the latest event at 10 s and a window of 4, a note from 5 s to 7 s comes out starting
    // at 0 and lasting 1 s.
    const double from = latest - window;
    std::vector<tq::TimedNote> notes;
    const auto keep = [&notes, from] (double start, double duration, int pitch, int velocity)
    {
        const double end = start + duration;
        if (end <= from)
            return;
        const double begin = std::max (start, from);
        notes.push_back ({ begin - from, std::max (0.0, end - begin), pitch, velocity });
    };
    for (const auto& note : ended)
        keep (note.start, note.duration, note.pitch, note.velocity);
    for (int channel = 0; channel < channels; ++channel)
        for (int key = 0; key < keys; ++key)
            if (const double since = heldSince[(size_t) channel][(size_t) key]; since >= 0.0)
                keep (since, latest - since, key, heldVelocity[(size_t) channel][(size_t) key]);
    return notes;
}

} // namespace tq::shared
