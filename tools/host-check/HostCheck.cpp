#include "HostCheck.h"

namespace tq::host
{

juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return found;
    }
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        error = "the VST3 scan found no plug-in in " + bundle.getFullPathName();
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description, double sampleRate, int blockSize,
                                                        juce::String& error)
{
    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";
    return instance;
}

namespace
{

void runBlocks (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, Report& report)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (block == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize / 2);
        plugin.processBlock (buffer, midi);
    }
    plugin.releaseResources();
    report.processedRuns.add (juce::String (sampleRate, 0) + " Hz / " + juce::String (blockSize));
}

} // namespace

Report inspect (const juce::File& bundle)
{
    Report report;
    const auto found = scan (bundle, report.error);
    if (found.isEmpty())
        return report;

    report.description = *found.getFirst();
    auto plugin = instantiate (report.description, 48000.0, 512, report.error);
    if (plugin == nullptr)
        return report;

    // The opened instance knows its buses; the scan alone does not.
    report.description = plugin->getPluginDescription();
    report.acceptsMidi = plugin->acceptsMidi();
    report.producesMidi = plugin->producesMidi();
    for (auto* parameter : plugin->getParameters())
        report.parameterNames.add (parameter->getName (64));
    report.numParameters = report.parameterNames.size();
    report.numPrograms = plugin->getNumPrograms();
    report.tailSeconds = plugin->getTailLengthSeconds();
    report.inputBuses = plugin->getBusCount (true);
    if (auto* bus = plugin->getBus (false, 0))
    {
        report.outputBusName = bus->getName();
        report.outputChannels = bus->getNumberOfChannels();
    }

    auto mono = plugin->getBusesLayout();
    if (! mono.outputBuses.isEmpty())
    {
        mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        report.monoOutputAccepted = plugin->checkBusesLayoutSupported (mono);
    }

    for (double rate : { 44100.0, 48000.0 })
        for (int blockSize : { 333, 1021 })
            runBlocks (*plugin, rate, blockSize, report);

    return report;
}

juce::String describe (const Report& report)
{
    if (report.error.isNotEmpty())
        return "error: " + report.error + "\n";

    const auto& d = report.description;
    juce::String out;
    out << "name:          " << d.name << "\n"
        << "vendor:        " << d.manufacturerName << "\n"
        << "version:       " << d.version << "\n"
        << "category:      " << d.category << "\n"
        << "format:        " << d.pluginFormatName << "\n"
        << "instrument:    " << (d.isInstrument ? "yes" : "no") << "\n"
        << "inputs:        " << d.numInputChannels << "\n"
        << "outputs:       " << d.numOutputChannels << " (bus \"" << report.outputBusName << "\", " << report.outputChannels
        << " channels)\n"
        << "MIDI:          " << (report.acceptsMidi ? "in" : "no in") << ", " << (report.producesMidi ? "out" : "no out") << "\n"
        << "parameters:    " << report.numParameters;
    if (! report.parameterNames.isEmpty())
        out << " (" << report.parameterNames.joinIntoString (", ") << ")";
    out << "\n"
        << "programs:      " << report.numPrograms << " in a program list (a single program has none)\n"
        << "tail:          " << juce::String (report.tailSeconds, 1) << " s\n"
        << "mono output:   " << (report.monoOutputAccepted ? "accepted" : "refused") << "\n"
        << "processed:     " << report.processedRuns.joinIntoString (", ") << "\n";
    return out;
}

} // namespace tq::host
