// The chords: the progression choice of the ideas tab, the four bar choices
// of a progression written by hand, and the chord names over the roll's bars.

#include "Palette.h"
#include "PluginEditor.h"

#include <algorithm>

namespace
{

constexpr int automaticId = 1;
constexpr int firstNamedId = 2;

int ownId (bool minor)
{
    return firstNamedId + (int) tq::namedProgressions (minor).size();
}

} // namespace

// The named progressions and the bar choices read as numerals of the mode
// shown, so they are written again whenever the mode changes.
void TQEditor::fillChordLists (bool minor)
{
    if (chordListsMinor == minor)
        return;
    chordListsMinor = minor;

    progressionBox.clear (juce::dontSendNotification);
    progressionBox.addItem ("Automatica", automaticId);
    const auto& named = tq::namedProgressions (minor);
    for (int i = 0; i < (int) named.size(); ++i)
        progressionBox.addItem (tq::progressionName (named[(size_t) i], minor), firstNamedId + i);
    progressionBox.addItem ("Propia", ownId (minor));

    for (auto& box : barChordBoxes)
    {
        box.clear (juce::dontSendNotification);
        for (int degree = 0; degree < 7; ++degree)
            box.addItem (tq::romanNumeral (degree, minor), degree + 1);
    }
}

void TQEditor::showChords (const tq::Progression& progression, bool minor)
{
    fillChordLists (minor);
    int id = automaticId;
    if (progression.kind == tq::Progression::own)
    {
        id = ownId (minor);
    }
    else if (progression.kind == tq::Progression::named)
    {
        const auto& named = tq::namedProgressions (minor);
        const auto found = std::find (named.begin(), named.end(), progression.chords);
        id = found == named.end() ? ownId (minor) : firstNamedId + (int) (found - named.begin());
    }
    progressionBox.setSelectedId (id, juce::dontSendNotification);

    // The bar choices show the chords the selected idea plays, ready to be
    // changed one at a time.
    const auto chords = chordsOfSelectedIdea();
    for (size_t bar = 0; bar < barChordBoxes.size(); ++bar)
        barChordBoxes[bar].setSelectedId (chords[bar].degree + 1, juce::dontSendNotification);
}

tq::Chords TQEditor::chordsOfSelectedIdea() const
{
    const auto settings = processor.musicalSettings();
    const auto idea = processor.idea (processor.selected.load());
    return tq::progressionChords (settings.progression, idea.direction, settings.intent);
}

void TQEditor::attachChordHandlers()
{
    progressionBox.onChange = [this]
    {
        if (updating)
            return;
        const int id = progressionBox.getSelectedId();
        tq::Progression progression;
        const bool minor = chordListsMinor.value_or (true);
        if (id == ownId (minor))
            progression = { tq::Progression::own, chordsOfSelectedIdea() }; // start from what plays
        else if (id >= firstNamedId)
            progression = { tq::Progression::named, tq::namedProgressions (minor)[(size_t) (id - firstNamedId)] };
        setProgression (progression);
    };
    for (auto& box : barChordBoxes)
        box.onChange = [this]
        {
            if (updating)
                return;
            tq::Chords chords {};
            for (size_t bar = 0; bar < chords.size(); ++bar)
                chords[bar] = juce::jlimit (1, 7, barChordBoxes[bar].getSelectedId()) - 1;
            setProgression ({ tq::Progression::own, chords });
        };
    progressionBox.setTooltip ("Progresion de acordes de las ideas: Automatica (segun direccion e intencion), "
                               "una de la lista o Propia (elige el acorde de cada compas). Todas las capas la siguen.");
}

void TQEditor::setProgression (const tq::Progression& progression)
{
    auto settings = processor.musicalSettings();
    settings.progression = progression;
    processor.setMusicalSettings (settings);
    const bool minor = processor.song().minor;
    status = progression.isAutomatic()
                 ? juce::String ("Acordes automaticos: cada direccion elige los suyos. La cancion existente se conserva.")
                 : "Acordes " + tq::progressionName (progression.chords, minor) + " en las ocho ideas. La cancion existente se conserva.";
    refresh();
}

void TQEditor::layOutChords()
{
    progressionBox.setBounds (246, 491, 170, 32);
    for (int bar = 0; bar < (int) barChordBoxes.size(); ++bar)
        barChordBoxes[(size_t) bar].setBounds (424 + 70 * bar, 491, 64, 32);
}

// Each bar's chord name over its first beat, in the panel's strip above the
// grid: what the chord and bass layers play there, the same whether the
// progression was chosen or automatic.
void TQEditor::drawChordNames (juce::Graphics& g, const tq::Song& shown, float left, float width, float top)
{
    const int bars = (int) (shown.beats / 4.0);
    if (bars <= 0)
        return;
    const auto chords = tq::chordsPlayed (shown, 0.0, bars);
    const float barWidth = width / (float) bars;
    g.setFont (juce::Font (juce::FontOptions (10.0f, juce::Font::bold)));
    g.setColour (tq::palette::text.withAlpha (0.85f));
    for (int bar = 0; bar < bars; ++bar)
        if (const auto& chord = chords[(size_t) bar])
            g.drawText (tq::chordName (shown.root, shown.minor, *chord),
                        juce::Rectangle<float> (left + barWidth * (float) bar + 2.0f, top, barWidth - 4.0f, 10.0f),
                        juce::Justification::centredLeft, true);
}
