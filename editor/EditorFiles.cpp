// The window's own dealings with files: drum files dropped or chosen, the
// tempo offer's second import, and the one chooser open at a time that the
// parts ask through. The export tab and the sample's offer choose their own
// files through it.

#include "PluginEditor.h"

namespace
{

constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
// What a drop may bring, as drums or as a sample; the sample's chooser
// offers the other audio formats the import reads too.
constexpr const char* dropExtensions = "wav;mid;midi";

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
    if (dropIsOn (harmonyOffer.dropTarget(), x, y))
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
    tempoOffer.withdraw();
    genreOffer.withdraw();
    const auto before = processor.document().idea (processor.document().selected.load());
    try
    {
        const TQProcessor::Edit edit (processor);
        processor.document().importFile (file);
        processor.document().generate (before.root, before.minor, false);
        status = "Drums analizados a " + juce::String (processor.switches().bpm.load()) + " BPM. Compara motivos y direcciones.";
        tab = Tab::ideas;
        refresh();
        tempoOffer.listenTo (file, processor.switches().bpm.load());
        genreOffer.ear = genreEar;
        genreOffer.listenTo (processor.document().rhythm());
        return true;
    }
    catch (const std::exception& e)
    {
        status = "Importacion: " + juce::String::fromUTF8 (e.what());
    }
    canvas.repaint();
    return false;
}

// The tempo offer was taken: the same file again, at the loop's own tempo.
void TQEditor::importAgainAt (const juce::File& file, double bpm)
{
    const double before = processor.switches().bpm.load();
    TQProcessor::Edit edit (processor);

    // The import takes the processor's tempo; the field shows it without its
    // handler, as the import itself already stops and restarts the playhead.
    processor.playerControls().holdTempo (bpm);
    if (! load (file))
    {
        processor.playerControls().holdTempo (before);
        edit.cancel(); // nothing changed after all
    }
    header.showTempo();
}

void TQEditor::loadSample (const juce::File& file)
{
    harmonyOffer.loadSample (file);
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

void TQEditor::chooseImport()
{
    openChooser ({ "Importar WAV / MIDI de bateria", {}, "*.wav;*.mid;*.midi", openFlags },
                 [this] (const juce::File& result)
                 {
                     if (result.existsAsFile())
                         load (result);
                 });
}

void TQEditor::chooseExport (Export kind)
{
    exports.chooseExport (kind);
}

void TQEditor::projectFile (bool save)
{
    exports.projectFile (save);
}
