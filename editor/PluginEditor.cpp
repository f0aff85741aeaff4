/*
 * Sizes the window to 900 by 580 and paints a dark background with the processor's name in the top
 * 64 pixels.
 */
#include "PluginEditor.h"

TQEditor::TQEditor (TQProcessor& p) : AudioProcessorEditor (p), owner (p)
{
    setSize (900, 580);
}

void TQEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101418));
    g.setColour (juce::Colours::white);
    g.setFont (juce::FontOptions (26.0f, juce::Font::bold));
    g.drawText (owner.getName(), getLocalBounds().removeFromTop (64).reduced (20, 0), juce::Justification::centredLeft);
}
