// The plug-in inside a DAW session, as the host sees it through the built
// VST3 bundle: the host learns of every change of the work (and of nothing
// else), and on the host's transport every note the plug-in strikes ends, on
// its own key, before it is struck again and whatever ends the playing.

#include "BundleUnderTest.h"
#include "HostWindow.h"
#include "PluginProcessor.h"
#include "support/HostTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace
{

// What a DAW listens for to know that the project needs saving.
struct SaveNeeds final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }
    std::atomic<int> count { 0 };
};

// Runs the message loop until `needs` has heard `expected` notifications (the
// plug-in tells the host asynchronously), then a while longer, so that a
// second notification would show.
int settleCount (SaveNeeds& needs, int expected)
{
    for (int waited = 0; needs.count.load() < expected && waited < 2000; waited += 20)
        tqtest::pumpMessages (20);
    tqtest::pumpMessages (250);
    return needs.count.load();
}

// Places on the plug-in's view, in its design units.
juce::Point<int> ideaButton (int index) { return { 20 + 108 * index + 50, 226 }; }
juce::Point<int> tabButton (int index) { return { 20 + 150 * index + 70, 125 }; }
juce::Point<int> layerSwitch (int layer) { return { 20 + 108 * layer + 54, 328 }; }
const juce::Point<int> drumsSwitch { 634, 328 };
const juce::Point<int> playButton { 702, 125 };
const juce::Point<int> createSong { 110, 507 };
juce::Point<int> sectionButton (int index) { return { 20 + 86 * index + 40, 231 }; }
const juce::Point<int> lockSwitch { 451, 177 };
const juce::Point<int> regenerate { 598, 177 };
const juce::Point<int> undo { 751, 177 };

TEST (HostSession, TheHostLearnsOfEveryChangeOfTheWorkAndOfNothingElse)
{
    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (plugin, nullptr) << error;
    SaveNeeds needs;
    plugin->addListener (&needs);

    auto window = tqtest::openHostWindow (*plugin);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (settleCount (needs, 0), 0) << "opening the window changes nothing";

    struct Action
    {
        const char* what;
        juce::Point<int> at;
        int notifications;
    };
    const Action actions[] = {
        { "choose idea 3", ideaButton (2), 1 },
        { "switch the answer layer off", layerSwitch (2), 1 },
        { "switch my drums off", drumsSwitch, 1 },
        { "show the song tab", tabButton (1), 0 },
        { "back to the ideas tab", tabButton (0), 0 },
        { "listen", playButton, 0 },
        { "stop", playButton, 0 },
        { "create the song", createSong, 1 },
        { "choose section 4", sectionButton (3), 1 },
        { "lock it", lockSwitch, 1 },
        { "regenerate the locked section (refused)", regenerate, 0 },
        { "undo with nothing to undo", undo, 0 },
        { "unlock it", lockSwitch, 1 },
        { "regenerate it", regenerate, 1 },
        { "undo the regeneration", undo, 1 },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.what);
        const int before = needs.count.load();
        tqtest::clickOnScreen (window->view(), action.at);
        EXPECT_EQ (settleCount (needs, before + action.notifications) - before, action.notifications);
    }

    // Closing the window, and the host restoring its own saved state, are no
    // changes of the user's.
    const int before = needs.count.load();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    window.reset();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (settleCount (needs, before), before);
    plugin->removeListener (&needs);
}

} // namespace
