/*
 * Fills the idea controls, passes the user's choices to the processor and shows its state again. A
 * handler reads the current settings, changes its own fields and writes them back; show() goes the
 * other way, with the showing flag raised so that its writes are not taken for choices. show()
 * also records the idea and transposition it displayed, which keyboardMoved() compares with the
 * processor's live values. Visibility is kept apart in showIn(), since it depends on the tab and
 * on the keyboard switch. List item IDs are the stored value plus one throughout.
 */
#include "IdeasTab.h"

#include "Captions.h"
#include "ChoiceNames.h"
#include "ControlIds.h"

namespace tq::ui
{

namespace
{

// The idea buttons name a classic idea's direction and whether it sits on
// the hits (S) or answers in the gaps (R).
juce::String ideaLabel (int index, int direction, bool follows)
{
    // Directions other than 1, 2 and 3 fall through to RAP. Index 0 with direction 3 on the hits
    // gives "1 TRAP S".
    const char* code = direction == 1 ? "NOC" : direction == 2 ? "OLD" : direction == 3 ? "TRAP" : "RAP";
    return juce::String (index + 1) + " " + code + (follows ? " S" : " R");
}

// A genre idea's button gives its name up to the description, which its
// tooltip and the caption under the ideas give in full.
juce::String genreIdeaLabel (const tq::Song& idea)
{
    const auto name = tq::genreIdeaName (idea);
    return name.containsChar (':') ? name.upToFirstOccurrenceOf (":", false, false).trim() : name;
}

} // namespace

IdeasTab::IdeasTab (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void IdeasTab::addTo (juce::Component& surface)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &genreBox, &styleBox, &flowBox, &densityBox, &soundBox,
                                                                        &createSongButton, &keyboardToggle, &keyShiftLabel })
        surface.addAndMakeVisible (c);
    for (size_t i = 0; i < ideaButtons.size(); ++i)
    {
        ideaButtons[i].setComponentID (controlId::ideaButton ((int) i + 1));
        surface.addAndMakeVisible (ideaButtons[i]);
    }
    genreBox.setComponentID (controlId::genreList);
    styleBox.setComponentID (controlId::styleList);

    keyboardToggle.setTooltip ("TECLADO: C1 a G1 eligen la idea 1 a 8 en el siguiente compas (al momento si no suena); "
                               "C2 a B2 transportan lo que suena 0 a 11 semitonos desde la siguiente nota (C2: sin transporte). "
                               "Las demas teclas suenan y pasan a la salida MIDI.");
    keyShiftLabel.setJustificationType (juce::Justification::centredRight);
    keyShiftLabel.setFont (juce::FontOptions (13.0f));

    // A combo box keeps ID 0 for "nothing selected", so IDs are shifted up by one. The first item
    // must be the classic genre and the rest must follow in genre order, because the handler
    // recovers the genre as ID - 1.
    genreBox.addItemList (tq::genreChoices(), tq::classicGenre + 1);
    genreBox.setTooltip ("GENERO: Clasico compara las cuatro direcciones; un genero escribe sus ocho ideas a su manera "
                         "(progresiones, acordes, 808 y topline).");
    styleBox.addItemList (tq::styleChoices(), 1);
    flowBox.addItemList (tq::grooveChoices(), 1);
    densityBox.addItemList (tq::densityChoices(), 1);
    // Position decides the sound: the fifth entry has ID 5 and reaches setSound() as 4. Inserting
    // or reordering entries changes which sound each name selects.
    soundBox.addItemList (
        { "DI Dazira - keys", "ZE Ziro - pluck", "VA Dezez - pad", "RU Didad - bell", "RU Divu - lead", "RE Dorad - mallet" }, 1);

    attachHandlers();
}

void IdeasTab::attachHandlers()
{
    // The index is captured by value, so each button keeps its own idea. Clicking does not move
    // the highlight by itself; show() sets it from the document's selection.
    for (int i = 0; i < (int) ideaButtons.size(); ++i)
        ideaButtons[(size_t) i].onClick = [this, i]
        {
            processor.document().select (i);
            link.say ("Idea seleccionada. Compara con tus drums o crea su estructura.");
            link.refresh();
        };

    // One handler serves three lists: whichever changed, all three are read again.
    const auto settingsChanged = [this]
    {
        if (showing)
            return;
        // Starting from the document's settings keeps the fields these lists do not show, such as
        // the genre and the chord progression.
        auto s = processor.document().musicalSettings();
        s.style = styleBox.getSelectedId() - 1;
        s.flow = flowBox.getSelectedId() - 1;
        s.density = densityBox.getSelectedId() - 1;
        processor.document().setMusicalSettings (s);
        link.say ("Ideas actualizadas. La cancion existente se conserva.");
        link.refresh();
    };
    genreBox.onChange = [this]
    {
        if (showing)
            return;
        // Only the genre is replaced; style, flow and density stay as the document has them.
        auto s = processor.document().musicalSettings();
        s.genre = genreBox.getSelectedId() - 1;
        processor.document().setMusicalSettings (s);
        link.say (s.genre == tq::classicGenre ? juce::String ("Ideas clasicas: cuatro direcciones. La cancion existente se conserva.")
                                              : "Ocho ideas de " + tq::genreName (s.genre) + ". La cancion existente se conserva.");
        link.refresh();
    };
    styleBox.onChange = settingsChanged;
    flowBox.onChange = settingsChanged;
    densityBox.onChange = settingsChanged;

    soundBox.onChange = [this]
    {
        if (showing)
            return;
        // The sound belongs to the player, not to the musical settings, so the ideas are left
        // alone. The Edit opens after the check above, so a write from show() never starts one.
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setSound (soundBox.getSelectedId() - 1);
    };

    createSongButton.onClick = [this]
    {
        // The arrangement is made before the tab changes, so the song tab opens on the new
        // structure.
        processor.document().createArrangement();
        link.say ("Estructura de 60 compases creada. El WAV guia se repite con cambios de nivel.");
        onTab (Tab::song);
    };
    keyboardToggle.onClick = [this]
    {
        // The toggle already holds its new state here. It also decides, in showIn(), whether the
        // transposition label is seen.
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setKeyboard (keyboardToggle.getToggleState());
        link.refresh();
    };
}

void IdeasTab::show (const tq::Settings& settings)
{
    // Raised for the whole method and restored on every way out, so a list handler called
    // meanwhile returns at once.
    const juce::ScopedValueSetter<bool> quiet (showing, true);
    genreBox.setSelectedId (settings.genre + 1, juce::dontSendNotification);
    styleBox.setSelectedId (settings.style + 1, juce::dontSendNotification);
    flowBox.setSelectedId (settings.flow + 1, juce::dontSendNotification);
    densityBox.setSelectedId (settings.density + 1, juce::dontSendNotification);
    soundBox.setSelectedId (processor.switches().preset.load() + 1, juce::dontSendNotification);

    // Read once, because the keyboard can change the selection from the audio side. The highlight
    // and shownIdea then agree, and a change arriving during the loop still differs from
    // shownIdea, so keyboardMoved() reports it.
    const int chosenIdea = processor.document().selected.load();
    for (int i = 0; i < (int) ideaButtons.size(); ++i)
    {
        auto& button = ideaButtons[(size_t) i];
        const auto idea = processor.document().idea (i);
        // The idea's own genre chooses the label, not the genre in the settings. A classic idea at
        // index 2 with direction 2, answering in the gaps, reads "3 OLD R".
        const bool genreIdea = idea.genre != tq::classicGenre;
        button.setButtonText (genreIdea ? genreIdeaLabel (idea) : ideaLabel (i, idea.direction, processor.document().follows (i)));
        // The empty string clears a tooltip left from an earlier genre idea.
        button.setTooltip (genreIdea ? tq::genreIdeaName (idea) : juce::String());
        button.setToggleState (i == chosenIdea, juce::dontSendNotification);
    }
    keyboardToggle.setToggleState (processor.switches().keyboard.load(), juce::dontSendNotification);
    shownIdea = chosenIdea;
    // The label below is built from this stored copy, so the text and the value compared later
    // cannot disagree.
    shownShift = processor.switches().keyShift.load();
    keyShiftLabel.setText ("Transporte del teclado: +" + juce::String (shownShift), juce::dontSendNotification);
}

bool IdeasTab::keyboardMoved() const
{
    // Nothing is reset here: the answer stays true until show() records the new values or the old
    // ones return. Both records start at -1, outside the button indices.
    return processor.document().selected.load() != shownIdea || processor.switches().keyShift.load() != shownShift;
}

void IdeasTab::showIn (Tab tab)
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &genreBox, &styleBox, &flowBox, &densityBox, &soundBox,
                                                                        &createSongButton, &keyboardToggle })
        c->setVisible (tab == Tab::ideas);
    // Left out of the list above because it needs the keyboard switched on as well as the tab. The
    // switch is read only at this call, so showIn() must run again after it changes.
    keyShiftLabel.setVisible (tab == Tab::ideas && processor.switches().keyboard.load());
    for (auto& b : ideaButtons)
        b.setVisible (tab == Tab::ideas);
}

void IdeasTab::layOut()
{
    // The lists sit 6 apart: the first ends at 20 + 118 = 138 and the next starts at 144. Widening
    // one means moving those to its right.
    genreBox.setBounds (20, 162, 118, 30);
    styleBox.setBounds (144, 162, 196, 30);
    flowBox.setBounds (346, 162, 178, 30);
    densityBox.setBounds (530, 162, 132, 30);
    soundBox.setBounds (668, 162, 116, 30);
    // A stride of 78 and a width of 72 keep the same gap of 6; the eighth button runs from 566 to
    // 638.
    for (int i = 0; i < (int) ideaButtons.size(); ++i)
        ideaButtons[(size_t) i].setBounds (20 + 78 * i, 208, 72, 36);
    createSongButton.setBounds (20, 491, 156, 32);
    keyboardToggle.setBounds (770, 491, 110, 32);
    // Shares its row with the caption drawn in paint(), which starts at 20 and is given a width of
    // 340; 366 keeps the label clear of it.
    keyShiftLabel.setBounds (366, 244, 176, 18);
}

void IdeasTab::paint (juce::Graphics& g)
{
    caption (g, "GENERO / DIRECCION / GROOVE / DENSIDAD / SONIDO", 20, 143, 860);
    // A genre idea is named in full under the ideas; the classic ones by the key to their codes.
    const auto chosen = processor.document().idea (processor.document().selected.load());
    // The number shown counts from 1, as on the classic buttons: selection 2 is captioned "Idea 3:
    // " and the full name, including the description that genreIdeaLabel() cuts off.
    caption (g,
             chosen.genre != tq::classicGenre
                 ? "Idea " + juce::String (processor.document().selected.load() + 1) + ": " + tq::genreIdeaName (chosen)
                 : juce::String ("NOC: nocturno | OLD: clasico | S: sigue golpes | R: responde en huecos"),
             20, 244, 340);
}

} // namespace tq::ui
