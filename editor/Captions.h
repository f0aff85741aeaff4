#pragma once

// The window's drawn text: its two weights of the one face, and the dim
// one-line captions over and beside the controls.

#include "Palette.h"

#include <juce_graphics/juce_graphics.h>

namespace tq::ui
{

inline juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (height));
}

inline juce::Font boldFont (float height)
{
    return juce::Font (juce::FontOptions (height, juce::Font::bold));
}

// One line of dim text, squeezed or shortened rather than wrapped.
inline void caption (juce::Graphics& g, const juce::String& text, int x, int y, int width)
{
    g.setColour (tq::palette::dimText);
    g.setFont (plainFont (11.0f));
    g.drawFittedText (text, x, y, width, 20, juce::Justification::centredLeft, 1);
}

} // namespace tq::ui
