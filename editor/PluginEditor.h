#pragma once

#include "ChooserRequest.h"
#include "ChordControls.h"
#include "DragButton.h"
#include "ExportTab.h"
#include "GenreOffer.h"
#include "HarmonyOffer.h"
#include "HeaderControls.h"
#include "IdeasTab.h"
#include "IntentAndKeyRow.h"
#include "LayersAndMix.h"
#include "NoteRoll.h"
#include "ShapingControls.h"
#include "SongTab.h"
#include "TempoOffer.h"
#include "UndoButton.h"
#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The plug-in window: three tabs of controls on one 900 x 580 design surface
// that is scaled as a whole to the window's size. Its parts (tq::ui) own
// their controls and what they draw; the window owns the parts, puts their
// controls on the surface, wires them to each other, and keeps what they
// share: the tab shown, the status line and the one refresh that mirrors the
// processor into every control after each action. It holds only view state;
// every musical value is read back from the processor. It never locks the
// processor's state itself: the commands and views it calls take the lock
// inside for a moment and hand back copies, so the window never holds it
// across its own code or keeps references into the processor's state.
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

    using DragButton = tq::ui::DragButton;
    using ChooserRequest = tq::ui::ChooserRequest;

    // Shows a chooser and calls back on the message thread with the picked
    // file, or an empty one when the user cancels. Unset, the system's native
    // dialog opens; a test answers in its place.
    std::function<void (const ChooserRequest&, std::function<void (const juce::File&)>)> presentChooser;
    // Hears the genre of a loop just imported, off the message thread. Unset,
    // tq::hearGenre listens; a test answers in its place.
    std::function<tq::HeardGenre (const tq::Rhythm&)> genreEar;

    // Mirrors the processor into every control, shows the current tab's
    // controls, lays them out and repaints.
    void refresh();
    void showTab (Tab shown);
    void showTab (int index); // 0...2, by the tab buttons' order (tests and tools)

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
    using Export = tq::ui::ExportTab::Kind;
    // Asks where, then writes or starts the export.
    void chooseExport (Export kind);
    // Saves (true) or opens (false) a project file.
    void projectFile (bool save);

    static constexpr int designWidth = 900;
    static constexpr int designHeight = 580;

private:
    tq::ui::WindowLink link();
    tq::ui::ChooseFile fileChooser();
    void addPartsToCanvas();
    void wireParts();
    void applyVisibility();
    void draw (juce::Graphics& g);

    void followRestoredState();
    void showRestoredState();
    void noteRestoredState();

    void chooseImport();
    void openChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onResult);
    bool dropIsOn (const juce::Component& target, int x, int y) const;
    void importAgainAt (const juce::File& file, double bpm);

    //==============================================================================
    Canvas canvas;
    // Hides the base class's plain AudioProcessor reference on purpose: every
    // command the window sends needs the processor's own interface.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    TQProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    juce::LookAndFeel_V4 lookAndFeel;
    Tab tab = Tab::ideas;
    juce::String status { "Importa tus drums a sus BPM originales. AUTO ofrece tres direcciones y rap." };
    std::unique_ptr<juce::FileChooser> chooser;

    // The parts, over the tabs and in them; each reads and commands the
    // processor itself and reaches the window only through its link.
    tq::ui::HeaderControls header { processor, link() };
    tq::ui::IdeasTab ideas { processor, link() };
    tq::ui::ChordControls chords { processor, link() };
    tq::ui::ShapingControls shaping { processor, link() };
    tq::ui::IntentAndKeyRow intentAndKey { processor, link() };
    tq::ui::LayersAndMix layers { processor };
    tq::ui::UndoButton undo { processor, link() };
    tq::ui::SongTab song { processor, link() };
    tq::ui::ExportTab exports { processor, link(), fileChooser() };
    tq::ui::NoteRoll roll { processor };
    tq::ui::TempoOffer tempoOffer;
    tq::ui::GenreOffer genreOffer { processor, link() };
    tq::ui::HarmonyOffer harmonyOffer { processor, link(), fileChooser() };
    juce::TooltipWindow tooltips { this };

    // Every part, in the order they are put on the surface and drawn: the
    // window adds, lays out, shows and draws them by this one list.
    const std::array<tq::ui::WindowPart*, 13> parts { &harmonyOffer, &header, &tempoOffer, &genreOffer, &ideas, &shaping, &intentAndKey,
                                                      &roll,         &chords, &song,       &layers,     &undo,  &exports };

    // The processor's count of accepted state loads that this window has shown.
    int shownStateLoads = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
