#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tq::host
{

// What a host learns from scanning one plug-in file and opening an instance.
struct Report
{
    juce::PluginDescription description;
    bool acceptsMidi = false;
    bool producesMidi = false;
    int numParameters = 0;
    juce::StringArray parameterNames;
    int numPrograms = 0;
    double tailSeconds = 0.0;
    juce::String outputBusName;
    int outputChannels = 0;
    int inputBuses = 0;
    bool monoOutputAccepted = false;
    juce::StringArray processedRuns; // "44100 Hz / 333" for every rate and block size that ran
    juce::String error;              // empty when everything above was read
};

// Scans `bundle` with the VST3 format, as a DAW's plug-in scan does, and
// returns the descriptions it finds (one per plug-in class).
juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle, juce::String& error);

// Creates a hosted instance from a scanned description. Call on the message thread.
std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description, double sampleRate, int blockSize,
                                                        juce::String& error);

// Scans, opens, checks the layouts and runs a few blocks at 44.1 and 48 kHz
// with odd block sizes.
Report inspect (const juce::File& bundle);

// The report as a host would list it, one fact per line.
juce::String describe (const Report& report);

} // namespace tq::host
