#pragma once

// Internal to the engine: opening a drum audio file for analysis.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace tq::detail
{

// A reader over a drum audio file, and how many of its frames the file holds.
// A plain 16- or 24-bit PCM WAV with one data chunk is also open as a stream
// at its samples, which readDrumAudio decodes directly (the framework's
// reader converts every sample twice, through a small buffer).
struct DrumAudio
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames = 0;

    std::unique_ptr<juce::FileInputStream> pcm;
    juce::int64 pcmFirstByte = 0;
    int pcmBytesPerSample = 0;
    std::vector<char> pcmBytes;
};

// Opens the file through the framework's basic formats (chosen by extension).
// The reader is empty when the file is not audio, or its header is damaged or
// beyond reason (channel count, sample rate, chunk sizes past the end).
DrumAudio openDrumAudio (const juce::File& file);

// Reads `count` frames from `start` into the first `numChannels` channels of
// `dest` as the framework's reader would: the same floats, zeros past the end
// of the file. False when the reader cannot decode them.
bool readDrumAudio (DrumAudio& audio, float* const* dest, int numChannels, juce::int64 start, int count);

} // namespace tq::detail
