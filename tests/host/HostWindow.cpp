#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tqtest
{

void clickOnScreen (juce::AudioProcessorEditor& view, juce::Point<int> at)
{
    const auto scale = (float) view.getWidth() / 900.0f;
    const auto onScreen = view.getScreenPosition() + (at.toFloat() * scale).roundToInt();

    // A display connection of the test's own: the framework's is not to be shared.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
    XFlush (display);
    pumpMessages (60);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XFlush (display);
    pumpMessages (40);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XFlush (display);
    XCloseDisplay (display);
    pumpMessages (120);
}

} // namespace tqtest
