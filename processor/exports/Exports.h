#pragma once

#include "OfflinePlayer.h"
#include "PlaybackData.h"
#include "SharedSwitches.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

struct TQProcessorTestAccess;

namespace tq::exports
{

// The shared room's types, as the exports use them.
using shared::MakeOfflinePlayer;
using shared::OfflinePlayer;
using shared::PlaybackData;
using shared::RenderSpec;
using shared::SharedSwitches;

// The exports: renders of what plays into files, sounding exactly as
// playback does, and the background thread that writes one WAV or a stems
// package while the host plays on. Each render drives a player of its own,
// made by the factory it is given; what to render comes as a request, copied
// out of the document by the caller. The message thread begins an export and
// reads its status; the export thread and its workers render.
class Exports final : private juce::Thread
{
public:
    // Every render is 24-bit stereo at this rate.
    static constexpr double renderRate = 48000.0;

    // `makePlayer` makes the player of each render; `progress` is where the
    // thread reports how far it got.
    Exports (MakeOfflinePlayer makePlayer, std::atomic<float>& progress);
    ~Exports() override;

    // Renders a request into a 24-bit 48 kHz stereo WAV with two seconds of
    // tail, on a player of its own, exactly as playback sounds (at half
    // level). `progress` gets the fraction done after every block and stops
    // the render by returning false. The target is replaced only by a
    // complete file.
    static bool render (const MakeOfflinePlayer& makePlayer, const RenderSpec& spec, const juce::File& file,
                        std::function<bool (double)> progress = nullptr);

    // Renders a snapshot on a player of its own with the given switches:
    // `music` samples of it, then the tail; `keys` adds incoming MIDI to each
    // block. The same file as `render`.
    static bool renderWith (const MakeOfflinePlayer& makePlayer, const PlaybackData& data, SharedSwitches& switches, const juce::File& file,
                            juce::int64 music, const std::function<void (juce::int64, int, juce::MidiBuffer&)>& keys,
                            std::function<bool (double)> progress = nullptr);

    // Starts writing on the background thread: one WAV at `target`, or a
    // stems package in a new folder inside `target`; `tempoNote` is added to
    // the message of a saved file. False while one runs.
    bool begin (const RenderSpec& request, const juce::File& target, bool package, const juce::String& tempoNote);
    juce::String status() const;
    bool running() const { return isThreadRunning(); }

private:
    // Tests hold the status lock to keep an export's last step still.
    friend struct ::TQProcessorTestAccess;

    void run() override;
    bool renderPackage (const RenderSpec& request, juce::File& folder);

    const MakeOfflinePlayer makePlayer;
    std::atomic<float>& progress;
    RenderSpec pending;
    juce::String target;
    juce::String tempoNote; // says which tempo an export following the host took
    bool stems = false;
    mutable juce::CriticalSection statusLock;
    juce::String statusText; // under statusLock
};

} // namespace tq::exports
