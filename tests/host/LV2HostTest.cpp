// The LV2 bundle's window, opened through JUCE's LV2 hosting as an LV2 host
// (Ardour, Qtractor, Zrythm) opens it.

#include "HostCheck.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

extern juce::File bundleUnderTest;

namespace
{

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
