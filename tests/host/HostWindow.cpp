#include "HostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tqtest
{

void clickOnScreen (juce::AudioProcessorEditor& view, juce::Point<int> at)
{
    auto* peer = view.getPeer();
    if (peer == nullptr)
        return;
    const auto scale = (float) view.getWidth() / 900.0f;
    const auto inWindow = peer->getComponent().getLocalPoint (&view, (at.toFloat() * scale).roundToInt());

    // A display connection of the test's own: the framework's is not to be
    // shared. Where the host window is, the X server says: the framework
    // learns of a move only when the window manager's notice arrives.
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), DefaultRootWindow (display), inWindow.x,
                           inWindow.y, &x, &y, &child);
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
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

void typeOnScreen (const juce::String& keys)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const auto character : keys)
    {
        const char name[] = { (char) character, 0 };
        const auto symbol = character == '\n' ? XK_Return : character == '.' ? XK_period : XStringToKeysym (name);
        const auto code = XKeysymToKeycode (display, symbol);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
        pumpMessages (40);
    }
    XCloseDisplay (display);
    pumpMessages (120);
}

} // namespace tqtest
