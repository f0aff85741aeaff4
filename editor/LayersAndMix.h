#pragma once

// What is heard: a switch for each of the five layers, the user's drums under
// them, the ambience and the level. The layers' switches also choose what a
// WAV export holds.

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tq::ui
{

class LayersAndMix final : public WindowPart
{
public:
    explicit LayersAndMix (TQProcessor& processor);

    void addTo (juce::Component& surface) override;
    void layOut (Tab tab) override;
    void showIn (Tab tab) override;

    void show();
    // The processor's level on the slider, without the slider's handler.
    void showGain();

private:
    void attachHandlers();

    TQProcessor& processor;

    std::array<juce::ToggleButton, tq::numLayers> layerToggles;
    juce::ToggleButton drumsToggle { "Oir mis drums" };
    juce::ToggleButton ambienceToggle { "Ambiente FX" };
    juce::Slider gainSlider;

    JUCE_DECLARE_NON_COPYABLE (LayersAndMix)
};

} // namespace tq::ui
