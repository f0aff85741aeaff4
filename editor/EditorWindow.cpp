// The window itself: its look, its parts put on the 900 x 580 design surface
// and wired to each other, where each part sits for the tab shown, and what
// the window draws around them.

#include "PluginEditor.h"

#include "Captions.h"
#include "Palette.h"

namespace
{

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

} // namespace

void TQEditor::Canvas::paint (juce::Graphics& g)
{
    if (onPaint != nullptr)
        onPaint (g);
}

TQEditor::TQEditor (TQProcessor& owner) : AudioProcessorEditor (owner), processor (owner)
{
    // The look is the window's before any control is on it.
    applyLook (lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (canvas);
    canvas.onPaint = [this] (juce::Graphics& g) { draw (g); };

    addPartsToCanvas();
    wireParts();

    setResizable (true, true);
    setResizeLimits (720, 464, 1350, 870);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize (designWidth, designHeight);

    // A state the host restored before the window opened is already what the
    // controls read below.
    shownStateLoads = processor.document().stateLoadCount.load();
    if (shownStateLoads > 0)
        noteRestoredState();
    harmonyOffer.followProject();
    refresh();
    startTimerHz (15);
}

// The offers' background questions end with the offers: one still running
// finishes first, and its answer then finds no window and is dropped.
TQEditor::~TQEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

tq::ui::WindowLink TQEditor::link()
{
    return { [this] (const juce::String& text) { status = text; }, [this] { refresh(); }, [this] { canvas.repaint(); } };
}

tq::ui::ChooseFile TQEditor::fileChooser()
{
    return [this] (const ChooserRequest& request, std::function<void (const juce::File&)> onResult)
    { openChooser (request, std::move (onResult)); };
}

void TQEditor::addPartsToCanvas()
{
    for (auto* part : parts)
        part->addTo (canvas);

    // The canvas repaints 15 times a second for the cursor; the controls on it
    // keep their last picture until they change themselves.
    for (auto* control : canvas.getChildren())
        control->setBufferedToImage (true);
}

// What a part asks of another goes through the window.
void TQEditor::wireParts()
{
    header.onImport = [this] { chooseImport(); };
    header.onTab = [this] (Tab shown) { showTab (shown); };
    header.onTempoSet = [this] (double bpm) { tempoOffer.tempoTyped (bpm); };
    ideas.onTab = [this] (Tab shown) { showTab (shown); };
    exports.onProjectOpened = [this] { showRestoredState(); };
    tempoOffer.onTake = [this] (const juce::File& file, double bpm) { importAgainAt (file, bpm); };
    // The tempo is offered first: the genre is heard again at the loop's own tempo.
    tempoOffer.onShown = [this] { genreOffer.withdraw(); };
    genreOffer.mayShow = [this] { return ! tempoOffer.isShowing(); };
    harmonyOffer.setProgression = [this] (const tq::Progression& progression) { chords.setProgression (progression); };
}

//==============================================================================
void TQEditor::resized()
{
    canvas.setBounds (0, 0, designWidth, designHeight);
    canvas.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));

    for (auto* part : parts)
        part->layOut (tab);
}

void TQEditor::applyVisibility()
{
    for (auto* part : parts)
        part->showIn (tab);
}

//==============================================================================
// Everything in the window that is not a control, drawn on the design surface
// under the controls (the canvas transform scales it): the title, each part's
// captions and help, the note roll, and the status line. Nothing is cached:
// every repaint reads the processor afresh.
void TQEditor::draw (juce::Graphics& g)
{
    using namespace tq::palette;

    g.fillAll (background);

    g.setColour (accent);
    g.setFont (tq::ui::boldFont (23.0f));
    g.drawText ("TQ", 20, 14, 44, 32, juce::Justification::centredLeft, true);
    g.setColour (text);
    g.setFont (tq::ui::boldFont (20.0f));
    g.drawText ("MOTIF LOOM PRO " TQ_VERSION_TEXT, 70, 14, 520, 32, juce::Justification::centredLeft, true);
    for (auto* part : parts)
        part->paintIn (g, tab);

    g.setColour (dimText);
    g.setFont (tq::ui::plainFont (12.0f));
    g.drawFittedText (processor.isExporting() ? juce::String ("Exportando en segundo plano. Puedes seguir escuchando.") : status, 20, 536,
                      860, 32, juce::Justification::centredLeft, 2);
}
