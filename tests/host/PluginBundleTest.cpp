// The built plug-in bundle (VST3 or LV2, the first argument) loaded through
// JUCE's hosting of its format, as a DAW loads it: the same instrument, the
// same notes on a host transport, the same document in the host's project.

#include "BundleUnderTest.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

bool isLv2()
{
    return bundleUnderTest.hasFileExtension ("lv2");
}

TEST (PluginBundle, ScanSeesTheInstrumentAsADawWould)
{
    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_EQ (found.size(), 1) << error;

    const auto& d = *found.getFirst();
    EXPECT_EQ (d.name, "TQ Motif Loom Pro");
    EXPECT_EQ (d.manufacturerName, "RE Rozuz");
    EXPECT_TRUE (d.isInstrument);
    if (isLv2())
    {
        // LV2 hosts know the plug-in by its URI, which never changes.
        EXPECT_EQ (d.pluginFormatName, "LV2");
        EXPECT_EQ (d.fileOrIdentifier, "urn:rozuz:tq-motif-loom");
    }
    else
    {
        EXPECT_EQ (d.pluginFormatName, "VST3");
        EXPECT_EQ (d.version, TQ_VERSION_TEXT);
        EXPECT_EQ (d.category, "Instrument|Synth");
    }
}

TEST (PluginBundle, InstanceReportsItsIdentityAndRuns)
{
    const auto report = tq::host::inspect (bundleUnderTest);
    ASSERT_TRUE (report.error.isEmpty()) << report.error;

    // The channel counts come from the opened instance: the scan reads only
    // the bundle's module info.
    EXPECT_EQ (report.description.numInputChannels, 0);
    EXPECT_EQ (report.description.numOutputChannels, 2);
    EXPECT_EQ (report.description.name, "TQ Motif Loom Pro");
    EXPECT_TRUE (report.acceptsMidi);
    EXPECT_TRUE (report.producesMidi);
    // Nothing to automate: at most the bypass the VST3 wrapper adds itself.
    EXPECT_LE (report.numParameters, 1) << report.parameterNames.joinIntoString (", ");
    // VST3 publishes a program list only for more than one program: the
    // plug-in's single program shows as none.
    EXPECT_LE (report.numPrograms, 1);
    if (! isLv2()) // LV2 has no way to report a tail
    {
        EXPECT_DOUBLE_EQ (report.tailSeconds, 2.0);
    }
    EXPECT_EQ (report.inputBuses, 0);
    if (! isLv2())
    {
        EXPECT_EQ (report.outputBusName, "Output");
    }
    EXPECT_EQ (report.outputChannels, 2);
    EXPECT_FALSE (report.monoOutputAccepted);
    EXPECT_EQ (report.processedRuns, juce::StringArray ({ "44100 Hz / 333", "44100 Hz / 1021", "48000 Hz / 333", "48000 Hz / 1021" }));
}

} // namespace

namespace
{

TEST (PluginBundle, PlaysTheFirstIdeaOnTheHostsTransport)
{
    const juce::TemporaryFile wav (".wav");
    const auto recording = tq::host::recordThroughHost (bundleUnderTest, 16.0, 140.0, wav.getFile());
    ASSERT_TRUE (recording.error.isEmpty()) << recording.error;

    // One pass of the first idea: motif, chords, answer and bass on channels
    // 1 to 4; the vocal guide starts switched off.
    EXPECT_EQ (recording.noteOnsPerChannel[1], 16);
    EXPECT_EQ (recording.noteOnsPerChannel[2], 16);
    EXPECT_EQ (recording.noteOnsPerChannel[3], 1);
    EXPECT_EQ (recording.noteOnsPerChannel[4], 12);
    EXPECT_EQ (recording.noteOnsPerChannel[5], 0);
    EXPECT_GT (recording.peak, 0.05f);
    EXPECT_LT (recording.peak, 1.0f);

    // The WAV reads back as what was played.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav.getFile()));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_DOUBLE_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, recording.samples);
}

} // namespace

namespace
{

TEST (PluginBundle, StateTravelsBetweenHostedInstances)
{
    // A project of the user's: other ideas, a song with a locked section.
    TQProcessor local;
    local.document().generate (5, false, false);
    local.document().select (3);
    local.document().createArrangement();
    local.document().selectSection (4);
    local.document().lockCurrent (true);
    local.switches().bpm = 101.0;
    juce::MemoryBlock project;
    local.getStateInformation (project);

    juce::String error;
    auto first = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (first, nullptr) << error;
    auto second = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (second, nullptr) << error;

    // The project goes into one instance; the host saves that instance's whole
    // state with its own project and restores it into another: the plug-in's
    // document survives both trips byte for byte.
    ASSERT_TRUE (tq::host::loadPluginDocument (*first, project));
    EXPECT_EQ (tq::host::pluginDocument (*first), project);
    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);
    second->setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_EQ (tq::host::pluginDocument (*second), project);

    // And a processor reading that document has the same ideas and song.
    TQProcessor reopened;
    const auto roundTrip = tq::host::pluginDocument (*second);
    ASSERT_TRUE (reopened.loadState (roundTrip.getData(), (int) roundTrip.getSize()));
    EXPECT_EQ (reopened.document().arrangement().notes.size(), local.document().arrangement().notes.size());
    EXPECT_TRUE (reopened.document().arrangement().sections[4].locked);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (reopened.document().idea (i).notes.size(), local.document().idea (i).notes.size());
}

} // namespace
