#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's named colours. The note roll adds its own for the layers.
namespace tq::palette
{
inline const juce::Colour background { 0xff101014 };
inline const juce::Colour panel { 0xff1c1c25 };
inline const juce::Colour accent { 0xffa178ff };
inline const juce::Colour text { 0xffeeeef6 };
inline const juce::Colour dimText { 0xffa5a5b9 };
inline const juce::Colour buttonFill { 0xff30303f };
inline const juce::Colour outline { 0xff464656 };
} // namespace tq::palette
