#pragma once

#include "SharedSwitches.h"

// What the window (and any other caller on the message thread) does to the
// player, as named commands on the shared switches. Each writes its switch;
// the commands that must start playback again or cut the notes sounding ask
// for it here, in the one order the audio thread expects (the rewind, then
// the flush: SharedSwitches::requestRestart). The caller tells the host of
// the change (TQProcessor::Edit), as for any other edit.
namespace tq::shell
{

class PlayerControls final
{
public:
    explicit PlayerControls (tq::shared::SharedSwitches& shared) noexcept : switches (shared) {}

    // The instrument's own tempo; playback starts again from the top of the range.
    void setTempo (double bpm) noexcept
    {
        switches.bpm = bpm;
        switches.requestRestart();
    }

    // The tempo an import is about to read a loop at (or the one it had when
    // the import failed): the import starts playback again itself.
    void holdTempo (double bpm) noexcept { switches.bpm = bpm; }

    // Play or stop on the instrument's own clock.
    void togglePlaying() noexcept { switches.playing = ! switches.playing.load(); }

    // Follow the host's transport and tempo, or the instrument's own clock:
    // the own clock stops, and playback starts again from the top.
    void followHost (bool on) noexcept
    {
        switches.playing = false;
        switches.sync = on;
        switches.requestRestart();
    }

    // A layer on or off; the notes sounding are cut, so none of a layer
    // switched off rings on.
    void setLayer (int layer, bool on) noexcept
    {
        switches.layers[(size_t) layer] = on;
        switches.flushRequested = true;
    }

    void setGain (float gain) noexcept { switches.gain = gain; }
    void setSound (int preset) noexcept { switches.preset = preset; }
    void setDrums (bool on) noexcept { switches.drums = on; }
    void setAmbience (bool on) noexcept { switches.effects = on; }
    void setLoop (bool on) noexcept { switches.loop = on; }
    void setKeyboard (bool on) noexcept { switches.keyboard = on; }

private:
    tq::shared::SharedSwitches& switches;
};

} // namespace tq::shell
