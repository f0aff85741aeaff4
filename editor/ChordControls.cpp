/*
 * Lets the user choose the ideas' chord progression, the chord of each bar and the voicing. For
 * display, show() rewrites the lists if the mode differs, then selects the items that match the
 * stored settings, sending no notifications. For input, the handlers turn an item's id back into a
 * progression, chord or voicing, store it with the document's setMusicalSettings, then send a
 * status text and a refresh through the link. Ids are decoded by position, so the lists, the id
 * constants and listsMinor have to agree. showIn() and paint() depend on what is already selected
 * and visible, so they come after show().
 */
#include "ChordControls.h"

#include "Captions.h"
#include "ChoiceNames.h"

#include <algorithm>

namespace tq::ui
{

namespace
{

// Ids start at 1 because a juce::ComboBox uses 0 for "nothing selected".
constexpr int automaticId = 1;
constexpr int firstNamedId = 2;

// "Propia" comes straight after the named progressions, so its id follows the length of the mode's
// list: with 10 of them on ids 2 to 11, it is 12.
int ownId (bool minor)
{
    return firstNamedId + (int) tq::namedProgressions (minor).size();
}

// A bar list's items: the key's seven chords (ids 1...7, the degree + 1),
// then the chords producers take from outside the key, then the colours.
constexpr int firstOutsideId = 101;
// The bar handler tests the ranges from the highest start down, so each group has to end before
// the next one begins. The longer outside list has eight chords and ends at 108, well below 201.
constexpr int firstColourId = 201;

using Q = tq::ChordQuality;

// The borrowed and dominant chords each mode offers, as their numerals say.
const std::vector<tq::Chord>& chordsOutsideTheKey (bool minor)
{
    // Each entry is a degree counted from 0, an accidental and a quality. The position in the list
    // gives the item's id, so { 3, 0, Q::major }, third here, is item 103.
    static const std::vector<tq::Chord> inMinor {
        { 4, 0, Q::major },      // V: the major dominant
        { 1, -1, Q::major },     // bII
        { 3, 0, Q::major },      // IV: the Dorian lift
        { 0, 0, Q::major },      // I: the major tonic
        { 3, 1, Q::diminished }, // #ivo: leading into V
        { 6, 1, Q::diminished }, // #viio: leading into i
    };
    static const std::vector<tq::Chord> inMajor {
        { 6, -1, Q::major }, // bVII
        { 5, -1, Q::major }, // bVI
        { 2, -1, Q::major }, // bIII
        { 3, 0, Q::minor },  // iv: borrowed from the minor
        { 1, 0, Q::major },  // II: the dominant of V
        { 2, 0, Q::major },  // III: the dominant of vi
        { 5, 0, Q::major },  // VI: the dominant of ii
        { 1, -1, Q::major }, // bII
    };
    return minor ? inMinor : inMajor;
}

// Index i of this array and of colourNames is the same colour and gives item 201 + i, so both need
// the same order.
constexpr std::array<tq::ChordColour, 6> colours { tq::ChordColour::style,   tq::ChordColour::triad,        tq::ChordColour::sixth,
                                                   tq::ChordColour::seventh, tq::ChordColour::majorSeventh, tq::ChordColour::add9 };
constexpr std::array<const char*, 6> colourNames { "Color: del estilo", "Color: triada", "Color: 6",
                                                   "Color: 7",          "Color: maj7",   "Color: add9" };

} // namespace

void addNamedProgressions (juce::ComboBox& box, bool minor, int firstId)
{
    // An item's id minus firstId is its index in this list, but only for the same mode; the reader
    // of the id has to ask for the list with that mode.
    const auto& named = tq::namedProgressions (minor);
    for (int i = 0; i < (int) named.size(); ++i)
        box.addItem (tq::progressionName (named[(size_t) i], minor), firstId + i);
}

ChordControls::ChordControls (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void ChordControls::addTo (juce::Component& surface)
{
    surface.addAndMakeVisible (progressionBox);
    surface.addAndMakeVisible (voicingBox);
    for (auto& box : barChordBoxes)
        surface.addAndMakeVisible (box);
    // Ids are the voicing plus one; show() adds the one and the handler takes it off again.
    voicingBox.addItemList (tq::voicingChoices(), tq::rootPositionVoicing + 1);
    progressionBox.setTooltip ("Progresion de acordes de las ideas: Automatica (segun direccion e intencion), "
                               "una de la lista o Propia (elige el acorde de cada compas, de la tonalidad o prestado, y su color). "
                               "Todas las capas la siguen.");
    voicingBox.setTooltip ("Voicing de los acordes: Fundamental (cada acorde desde su raiz) o Conducida (cada acorde en la "
                           "inversion mas cercana al anterior: las voces se mueven poco). El bajo toca siempre la raiz.");
    attachHandlers();
}

// The named progressions and the bar choices read as numerals of the mode
// shown, so they are written again whenever the mode changes.
void ChordControls::fillLists (bool minor)
{
    // listsMinor is empty until the first call, so that call fills the lists in either mode. Later
    // calls in the same mode leave them alone.
    if (listsMinor == minor)
        return;
    listsMinor = minor;

    // Clearing also drops the selection, which show() sets again after this method returns.
    progressionBox.clear (juce::dontSendNotification);
    progressionBox.addItem ("Automatica", automaticId);
    addNamedProgressions (progressionBox, minor, firstNamedId);
    progressionBox.addItem ("Propia", ownId (minor));

    const auto& outside = chordsOutsideTheKey (minor);
    for (auto& box : barChordBoxes)
    {
        box.clear (juce::dontSendNotification);
        box.addSectionHeading ("De la tonalidad");
        for (int degree = 0; degree < 7; ++degree)
            box.addItem (tq::romanNumeral (degree, minor), degree + 1);
        box.addSectionHeading ("Prestados y dominantes");
        for (int i = 0; i < (int) outside.size(); ++i)
            box.addItem (tq::chordNumeral (outside[(size_t) i], minor), firstOutsideId + i);
        box.addSectionHeading ("Color del acorde");
        for (int i = 0; i < (int) colours.size(); ++i)
            box.addItem (colourNames[(size_t) i], firstColourId + i);
    }
}

void ChordControls::show (const tq::Progression& progression, bool minor)
{
    // Puts the old value back on leaving the method, whichever way it is left.
    const juce::ScopedValueSetter<bool> quiet (showing, true);
    fillLists (minor);
    int id = automaticId;
    if (progression.kind == tq::Progression::own)
    {
        id = ownId (minor);
    }
    else if (progression.kind == tq::Progression::named)
    {
        // A named progression is found by its chords, not by a stored index: the third in the list
        // gets id 2 + 2 = 4. Chords that the shown mode's list does not hold are displayed as
        // "Propia".
        const auto& named = tq::namedProgressions (minor);
        const auto found = std::find (named.begin(), named.end(), progression.chords);
        id = found == named.end() ? ownId (minor) : firstNamedId + (int) (found - named.begin());
    }
    progressionBox.setSelectedId (id, juce::dontSendNotification);
    voicingBox.setSelectedId (processor.document().musicalSettings().voicing + 1, juce::dontSendNotification);

    // The bar choices show the chords the selected idea plays, ready to be
    // changed one at a time: an item of the list, or the numeral written
    // out where a colour makes it none of them.
    const auto chords = chordsOfSelectedIdea();
    const auto& outside = chordsOutsideTheKey (minor);
    for (size_t bar = 0; bar < barChordBoxes.size(); ++bar)
    {
        auto& box = barChordBoxes[bar];
        // The lookup in the outside list is by equality, so the chord is first put in the same
        // terms the bar handler stores. A chord of the key takes its degree plus one, so degree 4
        // selects item 5.
        const auto chord = tq::inKeyTerms (chords[bar], minor);
        const auto listed = std::find (outside.begin(), outside.end(), chord);
        if (chord.isKeyChord())
            box.setSelectedId (chord.degree + 1, juce::dontSendNotification);
        else if (listed != outside.end())
            box.setSelectedId (firstOutsideId + (int) (listed - outside.begin()), juce::dontSendNotification);
        else
            box.setText (tq::chordNumeral (chord, minor), juce::dontSendNotification);
    }
}

// The answer depends on the selected idea's direction and on the intent as well as on the stored
// progression, so it has to be asked again after any of them changes.
tq::Chords ChordControls::chordsOfSelectedIdea() const
{
    const auto settings = processor.document().musicalSettings();
    const auto idea = processor.document().idea (processor.document().selected.load());
    return tq::progressionChords (settings.progression, idea.direction, settings.intent);
}

void ChordControls::attachHandlers()
{
    progressionBox.onChange = [this]
    {
        if (showing)
            return;
        const int id = progressionBox.getSelectedId();
        // Stays as constructed for "Automatica", whose id is below firstNamedId.
        tq::Progression progression;
        // Ids are decoded with the mode the lists were written in, which is what the user saw when
        // choosing.
        const bool minor = listsMinor.value_or (true);
        // "Propia" has to be tested first: its id is also above firstNamedId and would index one
        // past the end of the named progressions.
        if (id == ownId (minor))
            progression = { tq::Progression::own, chordsOfSelectedIdea() }; // start from what plays
        else if (id >= firstNamedId)
            progression = { tq::Progression::named, tq::namedProgressions (minor)[(size_t) (id - firstNamedId)] };
        setProgression (progression);
    };
    for (size_t bar = 0; bar < barChordBoxes.size(); ++bar)
        barChordBoxes[bar].onChange = [this, bar]
        {
            if (showing)
                return;
            const int id = barChordBoxes[bar].getSelectedId();
            if (id == 0)
                return; // a numeral written out, not a choice
            const bool minor = listsMinor.value_or (true);
            // All four chords are taken from what plays and one is replaced, so changing a single
            // bar of an automatic or named progression turns it into an own one with the other
            // three bars kept.
            auto chords = chordsOfSelectedIdea();
            auto& chord = chords[bar];
            // Read before the chord is overwritten below, since the new chord would otherwise lose
            // the bar's colour.
            const auto colour = tq::validChord (chord, minor).colour;
            // A new chord keeps the bar's colour; a colour keeps its chord.
            if (id >= firstColourId)
                chord = tq::validChord ({ chord.degree, chord.accidental, chord.quality, colours[(size_t) (id - firstColourId)] }, minor);
            else if (id >= firstOutsideId)
                chord = tq::validChord (chordsOutsideTheKey (minor)[(size_t) (id - firstOutsideId)], minor);
            else
                chord = tq::Chord (id - 1);
            // A style colour needs no carrying over, so a plain choice stays exactly as picked
            // from the list.
            if (id < firstColourId && colour != tq::ChordColour::style)
                chord = tq::validChord ({ chord.degree, chord.accidental, chord.quality, colour }, minor);
            setProgression ({ tq::Progression::own, tq::inKeyTerms (chords, minor) });
        };
    voicingBox.onChange = [this]
    {
        if (showing)
            return;
        auto settings = processor.document().musicalSettings();
        // With nothing selected the id is 0, which gives -1 and is held at 0.
        settings.voicing = juce::jlimit (0, tq::numVoicings - 1, voicingBox.getSelectedId() - 1);
        processor.document().setMusicalSettings (settings);
        link.say (
            settings.voicing == tq::ledVoicing
                ? juce::String ("Voicing conducido: cada acorde en la inversion mas cercana al anterior. La cancion existente se conserva.")
                : juce::String ("Voicing desde la fundamental. La cancion existente se conserva."));
        link.refresh();
    };
}

void ChordControls::setProgression (const tq::Progression& progression)
{
    // The whole settings are read, changed in one field and written back, so style, flow, density
    // and the rest survive.
    auto settings = processor.document().musicalSettings();
    settings.progression = progression;
    processor.document().setMusicalSettings (settings);
    const bool minor = processor.document().song().minor;
    link.say (progression.isAutomatic()
                  ? juce::String ("Acordes automaticos: cada direccion elige los suyos. La cancion existente se conserva.")
                  : "Acordes " + tq::progressionName (progression.chords, minor) + " en las ocho ideas. La cancion existente se conserva.");
    link.refresh();
}

void ChordControls::showIn (Tab tab)
{
    progressionBox.setVisible (tab == Tab::ideas);
    voicingBox.setVisible (tab == Tab::ideas);
    // The ids run from 1 without gaps, so the last item's id equals the number of items. An item
    // added after "Propia" would break this test.
    const bool ownChords = progressionBox.getSelectedId() == progressionBox.getNumItems(); // "Propia" is the last
    for (auto& box : barChordBoxes)
        box.setVisible (tab == Tab::ideas && ownChords);
}

void ChordControls::layOut()
{
    progressionBox.setBounds (246, 491, 150, 32);
    // The four boxes start at 402, 466, 530 and 594; the last ends at 654, six units short of the
    // voicing list.
    for (int bar = 0; bar < (int) barChordBoxes.size(); ++bar)
        barChordBoxes[(size_t) bar].setBounds (402 + 64 * bar, 491, 60, 32);
    voicingBox.setBounds (660, 491, 104, 32);
}

void ChordControls::paint (juce::Graphics& g)
{
    const auto v = processor.document().idea (processor.document().selected.load());
    caption (g, "ACORDES", 188, 497, 56);
    // showIn() gives the four bar boxes the same visibility, so the first one tells whether their
    // strip is free for text.
    if (! barChordBoxes[0].isVisible())
    {
        // Two lines between the progression and the voicing choices.
        g.setColour (tq::palette::dimText);
        g.setFont (plainFont (11.0f));
        // A genre other than the classic one names the writer; otherwise the idea's direction
        // does.
        const auto writer = v.genre != tq::classicGenre ? tq::genreName (v.genre) : tq::styleName (v.direction);
        g.drawFittedText (writer + " | Motivo de 4 compases | Guia vocal opcional, sin voz cantada", 404, 491, 250, 32,
                          juce::Justification::centredLeft, 2);
    }
}

} // namespace tq::ui
