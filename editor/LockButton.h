#pragma once

// A layer's lock beside its switch: a small padlock, shut while the layer is
// kept through OTRA TOMA and EVOLUCIONAR.

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LockButton final : public juce::Button
{
public:
    LockButton() : juce::Button ("Fijar") { setClickingTogglesState (true); }

    void setLayer (const juce::String& layerName)
    {
        setName ("Fijar " + layerName);
        setButtonText ("Fijar " + layerName); // not drawn: what a screen reader and a search find
        setTooltip ("Fijar " + layerName + ": OTRA TOMA y EVOLUCIONAR no cambian sus notas.");
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override
    {
        const bool shut = getToggleState();
        auto area = getLocalBounds().toFloat().reduced (3.0f, 4.0f);
        const auto colour = shut ? tq::palette::accent : tq::palette::dimText.withAlpha (highlighted || down ? 1.0f : 0.8f);
        g.setColour (colour);

        // The body, and the shackle above it: closed over the body, or lifted open.
        const auto body = area.removeFromBottom (area.getHeight() * 0.55f);
        g.fillRoundedRectangle (body, 1.5f);
        const float shackleWidth = body.getWidth() * 0.62f;
        const float lift = shut ? 0.0f : 3.0f;
        juce::Path shackle;
        shackle.addCentredArc (body.getCentreX() + (shut ? 0.0f : 2.0f), body.getY() - lift, shackleWidth * 0.5f, area.getHeight() * 0.9f,
                               0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.strokePath (shackle, juce::PathStrokeType (1.8f));
    }
};
