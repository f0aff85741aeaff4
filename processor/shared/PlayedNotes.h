#pragma once

#include "Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace tq::shared
{

// Notes played or routed into the instrument, kept for the key finder.
//
// The audio thread only copies note events into a fixed ring (`hear`): no
// lock, no allocation, and when the ring is full the newest events are
// dropped. The message thread takes them out (`collect`), pairs each note-on
// with its note-off and keeps what sounded lately (`recent`). After a drop it
// forgets the notes it holds open, whose note-offs may have been lost.
class PlayedNotes final
{
public:
    // More events than any hand plays between two collections by far: the
    // message thread collects twenty times a second.
    static constexpr int capacity = 2048;

    // Audio thread: the block's note-ons and note-offs, stamped in seconds of
    // the instrument's own running clock. The drums' channel 10 is not heard,
    // as in a MIDI file.
    void hear (const juce::MidiBuffer& midi, double blockStart, double sampleRate) noexcept;

    // Message thread: takes what the audio thread heard. True when a note
    // began or ended since the last call.
    bool collect();

    // Message thread: the notes heard within `window` seconds before the
    // latest event, in seconds from the start of that window; a note still
    // held lasts until the latest event.
    std::vector<tq::TimedNote> recent (double window) const;

    PlayedNotes();

private:
    struct Event
    {
        double seconds = 0.0;
        std::uint8_t channel = 0, key = 0, velocity = 0; // velocity 0: a note-off
    };
    juce::AbstractFifo fifo { capacity };
    std::array<Event, capacity> events {};
    std::atomic<bool> dropped { false }; // set by the audio thread when the ring was full

    // Message thread.
    static constexpr int channels = 16, keys = 128;
    static constexpr double notHeld = -1.0;
    std::vector<tq::TimedNote> ended; // in seconds of the instrument's clock
    std::array<std::array<double, keys>, channels> heldSince {};
    std::array<std::array<std::uint8_t, keys>, channels> heldVelocity {};
    double latest = 0.0;
};

} // namespace tq::shared
