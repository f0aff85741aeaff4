#pragma once

#include "Engine.h"
#include "PlayerSettings.h"

#include <array>
#include <atomic>

namespace tq::shared
{

// The switches that the message thread (the window, the commands and the
// state loader) and the audio thread share. Each is an atomic, read and
// written without a lock; beside each, who writes it and who reads it.
// Nothing else crosses between the two threads but the playback snapshot
// and the played notes' ring, which have rooms of their own.
struct SharedSwitches
{
    // A new instrument's settings, which the switches start with.
    static constexpr PlayerSettings defaults {};

    //==============================================================================
    // Transport and tempo.

    // Playing on the instrument's own clock. Written by the message thread;
    // by the audio thread too, to end a one-shot range that ran out (and by
    // an offline render, to let the tails ring). Read by the audio thread.
    std::atomic<bool> playing { false };
    // Following the host's transport and tempo. Written by the message
    // thread, read by the audio thread.
    std::atomic<bool> sync { defaults.sync };
    // Whether the range loops. Written by the message thread; by the audio
    // thread when the keyboard switches ideas (an idea always loops). Read
    // by the audio thread.
    std::atomic<bool> loop { defaults.loop };
    // The tempo of the instrument's own clock. Written by the message thread,
    // read by the audio thread and by the exports.
    std::atomic<double> bpm { defaults.bpm };

    //==============================================================================
    // Sound.

    // Written by the message thread, read by the audio thread and the exports.
    std::atomic<bool> drums { defaults.drums };
    std::atomic<bool> effects { defaults.effects };
    std::atomic<float> gain { defaults.gain };
    std::array<std::atomic<bool>, tq::numLayers> layers { defaults.layers[0], defaults.layers[1], defaults.layers[2], defaults.layers[3],
                                                          defaults.layers[4] };
    // The voice's timbre. Written by the message thread, and by the audio
    // thread when the keyboard switches ideas (each idea has its own sound).
    std::atomic<int> preset { defaults.preset };
    // The bass layer's glides sent and exported as pitch bend, for
    // instruments without legato glide. Written by the message thread, read
    // by it when it builds a snapshot and by the exports.
    std::atomic<bool> glideBend { defaults.glideBend };

    //==============================================================================
    // Keyboard performance: with it on, incoming keys in two octaves choose
    // the idea (C1 to G1) and transpose what plays (C2 to B2) instead of
    // sounding. The switch is written by the message thread; the
    // transposition, in semitones 0...11, by the audio thread as the keys
    // come (and by the loader). Both are read by the audio thread and the
    // window.
    std::atomic<bool> keyboard { defaults.keyboard };
    std::atomic<int> keyShift { defaults.keyShift };

    //==============================================================================
    // Requests that the next audio block consumes (the message thread sets
    // them, the audio thread clears them). Set the rewind before the flush:
    // a flush cuts every note, and with the rewind playback starts again
    // from the top of the range. With the flush, the ambience's tails are
    // emptied too: at once (the host's reset), or after a fade of a few
    // milliseconds (a state replaced while it may be playing). Set before
    // the flush.
    std::atomic<bool> flushRequested { true };
    std::atomic<bool> rewindRequested { true };
    std::atomic<bool> clearTailsRequested { false };
    std::atomic<bool> fadeTailsRequested { false };

    // Playback starts again cleanly from the top of the range: the rewind,
    // then the flush, in that order.
    void requestRestart() noexcept
    {
        rewindRequested = true;
        flushRequested = true;
    }

    //==============================================================================
    // What the audio thread reports back, written by it alone and read by the
    // message thread.

    // Where it plays, in beats of the active song.
    std::atomic<double> position { 0.0 };
    // Whether its last block played (on its own clock, or following the
    // host, as the host's transport said), and the tempo the host gave with
    // its last block while followed (0 before it gave one).
    std::atomic<bool> playingNow { false };
    std::atomic<double> hostBpm { 0.0 };
    // The ideas the keyboard chose: the last one, and a count of the choices
    // announced (it wraps); the message thread takes them into the state.
    std::atomic<int> landedIdea { 0 };
    std::atomic<unsigned int> landedChoices { 0 };

    //==============================================================================
    // The settings above as plain values, each loaded or stored on its own
    // (no two of them are ever read as one).
    PlayerSettings playerSettings() const noexcept
    {
        PlayerSettings s;
        s.bpm = bpm.load();
        s.gain = gain.load();
        s.preset = preset.load();
        s.effects = effects.load();
        s.drums = drums.load();
        for (size_t k = 0; k < s.layers.size(); ++k)
            s.layers[k] = layers[k].load();
        s.loop = loop.load();
        s.sync = sync.load();
        s.keyboard = keyboard.load();
        s.keyShift = keyShift.load();
        s.glideBend = glideBend.load();
        return s;
    }

    void setPlayerSettings (const PlayerSettings& s) noexcept
    {
        bpm = s.bpm;
        gain = s.gain;
        preset = s.preset;
        effects = s.effects;
        drums = s.drums;
        for (size_t k = 0; k < s.layers.size(); ++k)
            layers[k] = s.layers[k];
        loop = s.loop;
        sync = s.sync;
        keyboard = s.keyboard;
        keyShift = s.keyShift;
        glideBend = s.glideBend;
    }

    //==============================================================================
    // Whether the clock follows the host and the host has given a tempo, and
    // the tempo the producer hears: the host's while followed, else `bpm`.
    bool followsHostTempo() const noexcept { return sync.load() && hostBpm.load() > 0.0; }
    double heardTempo() const noexcept { return followsHostTempo() ? hostBpm.load() : bpm.load(); }
    // Whether it plays now: following the host, as the host's transport last
    // said; else as the play switch says.
    bool playsNow() const noexcept { return sync.load() ? playingNow.load() : playing.load(); }
};

} // namespace tq::shared
