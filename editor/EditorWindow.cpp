// The window itself: its controls, their look, and where each one sits on the
// 900 x 580 design surface.

#include "Palette.h"
#include "PluginEditor.h"

namespace
{

constexpr std::array<const char*, 3> tabLabels { "1  IDEAS", "2  CANCION", "3  EXPORTAR" };
constexpr std::array<const char*, tq::numLayers> layerLabels { "Motivo", "Acordes", "Respuesta", "Bajo / 808", "Guia vocal" };
constexpr std::array<int, 3> quickKeyRoots { 0, 5, 9 };

void applyLook (juce::LookAndFeel_V4& look)
{
    using namespace tq::palette;
    look.setColour (juce::TextButton::buttonColourId, buttonFill);
    look.setColour (juce::TextButton::buttonOnColourId, accent.darker (0.2f));
    look.setColour (juce::TextButton::textColourOffId, text);
    look.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    look.setColour (juce::ComboBox::backgroundColourId, panel);
    look.setColour (juce::ComboBox::outlineColourId, outline);
    look.setColour (juce::ComboBox::textColourId, text);
    look.setColour (juce::Slider::thumbColourId, accent);
    look.setColour (juce::Slider::trackColourId, accent);
    look.setColour (juce::ToggleButton::textColourId, text);
    look.setColour (juce::ToggleButton::tickColourId, accent);
    look.setColour (juce::Label::textColourId, text);
    look.setColour (juce::ProgressBar::foregroundColourId, accent);
}

void addItems (juce::ComboBox& box, const juce::StringArray& items)
{
    box.addItemList (items, 1);
}

} // namespace

void TQEditor::Canvas::paint (juce::Graphics& g)
{
    if (onPaint != nullptr)
        onPaint (g);
}

TQEditor::TQEditor (TQProcessor& owner) : AudioProcessorEditor (owner), processor (owner)
{
    applyLook (lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (canvas);
    canvas.onPaint = [this] (juce::Graphics& g) { draw (g); };

    addControlsToCanvas();
    fillChoiceLists();
    setUpSliders();
    attachHandlers();
    progressBar.setTextToDisplay ("Preparado");

    setResizable (true, true);
    setResizeLimits (720, 464, 1350, 870);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize (designWidth, designHeight);

    // A state the host restored before the window opened is already what the
    // controls read below.
    shownStateLoads = processor.stateLoadCount.load();
    if (shownStateLoads > 0)
        noteRestoredState();
    heardFromProject();
    refresh();
    startTimerHz (15);
}

TQEditor::~TQEditor()
{
    // A tempo detection still running finishes first; its answer then finds
    // no window and is dropped.
    if (detection != nullptr)
        detection->removeAllJobs (true, -1);
    if (sampleAnalysis != nullptr)
        sampleAnalysis->removeAllJobs (true, -1);
    stopTimer();
    setLookAndFeel (nullptr);
}

void TQEditor::addControlsToCanvas()
{
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &importButton,       &analyseButton,    &playButton,  &styleBox,       &flowBox,        &densityBox,     &soundBox,
             &intentBox,          &rootBox,          &modeBox,     &scopeBox,       &sectionBox,     &exportLayerBox, &applyButton,
             &createSongButton,   &regenerateButton, &undoButton,  &saveMidiButton, &saveWavButton,  &stemsButton,    &saveProjectButton,
             &openProjectButton,  &dragButton,       &drumsToggle, &ambienceToggle, &syncToggle,     &loopToggle,     &lockToggle,
             &includeDrumsToggle, &bpmSlider,        &gainSlider,  &progressBar,    &keyboardToggle, &keyShiftLabel,  &progressionBox, &voicingBox })
        canvas.addAndMakeVisible (c);
    voicingBox.addItem ("Fundamental", tq::rootPositionVoicing + 1);
    voicingBox.addItem ("Conducida", tq::ledVoicing + 1);
    keyboardToggle.setTooltip ("TECLADO: C1 a G1 eligen la idea 1 a 8 en el siguiente compas (al momento si no suena); "
                               "C2 a B2 transportan lo que suena 0 a 11 semitonos desde la siguiente nota (C2: sin transporte). "
                               "Las demas teclas suenan y pasan a la salida MIDI.");
    for (auto& box : barChordBoxes)
        canvas.addAndMakeVisible (box);
    addShapingControls();
    keyShiftLabel.setJustificationType (juce::Justification::centredRight);
    keyShiftLabel.setFont (juce::FontOptions (13.0f));

    // Shown in every tab once the loop's own tempo is heard to differ: a plain
    // button with the accent in its text, so it is not taken for a marked tab.
    canvas.addChildComponent (tempoOfferButton);
    tempoOfferButton.setColour (juce::TextButton::textColourOffId, tq::palette::accent.brighter (0.35f));
    tempoOfferButton.onClick = [this] { useOfferedTempo(); };

    // The sample's button and its offers, in every tab, in the title row.
    canvas.addAndMakeVisible (sampleButton);
    sampleButton.setTooltip ("IMPORTAR MUESTRA: un sample o riff melodico (audio o MIDI). Se escuchan su tonalidad y sus acordes; "
                             "tambien se escuchan las notas que tocas o envias al instrumento.");
    sampleButton.onClick = [this] { chooseSample(); };
    for (auto* offer : { &keyOfferButton, &chordsOfferButton })
    {
        canvas.addChildComponent (offer);
        offer->setColour (juce::TextButton::textColourOffId, tq::palette::accent.brighter (0.35f));
    }
    keyOfferButton.onClick = [this] { useHeardKey(); };
    chordsOfferButton.onClick = [this] { useHeardChords(); };

    for (int t = 0; t < (int) tabButtons.size(); ++t)
    {
        tabButtons[(size_t) t].setButtonText (tabLabels[(size_t) t]);
        canvas.addAndMakeVisible (tabButtons[(size_t) t]);
        tabButtons[(size_t) t].onClick = [this, t] { showTab (t); };
    }
    for (int i = 0; i < (int) ideaButtons.size(); ++i)
    {
        canvas.addAndMakeVisible (ideaButtons[(size_t) i]);
        ideaButtons[(size_t) i].onClick = [this, i] { onIdeaButton (i); };
    }
    for (int j = 0; j < (int) sectionButtons.size(); ++j)
    {
        canvas.addAndMakeVisible (sectionButtons[(size_t) j]);
        sectionButtons[(size_t) j].onClick = [this, j] { onSectionButton (j); };
    }
    for (size_t k = 0; k < keyButtons.size(); ++k)
    {
        const int root = quickKeyRoots[k];
        keyButtons[k].setButtonText (tq::noteName (root) + " menor");
        canvas.addAndMakeVisible (keyButtons[k]);
        keyButtons[k].onClick = [this, root] { onKeyButton (root); };
    }
    for (int k = 0; k < (int) layerToggles.size(); ++k)
    {
        layerToggles[(size_t) k].setButtonText (layerLabels[(size_t) k]);
        canvas.addAndMakeVisible (layerToggles[(size_t) k]);
        layerToggles[(size_t) k].onClick = [this, k] { onLayerToggle (k); };
    }

    // The canvas repaints 15 times a second for the cursor; the controls on it
    // keep their last picture until they change themselves.
    for (auto* control : canvas.getChildren())
        control->setBufferedToImage (true);
}

void TQEditor::fillChoiceLists()
{
    addItems (styleBox, { "AUTO: comparar direcciones", tq::styleName (1), tq::styleName (2), tq::styleName (3), tq::styleName (4) });
    addItems (flowBox, { "AUTO: seguir / responder", "Seguir mis golpes", "Responder en huecos" });
    addItems (densityBox, { "Espacio para voz", "Equilibrada", "Activa" });
    addItems (soundBox,
              { "DI Dazira - keys", "ZE Ziro - pluck", "VA Dezez - pad", "RU Didad - bell", "RU Divu - lead", "RE Dorad - mallet" });
    addItems (intentBox,
              { "Desarrollar motivo", "Mas pegajosa", "Mas oscura", "Mas espacio para voz", "Seguir mas mis golpes", "Energia + gancho" });
    for (int root = 0; root < 12; ++root)
        rootBox.addItem (tq::noteName (root), root + 1);
    addItems (modeBox, { "Menor natural", "Mayor" });
    addItems (scopeBox, { "Idea - 4 compases", "Seccion elegida", "Cancion completa" });
    exportLayerBox.addItem ("Todas las capas / activas", 1);
    for (int layer = 0; layer < tq::numLayers; ++layer)
        exportLayerBox.addItem (tq::layerName (layer), layer + 2);

    // Neither list has a change handler: their choice is read when it is used.
    intentBox.setSelectedId (1, juce::sendNotificationAsync);
    exportLayerBox.setSelectedId (1, juce::sendNotificationAsync);
}

void TQEditor::setUpSliders()
{
    bpmSlider.setRange (tq::lowestBpm, tq::highestBpm, 1.0);
    bpmSlider.setSliderStyle (juce::Slider::IncDecButtons);
    bpmSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 55, 28);

    gainSlider.setRange (0.0, 0.8, 0.01);
    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // Opening the window changes nothing: the sliders show the processor's
    // values without their handlers, which act only on the user's changes. The
    // field steps by whole tempos, so 92.5 shows as 93 and stays 92.5.
    bpmSlider.setValue (processor.bpm.load(), juce::dontSendNotification);
    gainSlider.setValue ((double) processor.gain.load(), juce::dontSendNotification);
}

//==============================================================================
void TQEditor::resized()
{
    canvas.setBounds (0, 0, designWidth, designHeight);
    canvas.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));

    layOutHarmonyOffers();
    importButton.setBounds (20, 62, 150, 32);
    bpmSlider.setBounds (184, 62, 104, 32);
    analyseButton.setBounds (692, 62, 188, 32);
    for (int t = 0; t < (int) tabButtons.size(); ++t)
        tabButtons[(size_t) t].setBounds (20 + 150 * t, 110, 140, 30);
    tempoOfferButton.setBounds (472, 110, 160, 30);
    playButton.setBounds (644, 110, 116, 30);
    syncToggle.setBounds (772, 110, 108, 30);

    styleBox.setBounds (20, 162, 206, 30);
    flowBox.setBounds (238, 162, 202, 30);
    densityBox.setBounds (452, 162, 170, 30);
    soundBox.setBounds (634, 162, 150, 30);
    for (int i = 0; i < (int) ideaButtons.size(); ++i)
        ideaButtons[(size_t) i].setBounds (20 + 78 * i, 208, 72, 36);

    intentBox.setBounds (20, 264, 218, 30);
    applyButton.setBounds (248, 264, 100, 30);
    rootBox.setBounds (364, 264, 62, 30);
    modeBox.setBounds (436, 264, 136, 30);
    for (int k = 0; k < (int) keyButtons.size(); ++k)
        keyButtons[(size_t) k].setBounds (590 + 98 * k, 264, 94, 30);

    for (int k = 0; k < (int) layerToggles.size(); ++k)
        layerToggles[(size_t) k].setBounds (20 + 108 * k, 314, 86, 28);
    drumsToggle.setBounds (568, 314, 132, 28);
    ambienceToggle.setBounds (700, 314, 106, 28);
    gainSlider.setBounds (810, 314, 70, 28);
    createSongButton.setBounds (20, 491, 156, 32);
    keyboardToggle.setBounds (770, 491, 110, 32);
    keyShiftLabel.setBounds (366, 244, 176, 18);
    layOutChords();
    layOutShaping();

    scopeBox.setBounds (20, 162, 164, 30);
    sectionBox.setBounds (196, 162, 196, 30);
    lockToggle.setBounds (404, 162, 94, 30);
    regenerateButton.setBounds (506, 162, 184, 30);
    // DESHACER steps back through the song's changes in its tab and through
    // the chosen idea's takes and steps in the ideas tab.
    undoButton.setBounds (tab == 0 ? juce::Rectangle<int> (790, 162, 90, 30) : juce::Rectangle<int> (702, 162, 98, 30));
    loopToggle.setBounds (804, 162, 80, 30);
    for (int j = 0; j < (int) sectionButtons.size(); ++j)
        sectionButtons[(size_t) j].setBounds (20 + 86 * j, 212, 80, 38);

    if (tab == 2)
        layOutExportTab();
}

// The export tab shares the row under the lists with the ambience switch,
// which moves there from its place beside the drums switch.
void TQEditor::layOutExportTab()
{
    exportLayerBox.setBounds (20, 216, 270, 32);
    includeDrumsToggle.setBounds (310, 216, 210, 32);
    ambienceToggle.setBounds (530, 216, 130, 32);
    saveMidiButton.setBounds (20, 275, 190, 38);
    dragButton.setBounds (224, 275, 210, 38);
    saveWavButton.setBounds (20, 327, 190, 38);
    stemsButton.setBounds (224, 327, 210, 38);
    progressBar.setBounds (20, 398, 860, 22);
    saveProjectButton.setBounds (20, 450, 190, 34);
    openProjectButton.setBounds (224, 450, 210, 34);
}

void TQEditor::applyVisibility()
{
    const auto show = [] (bool visible, std::initializer_list<juce::Component*> controls)
    {
        for (auto* c : controls)
            c->setVisible (visible);
    };
    const auto showAll = [] (bool visible, auto& controls)
    {
        for (auto& c : controls)
            c.setVisible (visible);
    };

    show (tab == 0, { &styleBox, &flowBox, &densityBox, &soundBox, &createSongButton, &keyboardToggle, &progressionBox, &voicingBox });
    const bool ownChords = progressionBox.getSelectedId() == progressionBox.getNumItems(); // "Propia" is the last
    showAll (tab == 0 && ownChords, barChordBoxes);
    keyShiftLabel.setVisible (tab == 0 && processor.keyboard.load());
    showAll (tab == 0, ideaButtons);
    show (tab != 0, { &scopeBox, &sectionBox });
    show (tab == 1, { &lockToggle, &regenerateButton, &loopToggle });
    show (tab != 2, { &undoButton });
    show (tab == 0, { &takeButton, &evolveButton, &humanSlider });
    for (auto& lock : lockButtons)
        lock.setVisible (tab == 0);
    showAll (tab == 1, sectionButtons);
    show (tab != 2, { &intentBox, &applyButton, &rootBox, &modeBox, &drumsToggle, &gainSlider });
    showAll (tab != 2, keyButtons);
    showAll (tab != 2, layerToggles);
    show (tab == 2, { &exportLayerBox, &includeDrumsToggle, &saveMidiButton, &dragButton, &saveWavButton, &stemsButton, &saveProjectButton,
                      &openProjectButton, &progressBar });
}
