// The plug-in's window as a DAW opens it: the hosted VST3 instance's editor on
// the virtual display, resized from the host's side, closed and reopened.

#include "HostWindow.h"
#include "BundleUnderTest.h"

#include <gtest/gtest.h>

namespace
{

class HostedWindow : public testing::Test
{
public:
    void SetUp() override
    {
        juce::String error;
        plugin = tqtest::hostBundleUnderTest (error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void openWindow()
    {
        window = tqtest::openHostWindow (*plugin);
        ASSERT_NE (window, nullptr);
    }

    juce::AudioProcessorEditor& view() { return window->view(); }

    // The host asks for a size; the plug-in's view answers with what it allows.
    // A busy window system may still confirm the size before late and put it
    // back; the host then asks again, as a host does when its window's size
    // is not what it set.
    juce::Rectangle<int> resizeFromHost (int width, int height)
    {
        const auto before = view().getLocalBounds();
        const auto ask = [&]
        {
            view().setSize (width, height);
            tqtest::pumpMessages (150);
            tqtest::settleSize (view());
        };
        ask();
        if (view().getLocalBounds() == before && before != juce::Rectangle<int> (width, height))
            ask();
        return view().getLocalBounds();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<tqtest::HostWindow> window;
};

TEST_F (HostedWindow, TheViewFollowsTheHostWithinItsLimitsAndAspectRatio)
{
    openWindow();
    EXPECT_EQ (view().getLocalBounds(), juce::Rectangle<int> (900, 580));

    EXPECT_EQ (resizeFromHost (1350, 870), juce::Rectangle<int> (1350, 870));
    EXPECT_EQ (resizeFromHost (720, 464), juce::Rectangle<int> (720, 464));

    // Outside the limits, or at another shape, the plug-in's view decides.
    for (const auto& [w, h] : { std::pair { 2400, 1500 }, std::pair { 400, 300 }, std::pair { 1200, 600 } })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        const auto size = resizeFromHost (w, h);
        EXPECT_GE (size.getWidth(), 720);
        EXPECT_LE (size.getWidth(), 1350);
        EXPECT_GE (size.getHeight(), 464);
        EXPECT_LE (size.getHeight(), 870);
        EXPECT_NEAR (size.getWidth() * 580.0 / 900.0, size.getHeight(), 1.5);
    }
}

TEST_F (HostedWindow, ClosingAndReopeningTheWindowLeavesTheStateAlone)
{
    const auto before = tq::host::pluginDocument (*plugin);

    openWindow();
    window.reset();
    tqtest::pumpMessages (100);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);

    // The reopened view keeps to its limits and shape (the window system may
    // still be settling the host window's first size).
    openWindow();
    const auto size = view().getLocalBounds();
    EXPECT_GE (size.getWidth(), 720);
    EXPECT_LE (size.getWidth(), 1350);
    EXPECT_NEAR (size.getWidth() * 580.0 / 900.0, size.getHeight(), 1.5);
    window.reset();
    tqtest::pumpMessages (100);

    EXPECT_EQ (tq::host::pluginDocument (*plugin), before);
}

} // namespace
