// The key and chords of the producer's own music, offered in the window. A
// melodic sample or riff comes in through IMPORTAR MUESTRA (chosen, or dropped
// on it), as a MIDI part dropped anywhere, or as notes played into the
// instrument. The harmony analysis of a file runs on a background thread, as
// the tempo detection does; played notes are heard by the processor. Two
// buttons in the title row then offer what was heard: its key, which
// recomposes the eight ideas in it, and its first four bars' chords as the
// progression. Each offer shows only while taking it would change something.

#include "Palette.h"
#include "PluginEditor.h"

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

//==============================================================================
void TQEditor::loadSample (const juce::File& file)
{
    ++sampleImports;
    status = "Escuchando la muestra " + file.getFileName() + "...";
    canvas.repaint();

    if (sampleAnalysis == nullptr)
        sampleAnalysis =
            std::make_unique<juce::ThreadPool> (juce::ThreadPoolOptions().withThreadName ("TQ muestra").withNumberOfThreads (1));
    // An analysis still waiting in the queue belongs to an older sample.
    sampleAnalysis->removeAllJobs (false, 0);

    // The job holds no part of the window: its answer travels back through the
    // message queue and finds the window only if it is still open. A MIDI
    // part counts its bars at its own tempo, audio at the detector's.
    sampleAnalysis->addJob (
        [safe = juce::Component::SafePointer<TQEditor> (this), forImport = sampleImports, file]
        {
            std::optional<tq::Harmony> found;
            juce::String error;
            try
            {
                found = tq::analyseHarmony (file, 0.0);
            }
            catch (const std::exception& e)
            {
                error = juce::String::fromUTF8 (e.what());
            }
            juce::MessageManager::callAsync (
                [safe, forImport, file, found, error]
                {
                    if (safe != nullptr)
                        safe->sampleAnalysed (forImport, file, found, error);
                });
        });
}

void TQEditor::sampleAnalysed (int forImport, const juce::File& file, const std::optional<tq::Harmony>& found, const juce::String& error)
{
    if (forImport != sampleImports)
        return;
    if (! found.has_value())
    {
        status = "Muestra: " + error;
        canvas.repaint();
        return;
    }

    processor.takeSample (file.getFullPathName(), *found);
    heard = found;
    heardFrom = file.getFileName();
    // Notes played before the sample came give way to it.
    shownPlayedFindings = processor.playedFindings();

    const auto chords = chordNames (*found);
    status = "Muestra " + heardFrom + ": " + tq::keyName (found->key.root, found->key.minor) + " (confianza " +
             confidenceText (found->key.confidence) + ")" + (chords.isEmpty() ? juce::String() : ", acordes " + chords) +
             ". USAR la aplica a las ideas.";
    refresh();
}

// The project's own sample, as a restored state or a newly opened window has it.
void TQEditor::heardFromProject()
{
    heard.reset();
    heardFrom = {};
    if (const auto sample = processor.sample())
    {
        heard = sample->harmony;
        const bool absolute = juce::File::isAbsolutePath (sample->path);
        heardFrom = absolute ? juce::File (sample->path).getFileName() : sample->path;
        if (! absolute || ! juce::File (sample->path).existsAsFile())
            heardFrom << " (ausente)";
    }
}

void TQEditor::followPlayedNotes()
{
    const int findings = processor.playedFindings();
    if (findings == shownPlayedFindings)
        return;
    shownPlayedFindings = findings;
    heard = processor.playedHarmony();
    heardFrom = {};
    showHarmonyOffers();
}

juce::String TQEditor::heardSummary() const
{
    if (! heard.has_value())
        return {};
    const auto chords = chordNames (*heard);
    return (heardFrom.isEmpty() ? juce::String ("Tocado") : "Muestra " + heardFrom) + ": " +
           tq::keyName (heard->key.root, heard->key.minor) + (chords.isEmpty() ? juce::String() : " | " + chords);
}

//==============================================================================
void TQEditor::showHarmonyOffers()
{
    const auto view = processor.song();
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
    const auto current = processor.musicalSettings().progression;
    const bool otherChords = chords.has_value() && (current.isAutomatic() || current.chords != *chords);
    chordsOfferButton.setVisible (otherChords);
    if (otherChords)
        chordsOfferButton.setTooltip ("Acordes de " + (heardFrom.isEmpty() ? juce::String ("lo tocado") : heardFrom) + ": " +
                                      chordNames (*heard, barsTaken) + " = " + tq::progressionName (*chords, view.minor) + " en " +
                                      tq::keyName (view.root, view.minor) + ". Un clic los aplica a las ocho ideas.");
    layOutHarmonyOffers();
}

void TQEditor::useHeardKey()
{
    if (! heard.has_value())
        return;
    const auto key = heard->key;
    processor.generate (key.root, key.minor, false);
    status = "Tonalidad " + tq::keyName (key.root, key.minor) + " de " + (heardFrom.isEmpty() ? juce::String ("tus notas") : heardFrom) +
             ": 8 motivos nuevos en ella. La cancion existente se conserva.";
    refresh();
}

void TQEditor::useHeardChords()
{
    if (! heard.has_value())
        return;
    const auto view = processor.song();
    const auto chords = tq::chordsInKey (*heard, view.root, view.minor);
    if (! chords.has_value())
        return;
    setProgression (tq::chosenProgression (*chords));
    status = "Acordes de " + (heardFrom.isEmpty() ? juce::String ("tus notas") : heardFrom) + " (" +
             tq::progressionName (*chords, view.minor) + ") en las ocho ideas. La cancion existente se conserva.";
    canvas.repaint();
}

//==============================================================================
void TQEditor::layOutHarmonyOffers()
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
void TQEditor::drawHeardHarmony (juce::Graphics& g)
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
