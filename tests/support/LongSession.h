#pragma once

// Three hours of a producer's session played through one instance, block by
// block and as fast as it runs: the whole song with every layer, the
// ambience and the drums, in twenty-minute stretches that alternate between
// following the host (which loops, jumps, stops and changes tempo) and the
// plug-in's own clock (at a tempo of its own each time). The last stretch
// follows the host. Shared by the long-session test and its benchmark.

#include "PluginProcessor.h"
#include "support/DrumFiles.h"
#include "support/HostTransport.h"

#include <cmath>
#include <cstdint>

namespace tqtest
{

class LongSession
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr std::int64_t blocksPerMinute = (std::int64_t) (rate * 60.0) / blockSize; // 5625
    static constexpr std::int64_t stretchMinutes = 20;
    static constexpr std::int64_t totalBlocks = 180 * blocksPerMinute;

    LongSession()
    {
        const double eighth = 60.0 / 120.0 / 2.0;
        const auto loop = scratch.file ("loop120.wav");
        writeWav (loop, drumAudio (16 * eighth, rate, strokeGrid (16 * eighth, eighth, 2), 2), rate);
        processor.switches().bpm = 120.0;
        processor.document().importFile (loop);
        processor.document().createArrangement();
        processor.document().setScope (2);
        for (auto& layer : processor.switches().layers)
            layer = true;
        processor.switches().effects = true;
        processor.switches().drums = true;

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&host);
        buffer.setSize (2, blockSize);
        midi.ensureSize (65536);
    }

    // Plays block `b` of the session (blocks in order from 0).
    void block (std::int64_t b)
    {
        const std::int64_t stretch = b / (stretchMinutes * blocksPerMinute);
        const std::int64_t inStretch = b % (stretchMinutes * blocksPerMinute);
        const bool followsHost = stretch % 2 == 0;

        if (inStretch == 0)
        {
            // What the sync switch does, and a tempo of the stretch's own.
            processor.switches().playing = false;
            processor.switches().sync = followsHost;
            processor.switches().rewindRequested = true;
            processor.switches().flushRequested = true;
            if (! followsHost)
            {
                ownTempo = 84.0 + 12.0 * (double) (stretch / 2 % 4);
                processor.switches().bpm = ownTempo;
                processor.switches().playing = true;
                ownClockSamples = 0;
            }
        }

        if (followsHost)
            moveHost (inStretch);
        else
            ownClockSamples += blockSize;

        midi.clear();
        processor.processBlock (buffer, midi);
        if (followsHost && host.playing)
            host.quarterNotes += blockSize * host.bpm / 60.0 / rate;
    }

    // Where the song's playhead must be after the last block, in beats: the
    // host's position, or the plug-in's own clock counted in whole samples.
    double expectedPosition() const
    {
        const double length = processor.document().playbackBeats();
        if (processor.switches().sync.load())
            return std::fmod (host.quarterNotes, length);
        const double beats = (double) ownClockSamples * (ownTempo / 60.0 / rate);
        return std::fmod (beats, length);
    }

    // Half a sample at the tempo that plays, in beats.
    double halfSample() const
    {
        const double tempo = processor.switches().sync.load() ? host.bpm : ownTempo;
        return 0.5 * tempo / 60.0 / rate;
    }

    ScratchFolder scratch;
    TQProcessor processor;
    HostTransport host;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

private:
    // The host during a stretch that follows it, the same in every ten
    // minutes of it: it plays from bar 1 at 120, loops eight bars, stops for
    // ten seconds every five minutes, jumps three times and slows down once.
    void moveHost (std::int64_t inStretch)
    {
        if (inStretch == 0)
            host.quarterNotes = 0.0;
        const std::int64_t minute = inStretch / blocksPerMinute % 10;
        const std::int64_t inMinute = inStretch % blocksPerMinute;
        if (minute == 0 && inMinute == 0)
            host.bpm = 120.0;
        host.playing = ! (minute % 5 == 4 && inMinute < blocksPerMinute / 6);
        if (inMinute == 0 && minute % 3 == 2)
            host.quarterNotes += 37.25;
        if (inMinute == 0 && minute == 6)
            host.bpm = 96.0;
        if (minute % 4 == 1 && host.quarterNotes >= 64.0)
            host.quarterNotes -= 32.0; // the host's loop range of eight bars
    }

    double ownTempo = 120.0;
    std::int64_t ownClockSamples = 0;
};

} // namespace tqtest
