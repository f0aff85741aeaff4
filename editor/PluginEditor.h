#pragma once

#include "LockButton.h"

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The plug-in window: three tabs of controls on one 900 x 580 design surface
// that is scaled as a whole to the window's size. It holds only view state
// (tab, status text, the open file chooser); every musical value is read back
// from the processor after each action. It never locks the processor's state
// itself: the commands and views it calls take the lock inside for a moment
// and hand back copies, so the window never holds it across its own code or
// keeps references into the processor's state.
class TQEditor final : public juce::AudioProcessorEditor, public juce::Timer, public juce::FileDragAndDropTarget
{
public:
    explicit TQEditor (TQProcessor& processor);
    ~TQEditor() override;

    // Every control is a child of the canvas, so one transform scales the window.
    class Canvas final : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&)> onPaint;
        void paint (juce::Graphics& g) override;
    };

    // The button that drags a freshly written MIDI file of the view into the
    // host. A press starts at most one drag, and writes its file only once the
    // pointer has moved far enough to mean it; it has no click action.
    class DragButton final : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;

        std::function<juce::File()> makeFile; // writes the file to drag; an empty file on failure
        bool dragStarted = false;             // a drag already left during this press

        // Hands the file to the desktop's drag and drop; replaceable where
        // there is no desktop to drop on.
        std::function<void (const juce::File&)> startDrag;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
    };

    // What a file chooser asks the user for, as the dialog is opened.
    struct ChooserRequest
    {
        juce::String title;
        juce::File initialFile;
        juce::String patterns;
        int flags = 0;
    };

    // Shows a chooser and calls back on the message thread with the picked
    // file, or an empty one when the user cancels. Unset, the system's native
    // dialog opens; a test answers in its place.
    std::function<void (const ChooserRequest&, std::function<void (const juce::File&)>)> presentChooser;

    // Mirrors the processor into every control, shows the current tab's
    // controls, lays them out and repaints.
    void refresh();
    void showTab (int index);

    void resized() override;

    // The one- or two-line message the last action left at the bottom of the window.
    const juce::String& statusText() const noexcept { return status; }

    // 15 times a second: the play button's text, the export progress, the
    // drawing, and a state the host restored while the window was open.
    void timerCallback() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Imports a drum file and recomposes the ideas on it in the same key, then
    // listens for the loop's own tempo in the background. False when the
    // import refused the file.
    bool load (const juce::File& file);
    // Takes a melodic sample or riff for its key and chords: the analysis runs
    // in the background, and its findings join the project and are offered
    // with one click each.
    void loadSample (const juce::File& file);
    enum class Export
    {
        midi,
        wav,
        stemsPackage
    };
    // Asks where, then writes or starts the export.
    void chooseExport (Export kind);
    // Saves (true) or opens (false) a project file.
    void projectFile (bool save);

    static constexpr int designWidth = 900;
    static constexpr int designHeight = 580;

private:
    // Construction steps that belong to the actions: the click handlers of the
    // button rows (attached as the rows are added) and everything else after.
    void onIdeaButton (int index);
    void onSectionButton (int index);
    void onKeyButton (int root);
    void onLayerToggle (int layer);
    void attachHandlers();
    void followRestoredState();
    void showRestoredState();
    void noteRestoredState();

    // The chords of the ideas: the progression choice and its bar choices.
    void fillChordLists (bool minor);
    void showChords (const tq::Progression& progression, bool minor);
    tq::Chords chordsOfSelectedIdea() const;
    void attachChordHandlers();
    void setProgression (const tq::Progression& progression);
    void layOutChords();
    void drawChordNames (juce::Graphics& g, const tq::Song& shown, float left, float width, float top);

    // Shaping the chosen idea: the layers' locks, OTRA TOMA, EVOLUCIONAR, the
    // ideas' DESHACER and the HUMANO amount.
    void addShapingControls();
    void attachShapingHandlers();
    void showShaping();
    void layOutShaping();
    void drawShaping (juce::Graphics& g);

    void addControlsToCanvas();
    void fillChoiceLists();
    void setUpSliders();
    void applyVisibility();
    void layOutExportTab();

    // The loop's own tempo, offered with one click when the file was imported
    // at another: detection runs off the message thread after each import, and
    // only the answer for the latest import is shown.
    void detectTempoOf (const juce::File& file, double importedAt);
    void tempoDetected (int forImport, const juce::File& file, double importedAt, const std::optional<tq::LoopTempo>& found);
    void useOfferedTempo();
    void withdrawTempoOffer();
    void userSetTempo (double bpm);

    // The key and chords heard in the user's sample or played notes, offered
    // beside the sample button: "USAR <key>" recomposes the ideas in it,
    // "USAR SUS ACORDES" takes its first four bars' chords. An offer shows
    // only while taking it would change something.
    void sampleAnalysed (int forImport, const juce::File& file, const std::optional<tq::Harmony>& found, const juce::String& error);
    void heardFromProject();
    void followPlayedNotes();
    void showHarmonyOffers();
    void useHeardKey();
    void useHeardChords();
    void layOutHarmonyOffers();
    void drawHeardHarmony (juce::Graphics& g);
    juce::String heardSummary() const;
    void chooseSample();
    bool dropIsOn (const juce::Component& target, int x, int y) const;

    void chooseImport();
    void openChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onResult);
    int chosenExportLayer() const;
    juce::File writeDragFile();

    void draw (juce::Graphics& g);
    void drawRoll (juce::Graphics& g);

    //==============================================================================
    Canvas canvas;
    // Hides the base class's plain AudioProcessor reference on purpose: every
    // command the window sends needs the processor's own interface.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    TQProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    juce::LookAndFeel_V4 lookAndFeel;
    int tab = 0;
    bool updating = false;

    juce::TextButton importButton { "IMPORTAR DRUMS" };
    juce::TextButton analyseButton { "ANALIZAR / PROPONER" };
    juce::TextButton playButton { "ESCUCHAR" };
    std::array<juce::TextButton, 3> tabButtons;
    std::array<juce::TextButton, TQProcessor::numIdeas> ideaButtons;
    std::array<juce::TextButton, 10> sectionButtons;
    std::array<juce::TextButton, 3> keyButtons;
    std::array<juce::ToggleButton, tq::numLayers> layerToggles;
    std::array<LockButton, tq::numLayers> lockButtons;
    juce::TextButton takeButton { "OTRA TOMA" };
    juce::TextButton evolveButton { "EVOLUCIONAR" };
    juce::Slider humanSlider;
    std::optional<TQProcessor::Edit> humanDrag; // one change for the host per drag of HUMANO
    juce::ComboBox styleBox, flowBox, densityBox, soundBox, intentBox, rootBox, modeBox, scopeBox, sectionBox, exportLayerBox;
    juce::ComboBox progressionBox;
    std::array<juce::ComboBox, 4> barChordBoxes; // shown for a progression of the user's own
    std::optional<bool> chordListsMinor;         // the mode the chord lists are written in
    juce::ComboBox voicingBox;                   // Fundamental or Conducida
    juce::TextButton applyButton { "APLICAR" };
    juce::TextButton createSongButton { "CREAR CANCION" };
    juce::TextButton regenerateButton { "REGENERAR SECCION" };
    juce::TextButton undoButton { "DESHACER" };
    juce::TextButton saveMidiButton { "GUARDAR MIDI" };
    juce::TextButton saveWavButton { "GUARDAR WAV" };
    juce::TextButton stemsButton { "PAQUETE DE STEMS" };
    juce::TextButton saveProjectButton { "GUARDAR PROYECTO" };
    juce::TextButton openProjectButton { "ABRIR PROYECTO" };
    DragButton dragButton { "ARRASTRAR MIDI A FL" };
    juce::ToggleButton drumsToggle { "Oir mis drums" };
    juce::ToggleButton ambienceToggle { "Ambiente FX" };
    juce::ToggleButton syncToggle { "Seguir host" };
    juce::ToggleButton loopToggle { "Repetir" };
    juce::ToggleButton lockToggle { "Bloquear" };
    juce::ToggleButton includeDrumsToggle { "Incluir drums en WAV" };
    juce::ToggleButton keyboardToggle { "TECLADO" };
    juce::Label keyShiftLabel; // the keyboard's transposition, beside the ideas
    juce::Slider bpmSlider;
    juce::Slider gainSlider;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    std::unique_ptr<juce::FileChooser> chooser;

    juce::TextButton sampleButton { "IMPORTAR MUESTRA" };
    juce::TextButton keyOfferButton;
    juce::TextButton chordsOfferButton { "USAR SUS ACORDES" };
    // What the offers stand for: the project's sample, or the notes played
    // lately when they were heard after it.
    std::optional<tq::Harmony> heard;
    juce::String heardFrom; // the sample's file name, or empty for played notes
    int shownPlayedFindings = 0;
    int sampleImports = 0;                            // the import an analysis answer must belong to
    std::unique_ptr<juce::ThreadPool> sampleAnalysis; // made on the first sample

    juce::TextButton tempoOfferButton;
    juce::TooltipWindow tooltips { this };
    juce::File offeredFile;
    double offeredBpm = 0.0;
    int importCount = 0;                         // the import a detection answer must belong to
    std::unique_ptr<juce::ThreadPool> detection; // made on the first import
    juce::String status { "Importa tus drums a sus BPM originales. AUTO ofrece tres direcciones y rap." };

    // The processor's count of accepted state loads that this window has shown.
    int shownStateLoads = 0;
    // The idea and transposition the window shows: the keyboard changes them
    // from the audio side, and the window follows.
    int shownIdea = -1;
    int shownShift = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
