// After each import the loop is heard for the genre it sounds like; when that
// is a genre, heard with confidence, other than the one the ideas are written
// in, a button offers it ("Suena a dembow: USAR DEMBOW"), and one click writes
// the eight ideas of that genre.

#include "GenreOffer.h"

#include "ControlIds.h"
#include "Palette.h"

namespace tq::ui
{

namespace
{

// Below this the ear is guessing: nothing is offered.
constexpr double offeredConfidence = 0.6;

} // namespace

juce::Font GenreOffer::SmallText::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (juce::FontOptions (11.5f));
}

GenreOffer::GenreOffer (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

GenreOffer::~GenreOffer()
{
    button.setLookAndFeel (nullptr);
}

// A plain button with the accent in its text, as the tempo offer.
void GenreOffer::addTo (juce::Component& surface)
{
    surface.addChildComponent (button);
    button.setComponentID (controlId::genreOffer);
    button.setLookAndFeel (&look);
    button.setColour (juce::TextButton::buttonColourId, tq::palette::buttonFill);
    button.setColour (juce::ComboBox::outlineColourId, tq::palette::outline);
    button.setColour (juce::TextButton::textColourOffId, tq::palette::accent.brighter (0.35f));
    button.onClick = [this] { take(); };
}

void GenreOffer::layOut()
{
    button.setBounds (472, 110, 160, 30);
}

void GenreOffer::listenTo (const tq::Rhythm& rhythm)
{
    withdraw();
    hearing.ask ([rhythm, listen = ear] { return listen != nullptr ? listen (rhythm) : tq::hearGenre (rhythm); },
                 [this] (const tq::HeardGenre& found) { heard (found); });
}

void GenreOffer::heard (const tq::HeardGenre& found)
{
    if (found.genre <= tq::classicGenre || found.genre >= tq::numGenres || found.confidence < offeredConfidence ||
        found.genre == processor.document().musicalSettings().genre || (mayShow != nullptr && ! mayShow()))
        return;

    offeredGenre = found.genre;
    const auto name = tq::genreName (found.genre);
    button.setButtonText ("Suena a " + name.toLowerCase() + ": USAR " + name.toUpperCase());
    button.setTooltip (found.evidence.isNotEmpty() ? found.evidence : "Suena a " + name.toLowerCase());
    button.setVisible (true);
}

void GenreOffer::take()
{
    const int genre = offeredGenre;
    withdraw();
    auto s = processor.document().musicalSettings();
    s.genre = genre;
    processor.document().setMusicalSettings (s);
    link.say ("Ocho ideas de " + tq::genreName (genre) + ", el genero al que suena tu loop. La cancion existente se conserva.");
    link.refresh();
}

void GenreOffer::withdraw()
{
    hearing.forget();
    offeredGenre = tq::classicGenre;
    button.setVisible (false);
}

void GenreOffer::show (int chosenGenre)
{
    if (button.isVisible() && chosenGenre == offeredGenre)
        withdraw();
}

} // namespace tq::ui
