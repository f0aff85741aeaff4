// How the window follows the processor: one refresh after each action copies
// the processor's state into every part, the timer catches what changed on
// the audio side, and a state the host or a project restored is shown whole.

#include "PluginEditor.h"

void TQEditor::showTab (Tab shown)
{
    tab = shown;
    refresh();
}

void TQEditor::showTab (int index)
{
    showTab ((Tab) juce::jlimit (0, numTabs - 1, index));
}

void TQEditor::refresh()
{
    const auto settings = processor.document().musicalSettings();
    const auto view = processor.document().song();
    intentAndKey.show (settings, view);
    ideas.show (settings);
    chords.show (settings.progression, view.minor);
    shaping.show();
    song.show();
    layers.show();
    header.show (tab);

    applyVisibility();
    harmonyOffer.show();
    genreOffer.show (settings.genre);

    resized();
    canvas.repaint();
}

void TQEditor::timerCallback()
{
    followRestoredState();
    harmonyOffer.followPlayedNotes();
    if (ideas.keyboardMoved())
        refresh(); // chosen or transposed from the keyboard

    header.showPlaying();
    exports.showProgress();

    canvas.repaint();
}

// The host replaced the whole state (a project reload, its undo, a preset)
// while the window was open: show it, or the lists would write stale choices
// back with the next change.
void TQEditor::followRestoredState()
{
    if (processor.document().stateLoadCount.load() != shownStateLoads)
        showRestoredState();
}

// After a load replaced the processor's state: the tempo field and the level
// take the restored values without their handlers (no tempo hint, no
// restart), the offers give way to what the state holds, and every other
// control is refreshed.
void TQEditor::showRestoredState()
{
    shownStateLoads = processor.document().stateLoadCount.load();
    noteRestoredState();
    tempoOffer.withdraw();
    genreOffer.withdraw();
    harmonyOffer.followProject();
    header.showTempo();
    layers.showGain();
    refresh();
}

// What the status says of a restored state that could not be used whole: a
// drum file not found (its path is kept for the next save), or a document of
// a newer or unknown version (what this version does not read is kept too).
void TQEditor::noteRestoredState()
{
    const auto found = processor.document().loadFindings();
    juce::StringArray notes;
    if (found.missingLoop.isNotEmpty())
        notes.add ("WAV ausente: " + juce::File (found.missingLoop).getFileName() +
                   ". Se conserva su ruta; vuelve a cargar el proyecto cuando este disponible o importalo otra vez.");
    if (found.newerVersion)
        notes.add ("Proyecto de una version mas nueva (" + juce::String (found.version) +
                   "): se cargo lo que esta version conoce y se conserva el resto al guardar.");
    else if (found.unknownVersion)
        notes.add ("Version de proyecto desconocida: se cargo lo que se pudo leer y se conserva el resto al guardar.");
    if (const auto sample = processor.document().sample();
        sample.has_value() && ! (juce::File::isAbsolutePath (sample->path) && juce::File (sample->path).existsAsFile()))
        notes.add ("Muestra ausente: " + sample->path.fromLastOccurrenceOf ("/", false, false) +
                   ". Se conservan su ruta, su tonalidad y sus acordes.");
    if (! notes.isEmpty())
        status = notes.joinIntoString (" ");
}
