// The lists of ChoiceNames.h, each written once.

#include "ChoiceNames.h"

#include "Genres.h"
#include "Model.h"

namespace tq
{

// Hands out each list of choices by reference to one array, built on the first call and kept for
// the life of the program. Entries 1 to 4 of the style list and all genre entries come from
// styleName and genreName.
const juce::StringArray& styleChoices()
{
    static const juce::StringArray names { "AUTO: comparar direcciones", styleName (1), styleName (2), styleName (3), styleName (4) };
    return names;
}

const juce::StringArray& grooveChoices()
{
    static const juce::StringArray names { "AUTO: seguir / responder", "Seguir mis golpes", "Responder en huecos" };
    return names;
}

const juce::StringArray& densityChoices()
{
    static const juce::StringArray names { "Espacio para voz", "Equilibrada", "Activa" };
    return names;
}

const juce::StringArray& intentChoices()
{
    static const juce::StringArray names { "Desarrollar motivo",   "Mas pegajosa",          "Mas oscura",
                                           "Mas espacio para voz", "Seguir mas mis golpes", "Energia + gancho" };
    // Checked in debug builds only: a changed numIntents still compiles with the old list.
    jassert (names.size() == numIntents);
    return names;
}

const juce::StringArray& voicingChoices()
{
    static const juce::StringArray names { "Fundamental", "Conducida" };
    jassert (names.size() == numVoicings);
    return names;
}

const juce::StringArray& genreChoices()
{
    // The lambda fills the list once, so entry i is genreName (i), counted from 0.
    static const juce::StringArray names = []
    {
        juce::StringArray all;
        for (int genre = 0; genre < numGenres; ++genre)
            all.add (genreName (genre));
        return all;
    }();
    return names;
}

} // namespace tq
