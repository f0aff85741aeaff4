// A riff played into the built VST3 bundle, as a DAW routes a MIDI track into
// it: the instrument hears its key without a file, its window offers it, and
// one click on the offer (a real click on the plug-in's own window)
// recomposes the ideas in that key and tells the host once.

#include "BundleUnderTest.h"
#include "HostWindow.h"
#include "realtime/AllocationCounter.h"
#include "support/RiffFiles.h"
#include "support/SaveNeeds.h"

#include <gtest/gtest.h>

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// The key offer's place in the title row, in the view's design units, when
// it is the only offer: left of IMPORTAR MUESTRA.
const juce::Point<int> keyOffer { 609, 30 };

TEST (HostPlayedHarmony, ARiffPlayedInIsOfferedItsKeyAndOneClickTakesIt)
{
    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (plugin, nullptr) << error;
    tqtest::SaveNeeds needs;
    plugin->addListener (&needs);
    auto window = tqtest::openHostWindow (*plugin);
    ASSERT_NE (window, nullptr);

    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);

    // Eight bars of the A minor riff at 120 BPM, its transport stopped: the
    // producer plays along before anything else.
    std::vector<std::pair<juce::int64, juce::MidiMessage>> riff;
    for (const auto& [seconds, message] : tqtest::playedRiff (tqtest::aMinorLoop, 8, 2.0, 1.9, 1))
        riff.push_back ({ (juce::int64) std::llround (seconds * rate), message });
    const auto samplesPerBar = (juce::int64) (2.0 * rate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // The bundle's malloc, free and operator new bind to this executable's
    // counting ones (the dynamic linker puts the executable first), and the
    // host's side and the instrument's share the thread: what either
    // allocates is counted, after a first bar that warms both up.
    tqtest::AllocationCount before;
    for (juce::int64 at = 0; at < 8 * samplesPerBar; at += blockSize)
    {
        if (at / blockSize == samplesPerBar / blockSize)
            before = tqtest::countedOnThisThread();
        midi.clear();
        for (const auto& [when, message] : riff)
            if (when >= at && when < at + blockSize)
                midi.addEvent (message, (int) (when - at));
        const tqtest::CountAllocationsHere counting;
        plugin->processBlock (buffer, midi);
    }
    const auto after = tqtest::countedOnThisThread();
    if (tqtest::allocationCountingAvailable())
    {
        EXPECT_EQ (after.allocations - before.allocations, 0) << "allocations while the riff came in";
        EXPECT_EQ (after.frees - before.frees, 0);
    }
    // The instrument's timer hears them, the window's shows the offer: a few
    // of their ticks, with room for a loaded machine.
    tqtest::pumpMessages (1500);
    EXPECT_EQ (needs.count.load(), 0) << "playing changes nothing in the project by itself";

    tqtest::clickOnScreen (window->view(), keyOffer);
    for (int waited = 0; needs.count.load() < 1 && waited < 2000; waited += 20)
        tqtest::pumpMessages (20);
    tqtest::pumpMessages (250);
    EXPECT_EQ (needs.count.load(), 1);

    const auto saved = tq::host::pluginDocument (*plugin);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    int ideas = 0;
    for (const auto* idea : xml->getChildWithTagNameIterator ("idea"))
    {
        EXPECT_EQ (idea->getIntAttribute ("root"), 9);
        EXPECT_EQ (idea->getIntAttribute ("minor"), 1);
        ++ideas;
    }
    EXPECT_EQ (ideas, 8);

    window.reset();
    plugin->releaseResources();
    plugin->removeListener (&needs);
}

} // namespace
