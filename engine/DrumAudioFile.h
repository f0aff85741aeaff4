#pragma once

// Internal to the engine: opening a drum audio file for analysis.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tq::detail
{

// A reader over a drum audio file, and how many of its frames the file holds.
struct DrumAudio
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames = 0;
};

// Opens the file through the framework's basic formats (chosen by extension).
// The reader is empty when the file is not audio, or its header is damaged or
// beyond reason (channel count, sample rate, chunk sizes past the end).
DrumAudio openDrumAudio (const juce::File& file);

} // namespace tq::detail
