#pragma once

// The button that drags a freshly written MIDI file of the view into the host.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq::ui
{

// A press starts at most one drag, and writes its file only once the pointer
// has moved far enough to mean it; it has no click action.
class DragButton final : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<juce::File()> makeFile; // writes the file to drag; an empty file on failure
    bool dragStarted = false;             // a drag already left during this press

    // Hands the file to the desktop's drag and drop; replaceable where
    // there is no desktop to drop on.
    std::function<void (const juce::File&)> startDrag;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
};

} // namespace tq::ui
