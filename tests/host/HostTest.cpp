#include "HostCheck.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

extern juce::File bundleUnderTest;

namespace
{

TEST (VST3Host, ScanSeesTheInstrumentAsADawWould)
{
    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_EQ (found.size(), 1) << error;

    const auto& d = *found.getFirst();
    EXPECT_EQ (d.name, "TQ Motif Loom Pro");
    EXPECT_EQ (d.manufacturerName, "RE Rozuz");
    EXPECT_EQ (d.version, "0.3.1");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.isInstrument);
}

TEST (VST3Host, InstanceReportsItsIdentityAndRuns)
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
    EXPECT_DOUBLE_EQ (report.tailSeconds, 2.0);
    EXPECT_EQ (report.inputBuses, 0);
    EXPECT_EQ (report.outputBusName, "Output");
    EXPECT_EQ (report.outputChannels, 2);
    EXPECT_FALSE (report.monoOutputAccepted);
    EXPECT_EQ (report.processedRuns, juce::StringArray ({ "44100 Hz / 333", "44100 Hz / 1021", "48000 Hz / 333", "48000 Hz / 1021" }));
}

} // namespace

namespace
{

TEST (VST3Host, PlaysTheFirstIdeaOnTheHostsTransport)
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

TEST (VST3Host, StateTravelsBetweenHostedInstances)
{
    // A project of the user's: other ideas, a song with a locked section.
    TQProcessor local;
    local.generate (5, false, false);
    local.select (3);
    local.createArrangement();
    local.selectSection (4);
    local.lockCurrent (true);
    local.bpm = 101.0;
    juce::MemoryBlock project;
    local.getStateInformation (project);

    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_FALSE (found.isEmpty()) << error;
    auto first = tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
    auto second = tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
    ASSERT_NE (first, nullptr) << error;
    ASSERT_NE (second, nullptr) << error;

    // The host restores the project into one instance, saves that instance
    // and restores the save into another: the plug-in's document survives
    // both trips byte for byte.
    ASSERT_TRUE (tq::host::loadPluginDocument (*first, project));
    const auto savedByHost = tq::host::pluginDocument (*first);
    EXPECT_EQ (savedByHost, project);
    ASSERT_TRUE (tq::host::loadPluginDocument (*second, savedByHost));
    EXPECT_EQ (tq::host::pluginDocument (*second), project);

    // And a processor reading that document has the same ideas and song.
    TQProcessor reopened;
    const auto roundTrip = tq::host::pluginDocument (*second);
    ASSERT_TRUE (reopened.loadState (roundTrip.getData(), (int) roundTrip.getSize()));
    EXPECT_EQ (reopened.arrangement().notes.size(), local.arrangement().notes.size());
    EXPECT_TRUE (reopened.arrangement().sections[4].locked);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (reopened.idea (i).notes.size(), local.idea (i).notes.size());
}

} // namespace

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{

// The program list a VST3 host (and Steinberg's validator) reads from the
// plug-in's component, through the hosted instance's VST3 interface.
struct ProgramList final : juce::ExtensionsVisitor
{
    void visitVST3Client (const VST3Client& client) override
    {
        auto* component = client.getIComponentPtr();
        Steinberg::Vst::IUnitInfo* units = nullptr;
        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk)
            return;
        for (Steinberg::int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Steinberg::Vst::ProgramListInfo info {};
            if (units->getProgramListInfo (i, info) != Steinberg::kResultOk)
                continue;
            for (Steinberg::int32 k = 0; k < info.programCount; ++k)
            {
                Steinberg::Vst::String128 name {};
                units->getProgramName (info.id, k, name);
                names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }
        units->release();
    }

    juce::StringArray names;
};

TEST (VST3Host, TheOneProgramHasAName)
{
    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_FALSE (found.isEmpty()) << error;
    auto plugin = tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    ProgramList programs;
    plugin->getExtensions (programs);
    EXPECT_EQ (programs.names, juce::StringArray ({ "Predeterminado" }));
}

} // namespace
