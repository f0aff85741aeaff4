#pragma once

// The plug-in's window as a DAW shows it: the hosted instance's view in a
// host window on the virtual display. The view is the plug-in's own X window
// inside the host's, drawn and driven by the plug-in's copy of the framework,
// so the test reaches its controls as a user does: the X server moves the
// pointer and presses the button at a place on the screen.

#include "support/WindowDriver.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tqtest
{

class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* view) :
        DocumentWindow ("TQ Motif Loom Pro", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (view, true);
        setResizable (true, false);
        setVisible (true);
    }
    void closeButtonPressed() override {}

    juce::AudioProcessorEditor& view() { return *dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()); }
};

// Opens the instance's window at the size its view declares and waits until
// the window system has given it that size. A window system may answer the
// new window's first size with a stale one of its own (seen once in a few
// dozen openings: the window mapped at 900 x 580, then configured to the
// view's smallest size); the host then asks again for the view's size, as a
// host does when its window is not the size it set.
inline std::unique_ptr<HostWindow> openHostWindow (juce::AudioPluginInstance& plugin)
{
    auto* view = plugin.createEditorIfNeeded();
    if (view == nullptr)
        return {};
    const auto declared = view->getLocalBounds();
    auto window = std::make_unique<HostWindow> (view);
    pumpMessages (300);
    settleSize (*view);
    if (view->getLocalBounds() != declared)
    {
        view->setSize (declared.getWidth(), declared.getHeight());
        pumpMessages (150);
        settleSize (*view);
    }
    return window;
}

// A click of the left button at a point of the plug-in's view, given in its
// design units (the view at 900 x 580 shows them one to one), through the X
// server's test extension: the plug-in receives it as a real click. The
// message loop runs meanwhile, so both sides handle it.
void clickOnScreen (juce::AudioProcessorEditor& view, juce::Point<int> at);

// Keys typed on the keyboard, through the same extension, into whatever has
// the keyboard's focus: digits, a point, and "\n" for the return key.
void typeOnScreen (const juce::String& keys);

} // namespace tqtest
