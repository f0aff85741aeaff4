/*
 * Sets up the import, tempo, tab and transport controls and ties them to the processor in both
 * directions. User actions run through the handlers set in addTo() and attachHandlers(), which
 * change the document or the player and report through the link. State comes back through show(),
 * showTempo() and showPlaying(), whose writes fire no handler, so showing a value never counts as
 * an edit. The owner must assign onImport, onTab and onTempoSet before the controls can be used,
 * because the handlers call them unchecked.
 */
#include "HeaderControls.h"

#include "Captions.h"
#include "ControlIds.h"

namespace tq::ui
{

namespace
{
// A label's position is its Tab value: addTo() casts the same index to Tab for the click, so
// reordering one means reordering the other.
constexpr std::array<const char*, numTabs> tabLabels { "1  IDEAS", "2  CANCION", "3  EXPORTAR" };
} // namespace

HeaderControls::HeaderControls (TQProcessor& owner, WindowLink windowLink) : processor (owner), link (std::move (windowLink)) {}

void HeaderControls::addTo (juce::Component& surface)
{
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &importButton, &analyseButton, &playButton, &syncToggle, &bpmSlider })
        surface.addAndMakeVisible (c);
    playButton.setComponentID (controlId::play);
    syncToggle.setComponentID (controlId::followHost);
    bpmSlider.setComponentID (controlId::tempo);
    for (int t = 0; t < (int) tabButtons.size(); ++t)
    {
        tabButtons[(size_t) t].setButtonText (tabLabels[(size_t) t]);
        // Component IDs count tabs from 1 while Tab counts from 0.
        tabButtons[(size_t) t].setComponentID (controlId::tabButton (t + 1));
        surface.addAndMakeVisible (tabButtons[(size_t) t]);
        tabButtons[(size_t) t].onClick = [this, t] { onTab ((Tab) t); };
    }

    bpmSlider.setRange (tq::lowestBpm, tq::highestBpm, 1.0);
    bpmSlider.setSliderStyle (juce::Slider::IncDecButtons);
    bpmSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 55, 28);
    // Opening the window changes nothing: the field shows the processor's
    // tempo without its handler, which acts only on the user's changes. It
    // steps by whole tempos, so 92.5 shows as 93 and stays 92.5.
    showTempo();

    attachHandlers();
}

void HeaderControls::attachHandlers()
{
    // The slider's whole value is what gets stored: with 92.5 shown as 93, one step up sets 94,
    // not 93.5. The Edit lasts until the handler returns, so onTempoSet runs within it.
    bpmSlider.onValueChange = [this]
    {
        const TQProcessor::Edit edit (processor);
        processor.playerControls().setTempo (bpmSlider.getValue());
        link.say ("Usa el BPM original para que el WAV conserve su tono.");
        onTempoSet (bpmSlider.getValue());
    };
    syncToggle.onClick = [this]
    {
        // The button has already flipped when onClick runs, so its state is the one wanted.
        const TQProcessor::Edit edit (processor);
        processor.playerControls().followHost (syncToggle.getToggleState());
        link.refresh();
    };
    playButton.onClick = [this]
    {
        // While the host is followed, a click only explains itself and leaves the player as it
        // was.
        if (processor.switches().sync.load())
        {
            link.say ("Seguir host esta activo: utiliza Play en tu DAW.");
            return;
        }
        processor.playerControls().togglePlaying();
    };
    analyseButton.onClick = [this]
    {
        // The current key is read first and handed back, so the new ideas stay in the same root
        // and mode.
        const auto view = processor.document().song();
        processor.document().generate (view.root, view.minor, false);
        link.say (processor.document().rhythm().imported ? "8 motivos nuevos guiados por tu WAV. La cancion anterior se conserva."
                                                         : "DEMO: estas ideas usan ritmo interno. Importa tus drums para analizarlos.");
        onTab (Tab::ideas);
    };
    importButton.onClick = [this] { onImport(); };
}

void HeaderControls::show (Tab tab)
{
    // A notifying write here would run onClick and turn a mere display update into an edit.
    syncToggle.setToggleState (processor.switches().sync.load(), juce::dontSendNotification);
    playButton.setTooltip (processor.switches().sync.load() ? "Seguir host: el transporte de tu DAW inicia y detiene la reproduccion."
                                                            : juce::String());
    // The tab buttons do not toggle themselves on a click; this loop alone marks the current one.
    for (int t = 0; t < (int) tabButtons.size(); ++t)
        tabButtons[(size_t) t].setToggleState ((Tab) t == tab, juce::dontSendNotification);
}

void HeaderControls::showTempo()
{
    bpmSlider.setValue (processor.switches().bpm.load(), juce::dontSendNotification);
}

void HeaderControls::showPlaying()
{
    playButton.setButtonText (processor.switches().playsNow() ? "DETENER" : "ESCUCHAR");
}

void HeaderControls::layOut()
{
    importButton.setBounds (20, 62, 150, 32);
    bpmSlider.setBounds (184, 62, 104, 32);
    analyseButton.setBounds (692, 62, 188, 32);
    // A stride of 150 with a width of 140 leaves gaps of 10: the tabs start at 20, 170 and 320.
    for (int t = 0; t < (int) tabButtons.size(); ++t)
        tabButtons[(size_t) t].setBounds (20 + 150 * t, 110, 140, 30);
    playButton.setBounds (644, 110, 116, 30);
    syncToggle.setBounds (772, 110, 108, 30);
}

void HeaderControls::paint (juce::Graphics& g)
{
    const auto r = processor.document().rhythm();
    if (r.imported)
    {
        caption (g, juce::File (r.source).getFileName(), 304, 60, 370);
        // A loop heard from its first stroke says how much silence it left out.
        const auto known = r.leadIn > 0.0 ? "silencio inicial " + juce::String (r.leadIn, 3) + " s" : juce::String ("BPM conocido");
        // With 32 onsets and no lead-in this reads "32 ataques | 4 compases guia | BPM conocido";
        // the four bars are fixed text, not a count.
        caption (g, juce::String ((int) r.onsets.size()) + " ataques | 4 compases guia | " + known, 304, 79, 370);
    }
    else
    {
        caption (g, "DEMO: importa WAV/MIDI de tus drums", 304, 60, 370);
        caption (g, "El ritmo interno no corresponde a tus drums", 304, 79, 370);
    }
}

} // namespace tq::ui
