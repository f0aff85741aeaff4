#pragma once

// What a part of the window may ask of the window around it. Each part sends
// its own commands to the processor; the window keeps the status line and
// the one refresh that mirrors the processor into every control.

#include <juce_core/juce_core.h>

#include <functional>

namespace tq::ui
{

struct WindowLink
{
    // Leaves the one- or two-line message at the bottom of the window; it
    // shows with the next repaint.
    std::function<void (const juce::String&)> say;
    // Mirrors the processor into every control, lays them out and repaints.
    std::function<void()> refresh;
    // Repaints the design surface: what is drawn on it and the status line.
    std::function<void()> repaint;
};

} // namespace tq::ui
