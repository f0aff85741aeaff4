/*
 * Each block() hands the processor a buffer and the host's MIDI, then appends what comes back to
 * the running records. `rendered` counts the samples so far and turns offsets within a block into
 * positions on one timeline. The processor is held by reference and must outlive the harness.
 */
#pragma once

// Drives a TQProcessor block by block as a host would, and records the MIDI it
// sends with absolute sample positions and the audio it renders.

#include "PluginProcessor.h"

#include <vector>

namespace tqtest
{

struct MidiEvent
{
    juce::int64 sample; // absolute, from the first rendered block
    juce::MidiMessage message;
};

// A host transport the test moves by hand.
struct TestPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    // Rendering doesn't advance this position: for a rolling transport, set it before each block,
    // 512 samples at 120 bpm and 48 kHz being 512 * 2 / 48000 = 0.0213 quarter notes further.
    void set (bool isPlaying, double bpm, double quarterNotes)
    {
        info.setIsPlaying (isPlaying);
        info.setBpm (bpm);
        info.setPpqPosition (quarterNotes);
    }

    PositionInfo info;
    bool hasPosition = true;
};

class PlaybackHarness
{
public:
    explicit PlaybackHarness (TQProcessor& p, double sampleRate = 48000.0, int maxBlock = 4096) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
        processor.prepareToPlay (sampleRate, maxBlock);
        midi.ensureSize (65536);
    }

    // Renders one block; `incoming` is MIDI from the host at offsets in the block.
    const juce::AudioBuffer<float>& block (int numSamples, const std::vector<std::pair<int, juce::MidiMessage>>& incoming = {})
    {
        buffer.setSize (2, numSamples, false, false, true);
        midi.clear();
        for (const auto& [offset, message] : incoming)
            midi.addEvent (message, offset);

        processor.processBlock (buffer, midi);

        lastBlock.clear();
        for (const auto metadata : midi)
        {
            // `rendered` still marks this block's start here: offset 10 in the third block of 512
            // becomes 1024 + 10 = 1034.
            lastBlock.push_back ({ rendered + metadata.samplePosition, metadata.getMessage() });
            events.push_back (lastBlock.back());
        }
        for (int c = 0; c < 2; ++c)
            audio[(size_t) c].insert (audio[(size_t) c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + numSamples);
        rendered += numSamples;
        return buffer;
    }

    void render (juce::int64 totalSamples, int blockSize)
    {
        while (totalSamples > 0)
        {
            // 1000 samples in blocks of 512 give 512, then 488; blockSize must be above 0 or the
            // loop never ends.
            const int n = (int) std::min<juce::int64> (blockSize, totalSamples);
            block (n);
            totalSamples -= n;
        }
    }

    // `rendered` keeps counting, so later events aren't numbered from 0 again, although `audio`
    // restarts at index 0.
    void forget()
    {
        events.clear();
        lastBlock.clear();
        audio[0].clear();
        audio[1].clear();
    }

    TQProcessor& processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 rendered = 0;
    std::vector<MidiEvent> events;
    std::vector<MidiEvent> lastBlock;
    std::array<std::vector<float>, 2> audio;
};

inline int countAllNotesOff (const std::vector<MidiEvent>& events, juce::int64 atSample)
{
    int n = 0;
    for (const auto& e : events)
        if (e.sample == atSample && e.message.isAllNotesOff())
            ++n;
    return n;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    // Clamped first, so a range past the end is shortened; an empty one gives 0 instead of a
    // division by zero.
    to = std::min (to, x.size());
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

} // namespace tqtest
