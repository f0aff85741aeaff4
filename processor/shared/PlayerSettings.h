#pragma once

#include "Engine.h"

#include <array>

namespace tq::shared
{

// What a player reads besides the snapshot, as plain values: the tempo of its
// own clock, the sound, the transport's loop and host-following, and the
// keyboard. The shared switches hold the live ones as atomics for the audio
// thread; a render request carries a copy to a player of its own. The
// defaults are a new instrument's.
struct PlayerSettings
{
    double bpm = 140.0;
    float gain = 0.5f;
    int preset = tq::pluckPreset;
    bool effects = true;
    bool drums = true;
    std::array<bool, tq::numLayers> layers { true, true, true, true, false };
    bool loop = true;
    bool sync = false;
    bool keyboard = false;
    int keyShift = 0;       // semitones 0...11
    bool glideBend = false; // the 808's glides go out as pitch bend (GlideBend.h)
};

} // namespace tq::shared
