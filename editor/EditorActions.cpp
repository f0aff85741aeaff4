// What every control does, the status text each action leaves, and how the
// controls mirror the processor. Commands go through the processor's methods
// (which take its lock themselves); flags the audio thread reads are written
// directly. Only refresh() copies the processor's state into the controls.

#include "PluginEditor.h"

namespace
{

// Labels go by button position, not by the song's own section names. refresh() reads one for each
// section button, so there cannot be more buttons than labels.
constexpr std::array<const char*, 10> sectionLabels { "INTRO", "VERSO 1", "PRE 1",  "CORO 1",   "VERSO 2",
                                                      "PRE 2", "CORO 2",  "PUENTE", "CORO FIN", "SALIDA" };

// The idea buttons name the direction and whether the idea sits on the hits
// (S) or answers in the gaps (R).
juce::String ideaLabel (int index, int direction, bool follows)
{
    // Any direction other than 1, 2 or 3 reads as RAP. The first idea with direction 3 that sits
    // on the hits becomes "1 TRAP S".
    const char* code = direction == 1 ? "NOC" : direction == 2 ? "OLD" : direction == 3 ? "TRAP" : "RAP";
    return juce::String (index + 1) + " " + code + (follows ? " S" : " R");
}

} // namespace

//==============================================================================
// Handlers of the button rows, attached while the rows are added.

void TQEditor::onIdeaButton (int index)
{
    processor.select (index);
    status = "Idea seleccionada. Compara con tus drums o crea su estructura.";
    refresh();
}

void TQEditor::onSectionButton (int index)
{
    processor.selectSection (index);
    refresh();
}

void TQEditor::onKeyButton (int root)
{
    // The second argument is the minor flag, so these buttons put the song in minor even if it was
    // in major; the root and mode lists are the way to a major key.
    processor.retune (root, true);
    status = "Tonalidad creativa aplicada a ideas y cancion; no detectada en la bateria.";
    refresh();
}

void TQEditor::onLayerToggle (int layer)
{
    // The Edit lasts until the method returns, so it covers both the layer's flag and the flush
    // request, and the flag is already new when the request is made.
    const TQProcessor::Edit edit (processor);
    processor.layers[(size_t) layer] = layerToggles[(size_t) layer].getToggleState();
    processor.flushRequested = true;
}

//==============================================================================
void TQEditor::attachHandlers()
{
    bpmSlider.onValueChange = [this]
    {
        const TQProcessor::Edit edit (processor);
        // The tempo is stored before the restart is requested, so the restart finds the new value.
        // Code that sets this slider without meaning a user's change has to pass
        // dontSendNotification, as showRestoredState() does.
        processor.bpm = bpmSlider.getValue();
        processor.requestRestart();
        status = "Usa el BPM original para que el WAV conserve su tono.";
        userSetTempo (bpmSlider.getValue());
    };
    gainSlider.onValueChange = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.gain = (float) gainSlider.getValue();
    };

    // The three lists share this handler, and it writes all of them whichever one changed. They
    // therefore have to mirror the processor beforehand, or a stale choice in one would be stored
    // along with a change in another.
    const auto settingsChanged = [this]
    {
        if (updating)
            return;
        // Starting from the current settings keeps the fields these lists do not show, such as the
        // progression and the voicing.
        auto s = processor.musicalSettings();
        s.style = styleBox.getSelectedId() - 1;
        s.flow = flowBox.getSelectedId() - 1;
        s.density = densityBox.getSelectedId() - 1;
        processor.setMusicalSettings (s);
        status = "Ideas actualizadas. La cancion existente se conserva.";
        refresh();
    };
    attachChordHandlers();
    attachShapingHandlers();
    styleBox.onChange = settingsChanged;
    flowBox.onChange = settingsChanged;
    densityBox.onChange = settingsChanged;

    soundBox.onChange = [this]
    {
        if (updating)
            return;
        const TQProcessor::Edit edit (processor);
        processor.preset = soundBox.getSelectedId() - 1;
    };

    // Root and mode are applied as a pair from both lists. Root ids are the root plus one, and
    // mode id 1 is minor: root item 10 with mode item 1 retunes to root 9 in minor.
    const auto keyChanged = [this]
    {
        if (updating)
            return;
        processor.retune (rootBox.getSelectedId() - 1, modeBox.getSelectedId() == 1);
        status = "Tonalidad aplicada a ideas y cancion. Comprueba instrumentos afinados y registro de voz.";
        refresh();
    };
    rootBox.onChange = keyChanged;
    modeBox.onChange = keyChanged;

    scopeBox.onChange = [this]
    {
        if (updating)
            return;
        processor.setScope (scopeBox.getSelectedId() - 1);
        refresh();
    };
    sectionBox.onChange = [this]
    {
        if (updating)
            return;
        // The ids come from refresh(), which numbers the sections from 1.
        processor.selectSection (sectionBox.getSelectedId() - 1);
        refresh();
    };

    applyButton.onClick = [this]
    {
        // The intent is read from its list at the click, then refresh() sets the list to the
        // intent the processor holds.
        processor.applyIntent (intentBox.getSelectedId() - 1);
        status = processor.scope.load() == tq::ideaScope ? "Motivo variado. Escucha las propuestas."
                                                         : "Variacion aplicada solo a la seccion elegida, si esta desbloqueada.";
        refresh();
    };
    createSongButton.onClick = [this]
    {
        processor.createArrangement();
        status = "Estructura de 60 compases creada. El WAV guia se repite con cambios de nivel.";
        // The tab has to change before refresh(), which sets the tab buttons from it.
        tab = 1;
        refresh();
    };
    regenerateButton.onClick = [this]
    {
        const auto song = processor.arrangement();
        const int index = processor.sectionIndex.load();
        // The index is checked against this copy of the song before it is used, as the song may
        // have no sections. A locked section ends here with an explanation and leaves the song
        // unchanged.
        if (! song.sections.empty() && juce::isPositiveAndBelow (index, (int) song.sections.size()) && song.sections[(size_t) index].locked)
        {
            status = "Seccion bloqueada: desmarca Bloquear para cambiarla.";
            return;
        }
        processor.regenerateCurrent();
        status = "Seccion regenerada. Las demas se conservan; puedes deshacer.";
        refresh();
    };
    lockToggle.onClick = [this]
    {
        // refresh() reads the lock back from the song, so the toggle returns to off when there is
        // no section to lock.
        processor.lockCurrent (lockToggle.getToggleState());
        refresh();
    };
    undoButton.onClick = [this]
    {
        // One button serves two histories: the ideas' on the first tab, the song's on the other
        // two. The undo runs inside the condition, and its result picks the text.
        if (tab == 0)
            status = processor.undoIdeaShape() ? "Idea devuelta a como estaba antes de la ultima toma o evolucion."
                                               : "No hay tomas ni evoluciones de ideas para deshacer.";
        else
            status = processor.undoArrangement() ? "Ultimo cambio de cancion deshecho." : "No hay cambios de cancion para deshacer.";
        refresh();
    };

    // No refresh is needed here, since the toggle already shows the new value and no other control
    // depends on it.
    drumsToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.drums = drumsToggle.getToggleState();
    };
    ambienceToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.effects = ambienceToggle.getToggleState();
    };
    syncToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        // Playback stops before the switch, so a running transport does not carry over from one
        // mode to the other. The Edit is still alive while refresh() runs.
        processor.playing = false;
        processor.sync = syncToggle.getToggleState();
        processor.requestRestart();
        refresh();
    };
    keyboardToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.keyboard = keyboardToggle.getToggleState();
        refresh();
    };
    loopToggle.onClick = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.loop = loopToggle.getToggleState();
    };

    playButton.onClick = [this]
    {
        // While following the host, the button only explains where Play is. Otherwise it flips the
        // flag, and the label follows at the next timerCallback().
        if (processor.sync.load())
        {
            status = "Seguir host esta activo: utiliza Play en tu DAW.";
            return;
        }
        processor.playing = ! processor.playing.load();
    };
    analyseButton.onClick = [this]
    {
        // The new ideas keep the root and mode now in use. Without an imported rhythm they are
        // still made, and the status says they come from the internal one.
        const auto view = processor.song();
        processor.generate (view.root, view.minor, false);
        status = processor.rhythm().imported ? "8 motivos nuevos guiados por tu WAV. La cancion anterior se conserva."
                                             : "DEMO: estas ideas usan ritmo interno. Importa tus drums para analizarlos.";
        tab = 0;
        refresh();
    };

    importButton.onClick = [this] { chooseImport(); };
    saveMidiButton.onClick = [this] { chooseExport (Export::midi); };
    saveWavButton.onClick = [this] { chooseExport (Export::wav); };
    stemsButton.onClick = [this] { chooseExport (Export::stemsPackage); };
    saveProjectButton.onClick = [this] { projectFile (true); };
    openProjectButton.onClick = [this] { projectFile (false); };
    // Called during a drag, not on a click; an empty file returned from here means no drag starts.
    dragButton.makeFile = [this] { return writeDragFile(); };
}

//==============================================================================
void TQEditor::showTab (int index)
{
    // An index outside the three tabs goes to the nearest one, so 5 opens tab 2.
    tab = juce::jlimit (0, 2, index);
    refresh();
}

void TQEditor::refresh()
{
    // Handlers that check this flag return at once until it is cleared near the end. It is cleared
    // by hand, so an early return in between would leave those lists without effect.
    updating = true;

    const auto settings = processor.musicalSettings();
    // The lists use the stored value plus one as id, the reverse of the subtraction in their
    // handlers. The tempo and gain sliders are not written in this method.
    intentBox.setSelectedId (settings.intent + 1, juce::dontSendNotification);
    styleBox.setSelectedId (settings.style + 1, juce::dontSendNotification);
    flowBox.setSelectedId (settings.flow + 1, juce::dontSendNotification);
    densityBox.setSelectedId (settings.density + 1, juce::dontSendNotification);
    soundBox.setSelectedId (processor.preset.load() + 1, juce::dontSendNotification);
    const auto view = processor.song();
    rootBox.setSelectedId (view.root + 1, juce::dontSendNotification);
    modeBox.setSelectedId (view.minor ? 1 : 2, juce::dontSendNotification);
    showChords (settings.progression, view.minor);
    showShaping();
    scopeBox.setSelectedId (processor.scope.load() + 1, juce::dontSendNotification);

    const auto song = processor.arrangement();
    const auto numSections = (int) song.sections.size();
    const int current = processor.sectionIndex.load();
    // The sections can change in number, name and length, so the list is built anew each time.
    // Lengths are stored in beats and shown in bars of four: 32 beats read as 8.
    sectionBox.clear (juce::dontSendNotification);
    for (int i = 0; i < numSections; ++i)
    {
        const auto& section = song.sections[(size_t) i];
        sectionBox.addItem (section.name + " - " + juce::String (section.beats * 0.25) + " comp.", i + 1);
    }
    if (numSections > 0)
        sectionBox.setSelectedId (current + 1, juce::dontSendNotification);
    // Without a song the list stays empty, with nothing selected, and cannot be opened.
    sectionBox.setEnabled (numSections > 0);

    const int chosenIdea = processor.selected.load();
    for (int i = 0; i < (int) ideaButtons.size(); ++i)
    {
        auto& button = ideaButtons[(size_t) i];
        button.setButtonText (ideaLabel (i, processor.idea (i).direction, processor.follows (i)));
        button.setToggleState (i == chosenIdea, juce::dontSendNotification);
    }
    for (int j = 0; j < (int) sectionButtons.size(); ++j)
    {
        auto& button = sectionButtons[(size_t) j];
        button.setButtonText (sectionLabels[(size_t) j]);
        // The row has a fixed number of buttons; those beyond the song's last section are
        // disabled, all of them when there is no song.
        button.setEnabled (j < numSections);
        button.setToggleState (j == current, juce::dontSendNotification);
    }
    // The range check comes first because current can point at nothing in an empty song, which
    // then counts as unlocked.
    const bool locked = juce::isPositiveAndBelow (current, numSections) && song.sections[(size_t) current].locked;
    lockToggle.setToggleState (locked, juce::dontSendNotification);

    for (int k = 0; k < (int) layerToggles.size(); ++k)
        layerToggles[(size_t) k].setToggleState (processor.layers[(size_t) k].load(), juce::dontSendNotification);
    drumsToggle.setToggleState (processor.drums.load(), juce::dontSendNotification);
    ambienceToggle.setToggleState (processor.effects.load(), juce::dontSendNotification);
    syncToggle.setToggleState (processor.sync.load(), juce::dontSendNotification);
    loopToggle.setToggleState (processor.loop.load(), juce::dontSendNotification);
    keyboardToggle.setToggleState (processor.keyboard.load(), juce::dontSendNotification);
    // timerCallback() compares these two with the processor. If they were not updated here, it
    // would refresh again on each tick.
    shownIdea = chosenIdea;
    shownShift = processor.keyShift.load();
    keyShiftLabel.setText ("Transporte del teclado: +" + juce::String (shownShift), juce::dontSendNotification);
    playButton.setTooltip (processor.sync.load() ? "Seguir host: el transporte de tu DAW inicia y detiene la reproduccion."
                                                 : juce::String());
    for (int t = 0; t < (int) tabButtons.size(); ++t)
        tabButtons[(size_t) t].setToggleState (t == tab, juce::dontSendNotification);

    applyVisibility();
    showHarmonyOffers();

    updating = false;
    resized();
    canvas.repaint();
}

void TQEditor::timerCallback()
{
    // Comes first because showing a restored state refreshes the window, and that brings shownIdea
    // and shownShift up to date before they are compared below.
    followRestoredState();
    followPlayedNotes();
    if (processor.selected.load() != shownIdea || processor.keyShift.load() != shownShift)
        refresh(); // chosen or transposed from the keyboard

    // Set on each tick because playback can start or stop without this button, for example from
    // the host.
    playButton.setButtonText (processor.playsNow() ? "DETENER" : "ESCUCHAR");

    // Progress is a fraction, shown as a percentage: 0.25 reads as 25.
    progress = (double) processor.exportProgress.load();
    const bool exporting = processor.isExporting();
    if (exporting)
    {
        progressBar.setTextToDisplay ("Exportando " + juce::String (progress * 100.0) + "%");
    }
    else
    {
        // The outcome of the last export stays on the bar for as long as the processor reports
        // one.
        const auto result = processor.exportStatus();
        progressBar.setTextToDisplay (result.isNotEmpty() ? result : juce::String ("Preparado"));
    }
    // MIDI saving and dragging stay available during an export; just these two buttons wait for it
    // to end.
    saveWavButton.setEnabled (! exporting);
    stemsButton.setEnabled (! exporting);

    canvas.repaint();
}

// The host replaced the whole state (a project reload, its undo, a preset)
// while the window was open: show it, or the lists would write stale choices
// back with the next change. The sliders take the restored values silently.
void TQEditor::followRestoredState()
{
    // Comparing counts means that several loads between two ticks are shown once, in their final
    // state.
    if (processor.stateLoadCount.load() != shownStateLoads)
        showRestoredState();
}

// After a load replaced the processor's state: the sliders take the restored
// tempo and gain without their handlers (no tempo hint, no restart), and
// every other control is refreshed.
void TQEditor::showRestoredState()
{
    // The count is taken before any state is read. A load that arrives during this method raises
    // it again, so the next tick shows that one too.
    shownStateLoads = processor.stateLoadCount.load();
    noteRestoredState();
    withdrawTempoOffer();
    ++sampleImports; // an analysis still on its way belongs to the project before
    heardFromProject();
    // Both sliders have to be set here, because refresh() leaves them as they are.
    bpmSlider.setValue (processor.bpm.load(), juce::dontSendNotification);
    gainSlider.setValue ((double) processor.gain.load(), juce::dontSendNotification);
    refresh();
}

// What the status says of a restored state that could not be used whole: a
// drum file not found (its path is kept for the next save), or a document of
// a newer or unknown version (what this version does not read is kept too).
void TQEditor::noteRestoredState()
{
    const auto found = processor.loadFindings();
    // Several findings can hold at once, so they are collected and joined into one status. With
    // none, the status already there stays.
    juce::StringArray notes;
    if (found.missingLoop.isNotEmpty())
        notes.add ("WAV ausente: " + juce::File (found.missingLoop).getFileName() +
                   ". Se conserva su ruta; vuelve a cargar el proyecto cuando este disponible o importalo otra vez.");
    if (found.newerVersion)
        notes.add ("Proyecto de una version mas nueva (" + juce::String (found.version) +
                   "): se cargo lo que esta version conoce y se conserva el resto al guardar.");
    else if (found.unknownVersion)
        notes.add ("Version de proyecto desconocida: se cargo lo que se pudo leer y se conserva el resto al guardar.");
    // A path that is not absolute counts as missing without a look at the disk. The text shows
    // only what follows the last slash, so "/a/b/loop.wav" is named as "loop.wav".
    if (const auto sample = processor.sample();
        sample.has_value() && ! (juce::File::isAbsolutePath (sample->path) && juce::File (sample->path).existsAsFile()))
        notes.add ("Muestra ausente: " + sample->path.fromLastOccurrenceOf ("/", false, false) +
                   ". Se conservan su ruta, su tonalidad y sus acordes.");
    if (! notes.isEmpty())
        status = notes.joinIntoString (" ");
}
