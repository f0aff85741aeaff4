#pragma once

// The row the IDEAS and CANCION tabs share for changing what plays: the
// variation intent with APLICAR, and the key (root, mode and three quick
// minor keys). Either acts on the ideas or on the song as the scope says.

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq::ui
{

class IntentAndKeyRow final : public WindowPart
{
public:
    IntentAndKeyRow (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown != Tab::exports)
            paint (g);
    }
    void layOut();
    void showIn (Tab tab) override;
    // Over the quick keys: where the keys come from.
    void paint (juce::Graphics& g);

    void show (const tq::Settings& settings, const tq::Song& view);

private:
    void attachHandlers();

    TQProcessor& processor;
    WindowLink link;
    bool showing = false; // show() writes the controls: their handlers act only on the user's changes

    juce::ComboBox intentBox;
    juce::TextButton applyButton { "APLICAR" };
    juce::ComboBox rootBox, modeBox;
    std::array<juce::TextButton, 3> keyButtons;

    JUCE_DECLARE_NON_COPYABLE (IntentAndKeyRow)
};

} // namespace tq::ui
