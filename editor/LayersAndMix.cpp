#include "LayersAndMix.h"

#include "ControlIds.h"

namespace tq::ui
{

namespace
{
constexpr std::array<const char*, tq::numLayers> layerLabels { "Motivo", "Acordes", "Respuesta", "Bajo / 808", "Guia vocal" };
} // namespace

LayersAndMix::LayersAndMix (TQProcessor& owner) : processor (owner) {}

void LayersAndMix::addTo (juce::Component& surface)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &drumsToggle, &ambienceToggle, &gainSlider })
        surface.addAndMakeVisible (c);
    gainSlider.setComponentID (controlId::gain);
    for (int k = 0; k < (int) layerToggles.size(); ++k)
    {
        layerToggles[(size_t) k].setButtonText (layerLabels[(size_t) k]);
        surface.addAndMakeVisible (layerToggles[(size_t) k]);
    }

    gainSlider.setRange (0.0, 0.8, 0.01);
    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Opening the window changes nothing: the slider shows the processor's
    // level without its handler, which acts only on the user's changes.
    showGain();

    attachHandlers();
}

// Each switch is one change for the host; none needs the other controls refreshed.
void LayersAndMix::attachHandlers()
{
    for (int k = 0; k < (int) layerToggles.size(); ++k)
        layerToggles[(size_t) k].onClick = [this, k]
        {
            const TQProcessor::Edit edit (processor);
            processor.playerControls().setLayer (k, layerToggles[(size_t) k].getToggleState());
        };
    gainSlider.onValueChange = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setGain ((float) gainSlider.getValue());
    };
    drumsToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setDrums (drumsToggle.getToggleState());
    };
    ambienceToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setAmbience (ambienceToggle.getToggleState());
    };
}

void LayersAndMix::show()
{
    for (int k = 0; k < (int) layerToggles.size(); ++k)
        layerToggles[(size_t) k].setToggleState (processor.switches().layers[(size_t) k].load(), juce::dontSendNotification);
    drumsToggle.setToggleState (processor.switches().drums.load(), juce::dontSendNotification);
    ambienceToggle.setToggleState (processor.switches().effects.load(), juce::dontSendNotification);
}

void LayersAndMix::showGain()
{
    gainSlider.setValue ((double) processor.switches().gain.load(), juce::dontSendNotification);
}

// The ambience switch shows in every tab: the export tab has no layer row.
void LayersAndMix::showIn (Tab tab)
{
    drumsToggle.setVisible (tab != Tab::exports);
    gainSlider.setVisible (tab != Tab::exports);
    for (auto& toggle : layerToggles)
        toggle.setVisible (tab != Tab::exports);
}

void LayersAndMix::layOut (Tab tab)
{
    for (int k = 0; k < (int) layerToggles.size(); ++k)
        layerToggles[(size_t) k].setBounds (20 + 108 * k, 314, 86, 28);
    drumsToggle.setBounds (568, 314, 132, 28);
    gainSlider.setBounds (810, 314, 70, 28);
    // The export tab shares the row under its lists with the ambience switch,
    // which moves there from its place beside the drums switch.
    ambienceToggle.setBounds (tab == Tab::exports ? juce::Rectangle<int> (530, 216, 130, 32) : juce::Rectangle<int> (700, 314, 106, 28));
}

} // namespace tq::ui
