/*
 * Sends one button's click to one of two undo calls in the document, chosen by the tab that
 * showIn() last stored, then reports whether there was anything to undo and refreshes the window.
 */
#include "UndoButton.h"

namespace tq::ui
{

UndoButton::UndoButton (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void UndoButton::addTo (juce::Component& surface)
{
    surface.addAndMakeVisible (button);
    button.onClick = [this] { undo(); };
}

void UndoButton::undo()
{
    if (tab == Tab::ideas)
        link.say (processor.document().undoIdeaShape() ? "Idea devuelta a como estaba antes de la ultima toma o evolucion."
                                                       : "No hay tomas ni evoluciones de ideas para deshacer.");
    else
        link.say (processor.document().undoArrangement() ? "Ultimo cambio de cancion deshecho."
                                                         : "No hay cambios de cancion para deshacer.");
    link.refresh();
}

void UndoButton::showIn (Tab shownTab)
{
    tab = shownTab;
    button.setVisible (tab != Tab::exports);
}

// Goes by the stored tab, so showIn() must run first or the button takes the previous tab's place.
void UndoButton::layOut()
{
    button.setBounds (tab == Tab::ideas ? juce::Rectangle<int> (790, 162, 90, 30) : juce::Rectangle<int> (702, 162, 98, 30));
}

} // namespace tq::ui
