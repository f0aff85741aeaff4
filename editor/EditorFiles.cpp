// Everything in the window that touches files: drum files dropped or chosen,
// the export choosers, project files, and the MIDI file dragged into the host.
// The processor and the engine do the work; the window chooses files and
// reports the result in its status line.

#include "PluginEditor.h"
#include "PrivateFolder.h"

#include <unistd.h>

namespace
{

// Larger than any project this program writes by far; never read whole.
constexpr juce::int64 projectSizeLimit = 32000000;

// Far enough that a press with a shaky hand is not a drag (design units).
constexpr int dragThreshold = 7;

constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int saveFlags =
    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting;
// What a drop may bring, as drums or as a sample; the sample's chooser
// offers the other audio formats the import reads too.
constexpr const char* dropExtensions = "wav;mid;midi";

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
    return read > 0 && (juce::int64) read < projectSizeLimit && in.isExhausted();
}

} // namespace

//==============================================================================
bool TQEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && juce::File (files[0]).hasFileExtension (dropExtensions);
}

// A file dropped on the sample button is a sample; elsewhere a MIDI part of
// pitched notes with none on the drums' channel is one too, and a WAV or any
// other MIDI file is taken for drums. The status says which it became.
void TQEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (! isInterestedInFileDrag (files))
        return;
    const juce::File file (files[0]);
    if (dropIsOn (sampleButton, x, y))
    {
        loadSample (file);
    }
    else if (tq::isMelodicMidi (file))
    {
        loadSample (file);
        status = "MIDI sin bateria: tomado como muestra. Escuchando " + file.getFileName() + "...";
    }
    else
    {
        load (file); // its status names the drums
    }
    canvas.repaint();
}

// Drops arrive in the window's own coordinates, which the canvas scales.
bool TQEditor::dropIsOn (const juce::Component& target, int x, int y) const
{
    return target.isVisible() && getLocalArea (&target, target.getLocalBounds()).contains (x, y);
}

bool TQEditor::load (const juce::File& file)
{
    withdrawTempoOffer();
    const auto before = processor.idea (processor.selected.load());
    try
    {
        const TQProcessor::Edit edit (processor);
        processor.importFile (file);
        processor.generate (before.root, before.minor, false);
        status = "Drums analizados a " + juce::String (processor.bpm.load()) + " BPM. Compara motivos y direcciones.";
        tab = 0;
        refresh();
        detectTempoOf (file, processor.bpm.load());
        return true;
    }
    catch (const std::exception& e)
    {
        status = "Importacion: " + juce::String::fromUTF8 (e.what());
    }
    canvas.repaint();
    return false;
}

//==============================================================================
void TQEditor::openChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onResult)
{
    // One chooser at a time: a new one replaces any still open.
    chooser = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns, true, false, nullptr);

    // The answer may come after the window is gone; then it is dropped.
    auto answer = [safe = juce::Component::SafePointer<TQEditor> (this), onResult = std::move (onResult)] (const juce::File& result)
    {
        if (safe != nullptr)
            onResult (result);
    };

    if (presentChooser != nullptr)
        presentChooser (request, std::move (answer));
    else
        chooser->launchAsync (request.flags, [answer = std::move (answer)] (const juce::FileChooser& fc) { answer (fc.getResult()); });
}

void TQEditor::chooseSample()
{
    openChooser ({ "Importar muestra o riff (audio o MIDI)", {}, "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mid;*.midi", openFlags },
                 [this] (const juce::File& result)
                 {
                     if (result.existsAsFile())
                         loadSample (result);
                 });
}

void TQEditor::chooseImport()
{
    openChooser ({ "Importar WAV / MIDI de bateria", {}, "*.wav;*.mid;*.midi", openFlags },
                 [this] (const juce::File& result)
                 {
                     if (result.existsAsFile())
                         load (result);
                 });
}

int TQEditor::chosenExportLayer() const
{
    return exportLayerBox.getSelectedId() - 2; // -1: every layer
}

void TQEditor::chooseExport (Export kind)
{
    const int layer = chosenExportLayer();

    if (kind == Export::stemsPackage)
    {
        // The package always holds every layer and the drums.
        openChooser ({ "Carpeta para paquete de stems alineados", documents(), {}, folderFlags },
                     [this] (const juce::File& result)
                     {
                         if (result.isDirectory())
                             processor.beginExport (result, true, true, -1);
                     });
        return;
    }

    const bool midi = kind == Export::midi;
    const juce::String extension = midi ? "mid" : "wav";
    const juce::String title = midi ? "Exportar MIDI de la vista actual" : "Exportar WAV 24-bit de la vista actual";

    // MIDI writes what was in view when the dialog opened; the WAV render
    // takes the processor's state when the user confirms.
    auto view = processor.song();
    const double tempo = processor.heardTempo();
    const auto hostTempo = processor.hostTempoNote();
    const auto tempoNote = hostTempo.isEmpty() ? hostTempo : " Exportado con el " + hostTempo + ".";

    openChooser ({ title, documents().getChildFile ("TQ-Motif." + extension), "*." + extension, saveFlags },
                 [this, midi, extension, layer, view = std::move (view), tempo, tempoNote] (const juce::File& result)
                 {
                     if (result == juce::File())
                         return;
                     const auto target = result.withFileExtension (extension);
                     if (midi)
                         status = tq::exportMidi (view, tempo, target, layer) ? "MIDI guardado con pistas y marcadores." + tempoNote
                                                                              : "No se pudo guardar MIDI.";
                     else
                         processor.beginExport (target, false, includeDrumsToggle.getToggleState(), layer);
                     canvas.repaint();
                 });
}

void TQEditor::projectFile (bool save)
{
    const juce::String title = save ? "Guardar proyecto Motif Loom" : "Abrir proyecto Motif Loom";
    openChooser ({ title, documents().getChildFile ("Mi-cancion.vloom"), "*.vloom", save ? saveFlags : openFlags },
                 [this, save] (const juce::File& result)
                 {
                     if (result == juce::File())
                         return;

                     if (save)
                     {
                         juce::MemoryBlock data;
                         processor.getStateInformation (data);
                         const bool saved = tq::replaceFileSafely (result.withFileExtension ("vloom"), [&data] (juce::OutputStream& out)
                                                                   { return out.write (data.getData(), data.getSize()); });
                         status = saved ? "Proyecto guardado. Conserva tambien el WAV original." : "No se pudo guardar proyecto.";
                         canvas.repaint();
                         return;
                     }

                     // Only a document the processor accepted counts as opened.
                     juce::MemoryBlock data;
                     if (! readProject (result, data) || ! processor.loadState (data.getData(), (int) data.getSize()))
                     {
                         status = "No se pudo abrir proyecto.";
                         canvas.repaint();
                         return;
                     }
                     // Opening a project is the user's change of the work: the host is told.
                     const TQProcessor::Edit edit (processor);
                     status = "Proyecto abierto; comprueba que el WAV siga disponible.";
                     showRestoredState();
                 });
}

//==============================================================================
// The file dragged into the host: the current view as MIDI, in a folder of
// the temporary directory that only this user can enter, so nobody else can
// plant a file or link under the predictable name.
juce::File TQEditor::writeDragFile()
{
    const auto folder = tq::dragOutFolder();
    if (folder == juce::File())
        return {};
    const auto file = folder.getChildFile ("TQ-Motif-" + juce::String (juce::Time::currentTimeMillis()) + ".mid");
    return tq::exportMidi (processor.song(), processor.heardTempo(), file, chosenExportLayer()) ? file : juce::File();
}

void TQEditor::DragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void TQEditor::DragButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    if (dragStarted || e.getDistanceFromDragStart() < dragThreshold || makeFile == nullptr)
        return;

    dragStarted = true;
    const auto file = makeFile();
    if (! file.existsAsFile())
        return;
    if (startDrag != nullptr)
        startDrag (file);
    else
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, nullptr);
}
