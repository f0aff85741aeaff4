// The built LV2 bundle, loaded through JUCE's LV2 hosting as an LV2 host
// (Ardour, Qtractor, Zrythm) loads it: it must be the same instrument as the
// VST3, play the same notes on a host transport and keep the same document.

#include "HostCheck.h"
#include "PluginProcessor.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

extern juce::File bundleUnderTest;

namespace
{

TEST (LV2Host, ScanFindsTheInstrumentByItsUri)
{
    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_EQ (found.size(), 1) << error;

    const auto& d = *found.getFirst();
    EXPECT_EQ (d.pluginFormatName, "LV2");
    EXPECT_EQ (d.fileOrIdentifier, "urn:rozuz:tq-motif-loom");
    EXPECT_EQ (d.name, "TQ Motif Loom Pro");
    EXPECT_EQ (d.manufacturerName, "RE Rozuz");
    EXPECT_TRUE (d.isInstrument);
}

TEST (LV2Host, InstanceHasTheVst3sBusesAndRuns)
{
    const auto report = tq::host::inspect (bundleUnderTest);
    ASSERT_TRUE (report.error.isEmpty()) << report.error;

    EXPECT_EQ (report.description.numInputChannels, 0);
    EXPECT_EQ (report.description.numOutputChannels, 2);
    EXPECT_TRUE (report.acceptsMidi);
    EXPECT_TRUE (report.producesMidi);
    EXPECT_LE (report.numParameters, 1) << report.parameterNames.joinIntoString (", ");
    EXPECT_EQ (report.inputBuses, 0);
    EXPECT_EQ (report.outputChannels, 2);
    EXPECT_FALSE (report.monoOutputAccepted);
    EXPECT_EQ (report.processedRuns, juce::StringArray ({ "44100 Hz / 333", "44100 Hz / 1021", "48000 Hz / 333", "48000 Hz / 1021" }));
}

TEST (LV2Host, PlaysFourBarsOnTheHostsTransport)
{
    const juce::TemporaryFile wav (".wav");
    const auto recording = tq::host::recordThroughHost (bundleUnderTest, 16.0, 140.0, wav.getFile());
    ASSERT_TRUE (recording.error.isEmpty()) << recording.error;

    // The same first idea as through the VST3, on the same channels.
    EXPECT_EQ (recording.noteOnsPerChannel[1], 16);
    EXPECT_EQ (recording.noteOnsPerChannel[2], 16);
    EXPECT_EQ (recording.noteOnsPerChannel[3], 1);
    EXPECT_EQ (recording.noteOnsPerChannel[4], 12);
    EXPECT_EQ (recording.noteOnsPerChannel[5], 0);
    EXPECT_GT (recording.peak, 0.05f);
    EXPECT_LT (recording.peak, 1.0f);
}

TEST (LV2Host, StateTravelsBetweenInstancesAsTheSameDocument)
{
    TQProcessor local;
    local.generate (7, false, false);
    local.select (2);
    local.createArrangement();
    local.selectSection (5);
    local.lockCurrent (true);
    local.bpm = 96.0;
    juce::MemoryBlock project;
    local.getStateInformation (project);

    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_FALSE (found.isEmpty()) << error;
    auto first = tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
    auto second = tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
    ASSERT_NE (first, nullptr) << error;
    ASSERT_NE (second, nullptr) << error;

    ASSERT_TRUE (tq::host::loadPluginDocument (*first, project));
    EXPECT_EQ (tq::host::pluginDocument (*first), project);

    // The host saves the first instance's state and restores it, whole, into the second.
    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);
    second->setStateInformation (hostState.getData(), (int) hostState.getSize());
    EXPECT_EQ (tq::host::pluginDocument (*second), project);
}

TEST (LV2Host, OpensItsWindow)
{
    juce::String error;
    const auto found = tq::host::scan (bundleUnderTest, error);
    ASSERT_FALSE (found.isEmpty()) << error;
    auto plugin = tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> view (plugin->createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    view->addToDesktop (0);
    view->setVisible (true);
    tqtest::pumpMessages (300);
    EXPECT_EQ (view->getWidth(), 900);
    EXPECT_EQ (view->getHeight(), 580);
    view.reset();
    tqtest::pumpMessages (50);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}

} // namespace
