#pragma once

// The one shape of the window's parts. The window keeps its parts in one
// list, in the order they are put on the design surface and drawn, and loops
// over it for each step: a new part is added to that list and nowhere else.

#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::ui
{

class WindowPart
{
public:
    virtual ~WindowPart() = default;

    // Puts the part's controls on the design surface (hidden ones too).
    virtual void addTo (juce::Component& /*surface*/) {}

    // Sets its controls' bounds on the surface for the tab shown.
    virtual void layOut (Tab /*shown*/) {}

    // Shows the controls of the tab shown and hides the others.
    virtual void showIn (Tab /*shown*/) {}

    // Draws what it draws around its controls in the tab shown (captions,
    // help, the roll), under the controls.
    virtual void paintIn (juce::Graphics& /*g*/, Tab /*shown*/) {}
};

} // namespace tq::ui
