#pragma once

// Drives a plug-in window the way a user does, on a real desktop window:
// clicks go through the window's peer (the path the X11 events take, so the
// canvas transform and hit-testing are part of it), list choices are made as
// the list's own pop-up menu makes them, and the message loop runs between
// steps so asynchronous notifications and timers arrive as they would.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// JUCE's own step of its message loop (what runDispatchLoopUntil repeats when
// modal loops are compiled in, which they are not here).
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tqtest
{

inline void pumpMessages (int milliseconds = 40)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until a window's size has stayed the same for a
// while: the window system confirms each resize asynchronously.
inline void settleSize (juce::Component& window, int quietMilliseconds = 120, int limitMilliseconds = 2000)
{
    auto last = window.getBounds();
    int quiet = 0;
    for (int waited = 0; quiet < quietMilliseconds && waited < limitMilliseconds; waited += 10)
    {
        pumpMessages (10);
        const auto now = window.getBounds();
        quiet = now == last ? quiet + 10 : 0;
        last = now;
    }
}

// Every component under `root` (not `root` itself), in z-order depth first.
inline void collect (juce::Component& root, std::vector<juce::Component*>& out)
{
    for (auto* child : root.getChildren())
    {
        out.push_back (child);
        collect (*child, out);
    }
}

template <typename ComponentType>
ComponentType* findComponent (juce::Component& root, const std::function<bool (ComponentType&)>& matches)
{
    std::vector<juce::Component*> all;
    collect (root, all);
    for (auto* c : all)
        if (auto* typed = dynamic_cast<ComponentType*> (c))
            if (matches (*typed))
                return typed;
    return nullptr;
}

// A control by its component ID (editor/ControlIds.h).
template <typename ComponentType>
ComponentType& byId (juce::Component& root, const juce::String& id)
{
    auto* c = findComponent<ComponentType> (root, [&] (ComponentType& candidate) { return candidate.getComponentID() == id; });
    if (c == nullptr)
        throw std::runtime_error (("no control " + id).toStdString());
    return *c;
}

// A button by the text it shows. Section buttons share their texts with
// nothing else; the idea buttons are found by their number.
inline juce::Button& button (juce::Component& root, const juce::String& text)
{
    auto* b = findComponent<juce::Button> (root, [&] (juce::Button& c) { return c.getButtonText() == text; });
    if (b == nullptr)
        throw std::runtime_error (("no button " + text).toStdString());
    return *b;
}

inline std::vector<juce::Button*> buttonsStartingWith (juce::Component& root, const juce::String& prefix)
{
    std::vector<juce::Component*> all;
    collect (root, all);
    std::vector<juce::Button*> out;
    for (auto* c : all)
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            if (b->getButtonText().startsWith (prefix))
                out.push_back (b);
    return out;
}

// A list by its first item, which tells the lists apart.
inline juce::ComboBox& list (juce::Component& root, const juce::String& firstItem)
{
    auto* box = findComponent<juce::ComboBox> (root, [&] (juce::ComboBox& c) { return c.getItemText (0) == firstItem; });
    if (box == nullptr)
        throw std::runtime_error (("no list starting with " + firstItem).toStdString());
    return *box;
}

inline juce::Slider& slider (juce::Component& root, double minimum, double maximum)
{
    auto* s = findComponent<juce::Slider> (
        root,
        [&] (juce::Slider& c) { return juce::exactlyEqual (c.getMinimum(), minimum) && juce::exactlyEqual (c.getMaximum(), maximum); });
    if (s == nullptr)
        throw std::runtime_error ("no such slider");
    return *s;
}

// Where a component's centre is within its window, in the window's own pixels.
inline juce::Point<float> centreInWindow (juce::Component& c)
{
    auto* top = c.getTopLevelComponent();
    return top->getLocalPoint (&c, c.getLocalBounds().toFloat().getCentre());
}

inline void mouseEvent (juce::Component& window, juce::Point<float> at, juce::ModifierKeys mods)
{
    static juce::int64 clock = juce::Time::currentTimeMillis();
    clock += 100; // far enough apart that no two clicks make a double-click
    auto* peer = window.getPeer();
    if (peer == nullptr)
        throw std::runtime_error ("the window is not on the desktop");
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, clock);
}

// A press and release of the left button over the middle of a control.
inline void click (juce::Component& c)
{
    auto* top = c.getTopLevelComponent();
    const auto at = centreInWindow (c);
    mouseEvent (*top, at, {});
    mouseEvent (*top, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    mouseEvent (*top, at, {});
    pumpMessages (10);
}

// A drag with the left button from one point of the window to another, at a
// hand's pace: the window system answers each step of a resize before the next.
inline void drag (juce::Component& window, juce::Point<float> from, juce::Point<float> to, int steps = 8)
{
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    mouseEvent (window, from, {});
    mouseEvent (window, from, left);
    for (int i = 1; i <= steps; ++i)
    {
        mouseEvent (window, from + (to - from) * ((float) i / (float) steps), left);
        pumpMessages (15);
    }
    mouseEvent (window, to, {});
    settleSize (window);
}

// Opens a list's pop-up menu with a click and clicks the item with this text
// in the menu's own window, as a hand with a mouse does. False when the menu
// did not open or holds no such item.
inline bool pickFromMenu (juce::ComboBox& box, const juce::String& itemText)
{
    // The menu's rows are the root menu's items in order, headings included.
    int row = -1, index = 0;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next(); ++index)
        if (it.getItem().text == itemText && ! it.getItem().isSectionHeader)
            row = index;
    if (row < 0)
        return false;

    click (box);
    pumpMessages (60);
    juce::Component* menu = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            menu = c;
    if (menu == nullptr || row >= menu->getNumChildComponents())
        return false;

    // Move onto the row and wait for the menu to light it (a menu ignores a
    // release in its first quarter second), then press and release.
    auto* item = menu->getChildComponent (row);
    const auto at = menu->getLocalPoint (item, item->getLocalBounds().toFloat().getCentre());
    mouseEvent (*menu, at, {});
    pumpMessages (200);
    mouseEvent (*menu, at, {});
    pumpMessages (200);
    // The menu reads the button from the keys' state, as the window system's
    // event handler sets it before it hands on a press.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    juce::ModifierKeys::currentModifiers = left;
    mouseEvent (*menu, at, left);
    pumpMessages (60);
    juce::ModifierKeys::currentModifiers = {};
    mouseEvent (*menu, at, {});
    pumpMessages (60);
    return true;
}

// What choosing an item in the list's pop-up menu does: the menu sets the id
// with an asynchronous notification, which the message loop then delivers.
inline void choose (juce::ComboBox& box, const juce::String& itemText)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == itemText)
        {
            box.setSelectedId (box.getItemId (i));
            pumpMessages (20);
            return;
        }
    throw std::runtime_error (("no item " + itemText).toStdString());
}

inline juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}

// The text a progress bar paints, read by painting it with a look that
// records the text instead of drawing.
inline juce::String progressBarText (juce::ProgressBar& bar)
{
    struct RecordingLook final : juce::LookAndFeel_V4
    {
        juce::String text;
        void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int, int, double, const juce::String& t) override { text = t; }
    };
    RecordingLook look;
    bar.setLookAndFeel (&look);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, bar.getWidth()), juce::jmax (1, bar.getHeight()), true);
    juce::Graphics g (image);
    bar.paintEntireComponent (g, true);
    bar.setLookAndFeel (nullptr);
    return look.text;
}

} // namespace tqtest
