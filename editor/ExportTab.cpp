/*
 * Turns the processor's current music into files and reads project files back. A button asks for a
 * place through the chooser, and the work happens later, in the callback that receives the file:
 * MIDI and projects are written there at once, while WAV and stems are handed to the processor and
 * followed by showProgress. Dragging skips the chooser and writes a MIDI file straight away. The
 * layer and the MIDI content are fixed when the dialog opens, but the drums switch is read on
 * confirmation. Messages go through link and need a repaint to appear.
 */
#include "ExportTab.h"

#include "Captions.h"
#include "ControlIds.h"
#include "PrivateFolder.h"

#include <unistd.h>

namespace tq::ui
{

namespace
{

// Larger than any project this program writes by far; never read whole.
constexpr juce::int64 projectSizeLimit = 32000000;

constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
// The chooser itself asks before an existing file is overwritten; the callbacks below do not ask
// again.
constexpr int saveFlags =
    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
constexpr int folderFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

juce::File documents()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

// The whole file, or nothing when it cannot be read or is too large to be a
// project. Reads at most the limit, whatever the file claims.
bool readProject (const juce::File& file, juce::MemoryBlock& data)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() >= projectSizeLimit)
        return false;
    const auto read = in.readIntoMemoryBlock (data, (ssize_t) projectSizeLimit);
    // An empty file or a failed read gives no bytes and is refused. Reaching the limit is refused
    // too: a file that was short enough at the length check but has since grown past 32000000
    // bytes would otherwise be accepted cut short.
    return read > 0 && (juce::int64) read < projectSizeLimit && in.isExhausted();
}

} // namespace

// The processor is held by reference and must outlive the tab; the link and the chooser are the
// tab's own copies.
ExportTab::ExportTab (TQProcessor& owner, WindowLink windowLink, ChooseFile chooseFile) :
    processor (owner), link (std::move (windowLink)), choose (std::move (chooseFile))
{
}

void ExportTab::addTo (juce::Component& surface)
{
    // A control added here must also join the list in showIn, or it stays visible on the other
    // tabs, and needs its bounds in layOut.
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &exportLayerBox, &saveMidiButton, &saveWavButton, &stemsButton, &saveProjectButton,
                                                   &openProjectButton, &dragButton, &includeDrumsToggle, &glideBendToggle, &progressBar })
        surface.addAndMakeVisible (c);
    exportLayerBox.setComponentID (controlId::exportLayerList);
    glideBendToggle.setComponentID (controlId::glideBend);
    glideBendToggle.setTooltip ("GLIDE PB: los glides del 808 salen como pitch bend (rango +-12 semitonos) en la salida MIDI y en los "
                                "MIDI exportados, para instrumentos sin glide legato. Apagado: notas que se solapan.");
    glideBendToggle.onClick = [this]
    {
        // The processor's document keeps the setting and the toggle only mirrors it: exports read
        // the processor's value, and showIn copies it back into the toggle.
        const bool on = glideBendToggle.getToggleState();
        processor.document().setGlideBend (on);
        link.say (on ? "GLIDE PB: los glides del 808 salen como pitch bend (+-12 semitonos) en la salida MIDI y en los MIDI."
                     : "Glides del 808 como notas que se solapan: un instrumento con glide legato los desliza.");
        link.repaint();
    };

    // ComboBox keeps id 0 for "nothing selected", so the ids start at 1 for all layers and layer 0
    // gets id 2. chosenLayer relies on this offset.
    exportLayerBox.addItem ("Todas las capas / activas", 1);
    for (int layer = 0; layer < tq::numLayers; ++layer)
        exportLayerBox.addItem (tq::layerName (layer), layer + 2);
    // No change handler: the choice is read when an export uses it.
    exportLayerBox.setSelectedId (1, juce::sendNotificationAsync);
    progressBar.setTextToDisplay ("Preparado");

    saveMidiButton.onClick = [this] { chooseExport (Kind::midi); };
    saveWavButton.onClick = [this] { chooseExport (Kind::wav); };
    stemsButton.onClick = [this] { chooseExport (Kind::stemsPackage); };
    saveProjectButton.onClick = [this] { projectFile (true); };
    openProjectButton.onClick = [this] { projectFile (false); };
    dragButton.makeFile = [this] { return writeDragFile(); };
}

// Undoes the numbering of the list: id 1 gives -1, id 2 gives layer 0, id 4 gives layer 2.
int ExportTab::chosenLayer() const
{
    return exportLayerBox.getSelectedId() - 2; // -1: every layer
}

void ExportTab::chooseExport (Kind kind)
{
    // Both the MIDI and the WAV callback use this copy, so a change in the list while the dialog
    // is open does not alter the export.
    const int layer = chosenLayer();

    if (kind == Kind::stemsPackage)
    {
        // The package always holds every layer and the drums.
        choose ({ "Carpeta para paquete de stems alineados", documents(), {}, folderFlags },
                [this] (const juce::File& result)
                {
                    if (result.isDirectory())
                        processor.beginExport (result, true, true, -1);
                });
        return;
    }

    const bool midi = kind == Kind::midi;
    const juce::String extension = midi ? "mid" : "wav";
    const juce::String title = midi ? "Exportar MIDI de la vista actual" : "Exportar WAV 24-bit de la vista actual";

    // MIDI writes what was in view when the dialog opened; the WAV render
    // takes the processor's state when the user confirms.
    auto view = processor.document().song();
    const double tempo = processor.switches().heardTempo();
    const bool glideBend = processor.switches().glideBend.load();
    const auto hostTempo = processor.hostTempoNote();
    // Without a host tempo the note stays empty and the message ends after "marcadores.";
    // otherwise it gains a sentence. It is taken next to the tempo, so message and file agree even
    // if the host's tempo moves while the dialog is open.
    const auto tempoNote = hostTempo.isEmpty() ? hostTempo : " Exportado con el " + hostTempo + ".";

    choose ({ title, documents().getChildFile ("TQ-Motif." + extension), "*." + extension, saveFlags },
            [this, midi, extension, layer, view = std::move (view), tempo, glideBend, tempoNote] (const juce::File& result)
            {
                // A cancelled dialog returns an empty file: leave without touching the status
                // line.
                if (result == juce::File())
                    return;
                // Sets the extension whatever was typed: "song" and "song.wav" both become
                // "song.mid" for MIDI.
                const auto target = result.withFileExtension (extension);
                // MIDI is finished when exportMidi returns, so its result can be told here. A WAV
                // has only been started at this point; its result reaches the progress bar through
                // showProgress.
                if (midi)
                    link.say (tq::exportMidi (view, tempo, target, layer, glideBend) ? "MIDI guardado con pistas y marcadores." + tempoNote
                                                                                     : "No se pudo guardar MIDI.");
                else
                    processor.beginExport (target, false, includeDrumsToggle.getToggleState(), layer);
                link.repaint();
            });
}

void ExportTab::projectFile (bool save)
{
    const juce::String title = save ? "Guardar proyecto Motif Loom" : "Abrir proyecto Motif Loom";
    choose ({ title, documents().getChildFile ("Mi-cancion.vloom"), "*.vloom", save ? saveFlags : openFlags },
            [this, save] (const juce::File& result)
            {
                if (result == juce::File())
                    return;

                if (save)
                {
                    juce::MemoryBlock data;
                    // A project file holds the same bytes the processor gives the host as its
                    // state, and loadState takes them back below.
                    processor.getStateInformation (data);
                    const bool saved = tq::replaceFileSafely (result.withFileExtension ("vloom"), [&data] (juce::OutputStream& out)
                                                              { return out.write (data.getData(), data.getSize()); });
                    link.say (saved ? "Proyecto guardado. Conserva tambien el WAV original." : "No se pudo guardar proyecto.");
                    link.repaint();
                    return;
                }

                // Only a document the processor accepted counts as opened.
                juce::MemoryBlock data;
                // The order matters: the processor is offered the data only after the whole file
                // was read. The size is below 32000000 by then, so it fits the int. On failure
                // onProjectOpened is not called and the window keeps showing what it had.
                if (! readProject (result, data) || ! processor.loadState (data.getData(), (int) data.getSize()))
                {
                    link.say ("No se pudo abrir proyecto.");
                    link.repaint();
                    return;
                }
                // Opening a project is the user's change of the work: the host is told.
                const TQProcessor::Edit edit (processor);
                // Said before onProjectOpened, because the window's handler may replace it with a
                // more precise warning, such as a missing WAV. That handler also refreshes and
                // repaints, so no repaint is needed here.
                link.say ("Proyecto abierto; comprueba que el WAV siga disponible.");
                onProjectOpened();
            });
}

// The file dragged into the host: the current view as MIDI, in a folder of
// the temporary directory that only this user can enter, so nobody else can
// plant a file or link under the predictable name.
juce::File ExportTab::writeDragFile()
{
    const auto folder = tq::dragOutFolder();
    if (folder == juce::File())
        return {};
    // The time in milliseconds gives later drags a name of their own, so they do not overwrite a
    // file the host may still be reading.
    const auto file = folder.getChildFile ("TQ-Motif-" + juce::String (juce::Time::currentTimeMillis()) + ".mid");
    // Unlike the dialog export, this reads view, tempo, layer and glide setting at the moment of
    // the drag. An empty file tells the caller that nothing was written.
    return tq::exportMidi (processor.document().song(), processor.switches().heardTempo(), file, chosenLayer(),
                           processor.switches().glideBend.load())
               ? file
               : juce::File();
}

//==============================================================================
void ExportTab::showProgress()
{
    // The progress bar holds a reference to this member and draws from it, so assigning it is
    // enough to move the bar. The window's timer calls this method 15 times a second.
    progress = (double) processor.exportProgress.load();
    const bool exporting = processor.isExporting();
    if (exporting)
    {
        progressBar.setTextToDisplay ("Exportando " + juce::String (progress * 100.0) + "%");
    }
    else
    {
        const auto result = processor.exportStatus();
        progressBar.setTextToDisplay (result.isNotEmpty() ? result : juce::String ("Preparado"));
    }
    // Only the two exports that run in the background are blocked meanwhile; MIDI and project
    // files stay available.
    saveWavButton.setEnabled (! exporting);
    stemsButton.setEnabled (! exporting);
}

void ExportTab::showIn (Tab tab)
{
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &exportLayerBox, &includeDrumsToggle, &glideBendToggle, &saveMidiButton, &dragButton,
                                                   &saveWavButton, &stemsButton, &saveProjectButton, &openProjectButton, &progressBar })
        c->setVisible (tab == Tab::exports);
    // Runs with each window refresh, so a restored state reaches the toggle. Without
    // dontSendNotification the click handler would run, write the value back and replace the
    // status message.
    glideBendToggle.setToggleState (processor.switches().glideBend.load(), juce::dontSendNotification);
}

// Laid out only while the tab shows. The ambience switch joins the row under
// the layer list (LayersAndMix moves it there).
void ExportTab::layOut()
{
    // Coordinates belong to the 900 x 580 design surface, which the canvas scales to the window.
    // The widest row, the progress bar, runs from 20 to 880 and leaves equal margins.
    exportLayerBox.setBounds (20, 216, 270, 32);
    includeDrumsToggle.setBounds (310, 216, 210, 32);
    glideBendToggle.setBounds (680, 216, 110, 32);
    saveMidiButton.setBounds (20, 275, 190, 38);
    dragButton.setBounds (224, 275, 210, 38);
    saveWavButton.setBounds (20, 327, 190, 38);
    stemsButton.setBounds (224, 327, 210, 38);
    progressBar.setBounds (20, 398, 860, 22);
    saveProjectButton.setBounds (20, 450, 190, 34);
    openProjectButton.setBounds (224, 450, 210, 34);
}

void ExportTab::paint (juce::Graphics& g)
{
    caption (g, "ALCANCE DE EXPORTACION", 20, 143, 860);
    caption (g, "MIDI: todas las pistas o capa elegida. WAV: capas activas o capa elegida.", 20, 190, 860);
    g.setColour (tq::palette::text);
    g.setFont (plainFont (14.0f));
    // Four paragraphs and three blank lines take seven of the eight lines allowed, leaving one for
    // wrapping; longer text gets squeezed or cut. The box starts right of the buttons, which end
    // at 434, and ends at 385, above the progress bar at 398.
    g.drawFittedText ("MIDI: arrastra notas a un instrumento de FL.\n\n"
                      "WAV: audio 24 bits / 48 kHz, con 2 s de cola.\n\n"
                      "Paquete: 5 capas secas + drums de referencia, MIDI y estructura. Todos comienzan juntos.\n\n"
                      "La guia vocal es una propuesta de notas; no canta ni genera letras.",
                      464, 263, 410, 122, juce::Justification::topLeft, 8);
    caption (g, "El proyecto conserva las notas y la ruta de tus drums. Conserva el archivo WAV original.", 20, 493, 860);
}

} // namespace tq::ui
