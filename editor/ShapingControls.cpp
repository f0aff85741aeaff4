/*
 * Links a row of lock buttons, two action buttons and a slider to the processor's document.
 * addTo() comes first: it places the controls and attaches the handlers. From then on a click goes
 * to the document, leaves a message through the link and asks the window for a refresh, while
 * show() carries the document's state back to the controls. The two directions share the showing
 * flag, which keeps a write by show() from returning as a user's change.
 */
#include "ShapingControls.h"

#include "Palette.h"

#include <algorithm>

namespace tq::ui
{

namespace
{
constexpr int humanSteps = 5; // the amount moves in fives
} // namespace

ShapingControls::ShapingControls (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void ShapingControls::addTo (juce::Component& surface)
{
    for (int layer = 0; layer < tq::numLayers; ++layer)
    {
        lockButtons[(size_t) layer].setLayer (tq::layerName (layer));
        surface.addAndMakeVisible (lockButtons[(size_t) layer]);
    }
    // The list type is spelled out because the pointers are to different component classes and
    // would not deduce to one type.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &takeButton, &evolveButton, &humanSlider })
        surface.addAndMakeVisible (c);
    takeButton.setTooltip ("OTRA TOMA: compone de nuevo las capas sin fijar de la idea elegida (las fijas conservan cada nota). "
                           "Las otras siete ideas no cambian.");
    evolveButton.setTooltip ("EVOLUCIONAR: cambia unas pocas notas de las capas sin fijar (un tono vecino, una nota partida o unida, "
                             "un golpe vecino), en la escala de cada compas.");
    humanSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The false keeps the text box editable, so an amount can be typed as well as dragged.
    humanSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 34, 16);
    // The slider snaps to the step: a position of 37 becomes 35, so the handler's rounding only
    // turns a whole double into an int.
    humanSlider.setRange (0.0, 100.0, (double) humanSteps);
    humanSlider.setTooltip ("HUMANO: mueve el inicio de cada nota (hasta 30 ms), su duracion y su velocidad, menos en los tiempos "
                            "fuertes y en los golpes; el bajo no se aparta del bombo. Suena, sale por MIDI y se exporta.");
    attachHandlers();
}

void ShapingControls::attachHandlers()
{
    // The layer is captured by value, so each button keeps its own index once the loop has ended.
    for (int layer = 0; layer < tq::numLayers; ++layer)
        lockButtons[(size_t) layer].onClick = [this, layer]
        {
            if (showing)
                return;
            const bool locked = lockButtons[(size_t) layer].getToggleState();
            processor.document().lockLayer (layer, locked);
            link.say (tq::layerName (layer) + (locked ? juce::String (" fija: OTRA TOMA y EVOLUCIONAR conservan sus notas.")
                                                      : juce::String (" libre: OTRA TOMA y EVOLUCIONAR pueden cambiarla.")));
            // Locking the last free layer also has to disable the two action buttons, which show()
            // works out from all the locks together.
            link.refresh();
        };
    takeButton.onClick = [this]
    {
        processor.document().takeAgain();
        // The selection and its shape are read after the call, so the message gives the take the
        // document now holds. Ideas count from 0 inside and from 1 in the text.
        const int idea = processor.document().selected.load();
        link.say ("Idea " + juce::String (idea + 1) + ": toma " + juce::String (processor.document().ideaShape (idea).take) +
                  " de las capas sin fijar. DESHACER vuelve a la anterior.");
        link.refresh();
    };
    evolveButton.onClick = [this]
    {
        processor.document().evolveIdea();
        const int idea = processor.document().selected.load();
        link.say ("Idea " + juce::String (idea + 1) + ": paso " + juce::String (processor.document().ideaShape (idea).steps) +
                  " de evolucion. DESHACER vuelve atras.");
        link.refresh();
    };
    // The edit opened here stays alive in the optional until the drag ends, so every
    // setHumanFeel() call between the two falls inside it.
    humanSlider.onDragStart = [this] { humanDrag.emplace (processor); };
    humanSlider.onDragEnd = [this] { humanDrag.reset(); };
    humanSlider.onValueChange = [this]
    {
        if (showing)
            return;
        const int amount = juce::roundToInt (humanSlider.getValue());
        processor.document().setHumanFeel (amount);
        link.say (amount == 0 ? juce::String ("HUMANO 0: cada nota en la reticula, como la escribio el compositor.")
                              : "HUMANO " + juce::String (amount) + ": lo que suena, sale por MIDI y se exporta lleva mano humana.");
    };
}

void ShapingControls::show()
{
    // The setter puts the flag back when show() returns, whichever way it leaves.
    const juce::ScopedValueSetter<bool> quiet (showing, true);
    const auto locks = processor.document().layerLocks();
    for (int layer = 0; layer < tq::numLayers; ++layer)
        lockButtons[(size_t) layer].setToggleState (locks[(size_t) layer], juce::dontSendNotification);
    humanSlider.setValue (processor.document().humanFeel(), juce::dontSendNotification);
    // With every layer locked there is nothing left to recompose or evolve, so both buttons go
    // grey; one free layer is enough to enable them.
    const bool everythingLocked = std::all_of (locks.begin(), locks.end(), [] (bool l) { return l; });
    takeButton.setEnabled (! everythingLocked);
    evolveButton.setEnabled (! everythingLocked);
}

void ShapingControls::showIn (Tab tab)
{
    // Only visibility follows the tab; whether the buttons are enabled stays with show().
    for (juce::Component* c : std::initializer_list<juce::Component*> { &takeButton, &evolveButton, &humanSlider })
        c->setVisible (tab == Tab::ideas);
    for (auto& lock : lockButtons)
        lock.setVisible (tab == Tab::ideas);
}

void ShapingControls::layOut()
{
    // Columns are 108 apart from x = 20 and the lock sits 86 into its column: layer 0 lands at x =
    // 106, layer 1 at 214.
    for (int layer = 0; layer < tq::numLayers; ++layer)
        lockButtons[(size_t) layer].setBounds (20 + 108 * layer + 86, 314, 20, 28);
    takeButton.setBounds (646, 208, 96, 36);
    evolveButton.setBounds (748, 208, 132, 36);
    humanSlider.setBounds (740, 246, 140, 18);
}

void ShapingControls::paint (juce::Graphics& g)
{
    const int idea = processor.document().selected.load();
    const auto shape = processor.document().ideaShape (idea);
    g.setColour (tq::palette::dimText);
    g.setFont (juce::FontOptions (11.0f));
    // An idea with no takes and no steps gets no caption. Index 3 with take 2 and one step reads
    // "Idea 4: toma 2, 1 paso"; 0 or 2 steps take the plural.
    if (shape.take > 0 || shape.steps > 0)
        g.drawText ("Idea " + juce::String (idea + 1) + ": toma " + juce::String (shape.take) + ", " + juce::String (shape.steps) +
                        (shape.steps == 1 ? " paso" : " pasos"),
                    480, 244, 200, 20, juce::Justification::centredRight, true);
    // Right-aligned to end at x = 738, just before the slider at 740.
    g.drawText ("HUMANO", 686, 244, 52, 20, juce::Justification::centredRight, true);
}

} // namespace tq::ui
