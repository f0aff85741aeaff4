// The LV2 bundle's window, opened through JUCE's LV2 hosting as an LV2 host
// (Ardour, Qtractor, Zrythm) opens it.

#include "BundleUnderTest.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

namespace
{

TEST (LV2Host, OpensItsWindow)
{
    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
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
