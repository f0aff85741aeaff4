/*
 * Fills, places and wires the intent and key controls, turning clicks and choices into commands to
 * the processor's document. addTo fills the lists before it attaches the handlers. Each handler
 * changes the document, then reports a message and asks for a refresh through the link. Values
 * come back the other way through show, with a flag that keeps the key handler quiet meanwhile.
 */
#include "IntentAndKeyRow.h"

#include "Captions.h"
#include "ChoiceNames.h"
#include "ControlIds.h"

namespace tq::ui
{

namespace
{
constexpr std::array<int, 3> quickKeyRoots { 0, 5, 9 };
} // namespace

IntentAndKeyRow::IntentAndKeyRow (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void IntentAndKeyRow::addTo (juce::Component& surface)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &intentBox, &applyButton, &rootBox, &modeBox })
        surface.addAndMakeVisible (c);
    rootBox.setComponentID (controlId::rootList);
    modeBox.setComponentID (controlId::modeList);
    for (size_t k = 0; k < keyButtons.size(); ++k)
    {
        keyButtons[k].setButtonText (tq::noteName (quickKeyRoots[k]) + " menor");
        surface.addAndMakeVisible (keyButtons[k]);
    }

    intentBox.addItemList (tq::intentChoices(), 1);
    // Item ids start at 1 because a ComboBox keeps 0 for no selection: root 9 has id 10, and the
    // handler takes the 1 off again.
    for (int root = 0; root < 12; ++root)
        rootBox.addItem (tq::noteName (root), root + 1);
    modeBox.addItemList ({ "Menor natural", "Mayor" }, 1);
    // The intent has no change handler: its choice is read when APLICAR is clicked.
    intentBox.setSelectedId (1, juce::sendNotificationAsync);

    attachHandlers();
}

void IntentAndKeyRow::attachHandlers()
{
    // Each handler holds its own copy of the root, since k is gone by the time of a click.
    for (size_t k = 0; k < keyButtons.size(); ++k)
        keyButtons[k].onClick = [this, root = quickKeyRoots[k]]
        {
            processor.document().retune (root, true);
            link.say ("Tonalidad creativa aplicada a ideas y cancion; no detectada en la bateria.");
            link.refresh();
        };

    const auto keyChanged = [this]
    {
        if (showing)
            return;
        // Both values go together whichever list changed. Mode id 1 is minor, so root id 10 with
        // mode id 2 gives retune (9, false).
        processor.document().retune (rootBox.getSelectedId() - 1, modeBox.getSelectedId() == 1);
        link.say ("Tonalidad aplicada a ideas y cancion. Comprueba instrumentos afinados y registro de voz.");
        link.refresh();
    };
    rootBox.onChange = keyChanged;
    modeBox.onChange = keyChanged;

    applyButton.onClick = [this]
    {
        processor.document().applyIntent (intentBox.getSelectedId() - 1);
        link.say (processor.document().scope.load() == tq::ideaScope
                      ? "Motivo variado. Escucha las propuestas."
                      : "Variacion aplicada solo a la seccion elegida, si esta desbloqueada.");
        link.refresh();
    };
}

void IntentAndKeyRow::show (const tq::Settings& settings, const tq::Song& view)
{
    // Returns to its earlier value when show ends, so the user's next choice gets through.
    const juce::ScopedValueSetter<bool> quiet (showing, true);
    intentBox.setSelectedId (settings.intent + 1, juce::dontSendNotification);
    rootBox.setSelectedId (view.root + 1, juce::dontSendNotification);
    modeBox.setSelectedId (view.minor ? 1 : 2, juce::dontSendNotification);
}

void IntentAndKeyRow::showIn (Tab tab)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &intentBox, &applyButton, &rootBox, &modeBox })
        c->setVisible (tab != Tab::exports);
    for (auto& b : keyButtons)
        b.setVisible (tab != Tab::exports);
}

void IntentAndKeyRow::layOut()
{
    intentBox.setBounds (20, 264, 218, 30);
    applyButton.setBounds (248, 264, 100, 30);
    rootBox.setBounds (364, 264, 62, 30);
    modeBox.setBounds (436, 264, 136, 30);
    // A step of 98 with a width of 94 leaves gaps of 4: the buttons start at 590, 688 and 786, and
    // the last ends at 880.
    for (int k = 0; k < (int) keyButtons.size(); ++k)
        keyButtons[(size_t) k].setBounds (590 + 98 * k, 264, 94, 30);
}

void IntentAndKeyRow::paint (juce::Graphics& g)
{
    caption (g, "TONALIDADES CREATIVAS: no se deducen de la bateria", 590, 294, 290);
}

} // namespace tq::ui
