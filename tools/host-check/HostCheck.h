#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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

// The plug-in's own saved document inside a hosted instance's state, and the
// way back: a host saves and restores exactly these bytes with its project.
juce::MemoryBlock pluginDocument (juce::AudioPluginInstance& plugin);
bool loadPluginDocument (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& document);

// What a host records when it plays the plug-in against its own transport.
struct Recording
{
    std::array<int, 17> noteOnsPerChannel {}; // index = MIDI channel 1...16
    float peak = 0.0f;                        // of the rendered audio, linear
    juce::int64 samples = 0;
    juce::String error;
};

// Opens the bundle as a host does, switches the plug-in to follow the host's
// transport through its saved state (the way a project reload would), plays
// `beats` beats of its selected idea at `bpm` and 48 kHz in 512-sample
// blocks, writes the audio to `wavFile` (24-bit stereo) and counts the MIDI
// notes it sends.
Recording recordThroughHost (const juce::File& bundle, double beats, double bpm, const juce::File& wavFile);

// Where the build installs the plug-in for hosts to find: ~/.vst3.
juce::File installedBundle();

// Prints the host check (the report, a recording of four bars into `wavFile`,
// and the start-up ideas); returns the process exit code.
int runHostCheck (const juce::File& bundle, const juce::File& wavFile);

} // namespace tq::host

class TQProcessor;

namespace tq::host
{
// One line per idea: direction, groove, fit and notes per layer.
juce::String ideaLine (const TQProcessor& processor, int index);
} // namespace tq::host
