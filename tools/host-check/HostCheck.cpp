/*
 * Plays the part of a plug-in host: finds a bundle's descriptions, opens an instance, questions it
 * and runs audio and MIDI through it. Both inspection and recording start with a scan followed by
 * instantiation, and stop at the first failure with the reason in an error string. Recording also
 * rewrites the plug-in's saved state before playback, by unwrapping its document from the host's
 * state, editing it and wrapping it again. The format objects and the link folder are static, so
 * they are shared by successive scans and instances.
 */
#include "HostCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tq::host
{

namespace
{

// One LV2 world for the whole run, as a host keeps one: the bundles it has
// scanned stay known to it when instances are created later.
juce::LV2PluginFormat& lv2()
{
    static juce::LV2PluginFormat format;
    return format;
}

// JUCE's LV2 scan turns a bundle's path into a file URI without escaping it,
// so a path with spaces (as the bundle's name has) is never found. The scan
// goes through a link to the bundle whose path has none, in a folder of this
// run that is removed at exit.
juce::File lv2ScanPath (const juce::File& bundle)
{
    struct LinkFolder
    {
        // The clock in the name and the search for an unused one keep runs from sharing a folder.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("tq-lv2-scan-" + juce::String (juce::Time::currentTimeMillis()), "", false);
        // False means symbolic links are not followed, so the link is deleted and the bundle it
        // points to stays.
        ~LinkFolder() { folder.deleteRecursively (false); }
    };
    // Static because the link must outlast this call: an instance created later may still load its
    // files through it.
    static LinkFolder links;
    if (! links.folder.createDirectory())
        return bundle;
    // "My Synth.lv2" is linked as "My-Synth.lv2".
    const auto link = links.folder.getChildFile (bundle.getFileName().replaceCharacter (' ', '-'));
    // True replaces an existing link, so a bundle can be scanned again in the same run. If linking
    // fails, the scan gets the bundle's own path.
    return bundle.createSymbolicLink (link, true) ? link : bundle;
}

// Any name other than "LV2" selects VST3.
juce::AudioPluginFormat& formatNamed (const juce::String& name)
{
    static juce::VST3PluginFormat vst3;
    return name == "LV2" ? static_cast<juce::AudioPluginFormat&> (lv2()) : vst3;
}

} // namespace

juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    if (! bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return found;
    }
    // The extension alone picks the format; the link is used for LV2 scans only, and messages name
    // the real bundle.
    const bool lv2Bundle = bundle.hasFileExtension ("lv2");
    auto& format = formatNamed (lv2Bundle ? "LV2" : "VST3");
    format.findAllTypesForFile (found, (lv2Bundle ? lv2ScanPath (bundle) : bundle).getFullPathName());
    if (found.isEmpty())
        error = "the " + format.getName() + " scan found no plug-in in " + bundle.getFullPathName() +
                (lv2Bundle ? " (an LV2 host keeps the first bundle of a URI: is a copy in ~/.lv2 or /usr/lib/lv2?)" : "");
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (const juce::PluginDescription& description, double sampleRate, int blockSize,
                                                        juce::String& error)
{
    auto instance = formatNamed (description.pluginFormatName).createInstanceFromDescription (description, sampleRate, blockSize, error);
    // Gives a null result a message even when the format left none, as callers tell failure to the
    // user through `error`.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";
    return instance;
}

namespace
{

// Plays one note across eight blocks. The first block has no MIDI, the note starts with the second
// and ends halfway through the fifth: with 333-sample blocks, from sample 333 to 4 * 333 + 166 =
// 1498.
void runBlocks (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, Report& report)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    // processBlock works in place, so the one buffer needs enough channels for the larger of input
    // and output.
    juce::AudioBuffer<float> buffer (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        // The plug-in may leave its own output in `midi`; without clearing, it would come back as
        // input.
        midi.clear();
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (block == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize / 2);
        plugin.processBlock (buffer, midi);
    }
    // Ends this preparation before the next run prepares the same instance with another rate or
    // block size.
    plugin.releaseResources();
    report.processedRuns.add (juce::String (sampleRate, 0) + " Hz / " + juce::String (blockSize));
}

} // namespace

// Fills the report in stages; a failure returns it with `error` set and the later fields at their
// defaults. Only the first description of a bundle is opened.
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
    // Null when there is no output bus, which leaves the name empty and the channels at 0.
    if (auto* bus = plugin->getBus (false, 0))
    {
        report.outputBusName = bus->getName();
        report.outputChannels = bus->getNumberOfChannels();
    }

    // Works on a copy of the layout: the plug-in is asked whether it would support a mono main
    // output, but its buses are not changed.
    auto mono = plugin->getBusesLayout();
    if (! mono.outputBuses.isEmpty())
    {
        mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
        report.monoOutputAccepted = plugin->checkBusesLayoutSupported (mono);
    }

    // Four runs on the same instance, after the questions above. Neither block size is a power of
    // two, so a plug-in that counts on such sizes is put to the test.
    for (double rate : { 44100.0, 48000.0 })
        for (int blockSize : { 333, 1021 })
            runBlocks (*plugin, rate, blockSize, report);

    return report;
}

namespace
{

// The component state a hosted JUCE plug-in gives: its own bytes, then the
// framework's private data. Returns the size of the plug-in's own part.
size_t documentSize (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 9)
        return 0;
    // The document is in JUCE's binary XML form: four leading bytes, a little-endian text length
    // at offset 4, the text and a closing zero. The 9 counts all but the text, so a length of 100
    // gives 109 bytes. A block shorter than that gives 0.
    const auto size = 9 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    return size <= componentState.getSize() ? size : 0;
}

bool isLv2 (juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "LV2";
}

// An LV2 host keeps the plug-in's state as Turtle text; JUCE's LV2 wrapper
// stores its document there as one string property, in the framework's
// base-64 form. Returns the range of that string's characters, or an empty
// range.
juce::Range<int> lv2StateString (const juce::String& turtle)
{
    const int property = turtle.indexOf ("StateString>");
    // Base-64 text holds no quotes, so the next two quotes after the property enclose it. With
    // quotes at 40 and 60 the range is 41 to 60, end excluded; an empty string looks the same as a
    // missing one.
    const int open = property < 0 ? -1 : turtle.indexOfChar (property, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

juce::String lv2HostState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state.toString();
}

// Decodes the VST3 host's state: an XML wrapper whose IComponent element holds the component state
// in base-64. The wrapper is returned so that a caller can change that element and send the rest
// back as it was. Null if any layer cannot be read.
std::unique_ptr<juce::XmlElement> hostState (juce::AudioPluginInstance& plugin, juce::MemoryBlock& componentState)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto wrapper = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    auto* component = wrapper != nullptr ? wrapper->getChildByName ("IComponent") : nullptr;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    return wrapper;
}

} // namespace

// Returns a copy of the document, or an empty block if the state does not have the expected form.
juce::MemoryBlock pluginDocument (juce::AudioPluginInstance& plugin)
{
    if (isLv2 (plugin))
    {
        const auto turtle = lv2HostState (plugin);
        juce::MemoryBlock document;
        const auto range = lv2StateString (turtle);
        if (range.isEmpty() || ! document.fromBase64Encoding (turtle.substring (range.getStart(), range.getEnd())))
            return {};
        return document;
    }

    juce::MemoryBlock componentState;
    if (hostState (plugin, componentState) == nullptr)
        return {};
    return { componentState.getData(), documentSize (componentState) };
}

// Replaces the document inside the plug-in's current state, so that state must be readable first;
// otherwise nothing is sent to the plug-in. Success means a document can be read back afterwards,
// not that its bytes were compared.
bool loadPluginDocument (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& document)
{
    if (isLv2 (plugin))
    {
        const auto turtle = lv2HostState (plugin);
        const auto range = lv2StateString (turtle);
        if (range.isEmpty())
            return false;
        const auto replaced = turtle.replaceSection (range.getStart(), range.getLength(), document.toBase64Encoding());
        // The byte count leaves out the terminating zero.
        plugin.setStateInformation (replaced.toRawUTF8(), (int) replaced.getNumBytesAsUTF8());
        return pluginDocument (plugin).getSize() > 0;
    }

    juce::MemoryBlock componentState;
    auto wrapper = hostState (plugin, componentState);
    const auto ownSize = documentSize (componentState);
    if (wrapper == nullptr || ownSize == 0)
        return false;

    // Keep the framework's private data after the document, byte for byte.
    juce::MemoryBlock replaced (document);
    // With 150 bytes of component state and a document of 109, the last 41 are carried over,
    // whatever the new document's size.
    replaced.append (static_cast<const char*> (componentState.getData()) + ownSize, componentState.getSize() - ownSize);
    auto* component = wrapper->getChildByName ("IComponent");
    // addTextElement adds to what is there, so the old base-64 text has to go first.
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    return pluginDocument (plugin).getSize() > 0;
}

namespace
{

// A transport that plays from the top at a fixed tempo.
struct HostTransport final : public juce::AudioPlayHead
{
    // Reports the start of the block being processed, because recordThroughHost moves the position
    // only after each block.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setPpqPosition (quarterNotes);
        info.setTimeInSamples (samples);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        return info;
    }

    double bpm = 120.0;
    // Advanced together with `samples`; both must describe the same moment.
    double quarterNotes = 0.0;
    juce::int64 samples = 0;
};

// The hosted state holds the plug-in's own document (a wrapped "VLOOM") with
// the framework's private data after it.
bool switchToHostSync (juce::AudioPluginInstance& plugin, juce::String& error)
{
    const auto saved = pluginDocument (plugin);
    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    if (document == nullptr || ! document->hasTagName ("VLOOM"))
    {
        error = "the plug-in's state is not a VLOOM document";
        return false;
    }
    // Changes this one attribute and leaves the rest of the document as saved.
    document->setAttribute ("sync", 1);
    juce::MemoryBlock rewritten;
    juce::AudioProcessor::copyXmlToBinary (*document, rewritten);
    if (! loadPluginDocument (plugin, rewritten))
    {
        error = "the plug-in did not take its state back";
        return false;
    }
    return true;
}

} // namespace

Recording recordThroughHost (const juce::File& bundle, double beats, double bpm, const juce::File& wavFile)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    Recording recording;

    const auto found = scan (bundle, recording.error);
    if (found.isEmpty())
        return recording;
    auto plugin = instantiate (*found.getFirst(), rate, blockSize, recording.error);
    // The state is switched before preparation and the first block, so the whole recording follows
    // the transport.
    if (plugin == nullptr || ! switchToHostSync (*plugin, recording.error))
        return recording;

    HostTransport transport;
    transport.bpm = bpm;
    // The plug-in keeps a pointer, not a copy, and so sees the fields as the loop below updates
    // them.
    plugin->setPlayHead (&transport);
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);

    // FileOutputStream appends to an existing file, so an earlier recording is removed first.
    wavFile.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (wavFile);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    if (writer == nullptr)
    {
        recording.error = "cannot write " + wavFile.getFullPathName();
        return recording;
    }
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Rounded up to whole samples: 16 beats at 140 BPM give 329143, played as 642 full blocks and
    // a last one of 439.
    const auto total = (juce::int64) std::ceil (beats * 60.0 / bpm * rate);
    while (transport.samples < total)
    {
        const int n = (int) std::min<juce::int64> (blockSize, total - transport.samples);
        // The final true keeps the allocated memory when the last block is shorter.
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        plugin->processBlock (buffer, midi);
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // A note-on with velocity 0 is a note-off and is not counted. Channels run from 1 to
            // 16, hence the array of 17.
            if (message.isNoteOn())
                ++recording.noteOnsPerChannel[(size_t) message.getChannel()];
        }
        recording.peak = std::max (recording.peak, buffer.getMagnitude (0, n));
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
        transport.samples += n;
        // Samples to quarter notes: at 140 BPM a full block adds 512 * 140 / 60 / 48000, about
        // 0.0249.
        transport.quarterNotes += n * bpm / 60.0 / rate;
    }
    plugin->releaseResources();
    recording.samples = transport.samples;
    return recording;
}

// Only builds the path; a bundle missing there is reported by scan.
juce::File installedBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/TQ Motif Loom Pro.vst3");
}

// A failed report prints as its error line alone, since its other fields may be unfilled.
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
