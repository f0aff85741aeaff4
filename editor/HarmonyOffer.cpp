// A melodic sample or riff comes in through IMPORTAR MUESTRA (chosen, or
// dropped on it), as a MIDI part dropped anywhere, or as notes played into
// the instrument. The harmony analysis of a file runs on a background thread,
// as the tempo detection does; played notes are heard by the processor. Two
// buttons in the title row then offer what was heard: its key, which
// recomposes the eight ideas in it, and its first four bars' chords as the
// progression.

#include "HarmonyOffer.h"

#include "Palette.h"

#include <algorithm>

namespace tq::ui
{

namespace
{

// The title row, right of the title: the sample button over the analysis
// button, the offers packed to its left, and what was heard left of them.
constexpr int titleRowTop = 14;
constexpr int titleRowHeight = 32;
constexpr int sampleButtonLeft = 692;
constexpr int sampleButtonWidth = 188;
constexpr int keyOfferWidth = 150;
constexpr int chordsOfferWidth = 164;
constexpr int gap = 8;
constexpr int headingLeft = 320; // clear of the title
constexpr int narrowestHeading = 120;

// Bars of chords named in the heading and the key's tooltip; the chords'
// offer names the four it takes.
constexpr int barsNamed = 8;
constexpr int barsTaken = 4;

constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

juce::String confidenceText (double confidence)
{
    return juce::String (confidence, 2);
}

juce::String chordNames (const tq::Harmony& found, int bars = barsNamed)
{
    juce::StringArray names;
    for (const auto& chord : found.chords)
        if (names.size() < bars)
            names.add (tq::heardChordName (found.key, chord));
    return names.joinIntoString (" ");
}

} // namespace

HarmonyOffer::HarmonyOffer (TQProcessor& owner, WindowLink windowLink, ChooseFile chooseFile) :
    processor (owner), link (std::move (windowLink)), choose (std::move (chooseFile))
{
}

// In every tab, in the title row.
void HarmonyOffer::addTo (juce::Component& surface)
{
    surface.addAndMakeVisible (sampleButton);
    sampleButton.setTooltip ("IMPORTAR MUESTRA: un sample o riff melodico (audio o MIDI). Se escuchan su tonalidad y sus acordes; "
                             "tambien se escuchan las notas que tocas o envias al instrumento.");
    sampleButton.onClick = [this] { chooseSample(); };
    for (auto* offer : { &keyOfferButton, &chordsOfferButton })
    {
        surface.addChildComponent (offer);
        offer->setColour (juce::TextButton::textColourOffId, tq::palette::accent.brighter (0.35f));
    }
    keyOfferButton.onClick = [this] { useHeardKey(); };
    chordsOfferButton.onClick = [this] { useHeardChords(); };
}

//==============================================================================
void HarmonyOffer::chooseSample()
{
    choose ({ "Importar muestra o riff (audio o MIDI)", {}, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mid;*.midi", openFlags },
            [this] (const juce::File& result)
            {
                if (result.existsAsFile())
                    loadSample (result);
            });
}

void HarmonyOffer::loadSample (const juce::File& file)
{
    link.say ("Escuchando la muestra " + file.getFileName() + "...");
    link.repaint();

    // A MIDI part counts its bars at its own tempo, audio at the detector's.
    analysis.ask (
        [file]
        {
            Analysis answer;
            try
            {
                answer.found = tq::analyseHarmony (file, 0.0);
            }
            catch (const std::exception& e)
            {
                answer.error = juce::String::fromUTF8 (e.what());
            }
            return answer;
        },
        [this, file] (const Analysis& answer) { analysed (file, answer); });
}

void HarmonyOffer::analysed (const juce::File& file, const Analysis& answer)
{
    const auto& found = answer.found;
    if (! found.has_value())
    {
        link.say ("Muestra: " + answer.error);
        link.repaint();
        return;
    }

    processor.document().takeSample (file.getFullPathName(), *found);
    heard = found;
    heardFrom = file.getFileName();
    // Notes played before the sample came give way to it.
    shownPlayedFindings = processor.playedFindings();

    const auto chords = chordNames (*found);
    link.say ("Muestra " + heardFrom + ": " + tq::keyName (found->key.root, found->key.minor) + " (confianza " +
              confidenceText (found->key.confidence) + ")" + (chords.isEmpty() ? juce::String() : ", acordes " + chords) +
              ". USAR la aplica a las ideas.");
    link.refresh();
}

void HarmonyOffer::followProject()
{
    analysis.forget();
    heard.reset();
    heardFrom = {};
    if (const auto sample = processor.document().sample())
    {
        heard = sample->harmony;
        const bool absolute = juce::File::isAbsolutePath (sample->path);
        heardFrom = absolute ? juce::File (sample->path).getFileName() : sample->path;
        if (! absolute || ! juce::File (sample->path).existsAsFile())
            heardFrom << " (ausente)";
    }
}

void HarmonyOffer::followPlayedNotes()
{
    const int findings = processor.playedFindings();
    if (findings == shownPlayedFindings)
        return;
    shownPlayedFindings = findings;
    heard = processor.playedHarmony();
    heardFrom = {};
    show();
}

juce::String HarmonyOffer::heardSummary() const
{
    if (! heard.has_value())
        return {};
    const auto chords = chordNames (*heard);
    return (heardFrom.isEmpty() ? juce::String ("Tocado") : "Muestra " + heardFrom) + ": " +
           tq::keyName (heard->key.root, heard->key.minor) + (chords.isEmpty() ? juce::String() : " | " + chords);
}

//==============================================================================
void HarmonyOffer::show()
{
    const auto view = processor.document().song();
    const bool found = heard.has_value() && heard->key.confidence > 0.0;
    const bool otherKey = found && (heard->key.root != view.root || heard->key.minor != view.minor);
    keyOfferButton.setVisible (otherKey);
    if (otherKey)
    {
        const auto& key = heard->key;
        keyOfferButton.setButtonText ("USAR " + tq::keyName (key.root, key.minor));
        juce::String tip = (heardFrom.isEmpty() ? juce::String ("Notas tocadas (ultimos 8 compases)") : "Muestra " + heardFrom) + ": " +
                           tq::keyName (key.root, key.minor) + ", confianza " + confidenceText (key.confidence) + ".";
        if (! heard->alternatives.empty())
        {
            const auto& next = heard->alternatives.front();
            tip << " Despues: " << tq::keyName (next.root, next.minor) << " (" << confidenceText (next.confidence) << ").";
        }
        if (const auto chords = chordNames (*heard); chords.isNotEmpty())
            tip << " Acordes: " << chords << ".";
        tip << " Un clic recompone las ocho ideas en esta tonalidad.";
        keyOfferButton.setTooltip (tip);
    }

    const auto chords = found ? tq::chordsInKey (*heard, view.root, view.minor) : std::nullopt;
    const auto current = processor.document().musicalSettings().progression;
    const bool otherChords = chords.has_value() && (current.isAutomatic() || current.chords != *chords);
    chordsOfferButton.setVisible (otherChords);
    if (otherChords)
        chordsOfferButton.setTooltip ("Acordes de " + (heardFrom.isEmpty() ? juce::String ("lo tocado") : heardFrom) + ": " +
                                      chordNames (*heard, barsTaken) + " = " + tq::progressionName (*chords, view.minor) + " en " +
                                      tq::keyName (view.root, view.minor) + ". Un clic los aplica a las ocho ideas.");
    layOut();
}

void HarmonyOffer::useHeardKey()
{
    if (! heard.has_value())
        return;
    const auto key = heard->key;
    processor.document().generate (key.root, key.minor, false);
    link.say ("Tonalidad " + tq::keyName (key.root, key.minor) + " de " + (heardFrom.isEmpty() ? juce::String ("tus notas") : heardFrom) +
              ": 8 motivos nuevos en ella. La cancion existente se conserva.");
    link.refresh();
}

void HarmonyOffer::useHeardChords()
{
    if (! heard.has_value())
        return;
    const auto view = processor.document().song();
    const auto chords = tq::chordsInKey (*heard, view.root, view.minor);
    if (! chords.has_value())
        return;
    setProgression (tq::chosenProgression (*chords));
    link.say ("Acordes de " + (heardFrom.isEmpty() ? juce::String ("tus notas") : heardFrom) + " (" +
              tq::progressionName (*chords, view.minor) + ") en las ocho ideas. La cancion existente se conserva.");
    link.repaint();
}

//==============================================================================
void HarmonyOffer::layOut()
{
    sampleButton.setBounds (sampleButtonLeft, titleRowTop, sampleButtonWidth, titleRowHeight);
    int right = sampleButtonLeft - gap;
    for (auto [offer, width] : { std::pair { &chordsOfferButton, chordsOfferWidth }, std::pair { &keyOfferButton, keyOfferWidth } })
    {
        if (! offer->isVisible())
            continue;
        offer->setBounds (right - width, titleRowTop, width, titleRowHeight);
        right -= width + gap;
    }
}

// What was heard, in the title row left of the offers, when there is room.
void HarmonyOffer::paint (juce::Graphics& g)
{
    const auto summary = heardSummary();
    if (summary.isEmpty())
        return;
    int right = sampleButtonLeft;
    for (const auto* offer : { &keyOfferButton, &chordsOfferButton })
        if (offer->isVisible())
            right = std::min (right, offer->getX());
    const int width = right - gap - headingLeft;
    if (width < narrowestHeading)
        return;
    g.setColour (tq::palette::dimText);
    g.setFont (juce::FontOptions (12.0f));
    g.drawFittedText (summary, headingLeft, titleRowTop, width, titleRowHeight, juce::Justification::centredRight, 1);
}

} // namespace tq::ui
