#pragma once

// The names of the choices a user makes for the ideas, as the window's lists
// and the command line show them: one list a choice, its names in the order of
// the choice's stored numbers (a Settings field's value is its index here).

#include <juce_core/juce_core.h>

namespace tq
{

// Settings::style: "AUTO: comparar direcciones", then the four directions (styleName).
const juce::StringArray& styleChoices();

// Settings::flow: "AUTO: seguir / responder", "Seguir mis golpes", "Responder en huecos".
const juce::StringArray& grooveChoices();

// Settings::density: "Espacio para voz", "Equilibrada", "Activa".
const juce::StringArray& densityChoices();

// Settings::intent, by Intent: "Desarrollar motivo" ... "Energia + gancho".
const juce::StringArray& intentChoices();

// Settings::voicing, by Voicing: "Fundamental", "Conducida".
const juce::StringArray& voicingChoices();

// Settings::genre, by Genre (genreName): "Clasico", "Trap" ... "Pop latino".
const juce::StringArray& genreChoices();

} // namespace tq
