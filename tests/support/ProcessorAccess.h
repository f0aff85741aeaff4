#pragma once

// What a test may reach inside the processor: the exports' status lock, held
// to keep an export's last step still while the test looks; one tick of its
// message-thread timer; and the snapshot last handed to the audio thread,
// read as the player reads it.

#include "PluginProcessor.h"

struct TQProcessorTestAccess
{
    static juce::CriticalSection& exportStatusLock (TQProcessor& p) noexcept { return p.exports.statusLock; }
    static void tick (TQProcessor& p) { p.timerCallback(); }
    static tq::Song playing (TQProcessor& p)
    {
        const auto* snapshot = p.handOff.acquire();
        auto song = snapshot != nullptr ? snapshot->song : tq::Song();
        p.handOff.release();
        return song;
    }
};
