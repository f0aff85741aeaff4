#pragma once

// Shaping the chosen idea in the IDEAS tab: a lock beside each layer's switch,
// OTRA TOMA and EVOLUCIONAR for the unlocked layers, and the HUMANO amount
// everything is played and written with. DESHACER steps back through them.

#include "LockButton.h"
#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace tq::ui
{

class ShapingControls final : public WindowPart
{
public:
    ShapingControls (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown == Tab::ideas)
            paint (g);
    }
    void layOut();
    void showIn (Tab tab) override;
    // Under the idea buttons: the chosen idea's take and steps, and the HUMANO label.
    void paint (juce::Graphics& g);

    void show();

private:
    void attachHandlers();

    TQProcessor& processor;
    WindowLink link;
    bool showing = false; // show() writes the controls: their handlers act only on the user's changes

    std::array<LockButton, tq::numLayers> lockButtons;
    juce::TextButton takeButton { "OTRA TOMA" };
    juce::TextButton evolveButton { "EVOLUCIONAR" };
    juce::Slider humanSlider;
    std::optional<TQProcessor::Edit> humanDrag; // one change for the host per drag of HUMANO

    JUCE_DECLARE_NON_COPYABLE (ShapingControls)
};

} // namespace tq::ui
