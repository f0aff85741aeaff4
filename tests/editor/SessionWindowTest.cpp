// The window inside a DAW session: every change of the work made in it tells
// the host once (and nothing else does), following the host it shows the
// host's transport and exports at the host's tempo, and a restored project
// that could not be used whole says so.

#include "WindowFixture.h"
#include "support/MidiCsv.h"
#include "support/PlaybackHarness.h"
#include "support/SaveNeeds.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace tqtest;

namespace
{

// Drives the plug-in window through its own buttons, lists and file choosers while a listener on
// the processor counts the notices a host would get. Tests read the counter before and after what
// they do and judge the difference, so earlier work does not disturb them. For the host's
// transport and the control keys, audio blocks are run through the processor first, and the window
// then catches up through its timer, called by hand or reached by pumping messages. The restore
// test feeds altered states in by two routes and reads the status line.
class Session : public Window
{
public:
    // The base fixture is set up first, so nothing it does to the processor is counted; TearDown
    // undoes the two steps in reverse.
    void SetUp() override
    {
        Window::SetUp();
        processor.AudioProcessor::addListener (&needs);
    }
    void TearDown() override
    {
        // The processor's listener list holds a raw pointer, and the counter is destroyed before
        // the Window base is, so it has to be taken off the list here.
        processor.AudioProcessor::removeListener (&needs);
        Window::TearDown();
    }

    // Runs on through the whole test without being set back to zero, which is why the tests
    // subtract an earlier reading.
    SaveNeeds needs;
    ScratchFolder scratch;
};

// The actions run in order on one window and one project, and later ones lean on earlier ones:
// stopping needs listening, choosing CORO 2 needs the created song, and opening the project needs
// the file saved a few rows before. Moving or dropping a row can change what the rows after it do.
TEST_F (Session, EveryChangeOfTheWorkTellsTheHostOnceAndNothingElseDoes)
{
    // Both files are named before the table because its lambdas capture them by reference and run
    // only in the loop at the end.
    const auto loop = writeDrumLoop (scratch.file ("loop.wav"));
    const auto project = scratch.file ("Mi-cancion.vloom");

    struct Action
    {
        const char* what;
        std::function<void (Session&)> act;
        // The exact number of notices expected, so a change reported twice fails just as one not
        // reported does.
        int notices;
    };
    const Action actions[] = {
        { "the tempo typed", [] (Session& s) { s.tempo().setValue (97.0, juce::sendNotificationSync); }, 1 },
        { "the gain moved", [] (Session& s) { s.gain().setValue (0.3, juce::sendNotificationSync); }, 1 },
        { "a style chosen", [] (Session& s) { choose (s.styleList(), "Trap atmosferico"); }, 1 },
        { "a groove chosen", [] (Session& s) { choose (s.list ("AUTO: seguir / responder"), "Responder en huecos"); }, 1 },
        { "a density chosen", [] (Session& s) { choose (s.list ("Espacio para voz"), "Activa"); }, 1 },
        { "a sound chosen", [] (Session& s) { choose (s.list ("DI Dazira - keys"), "RE Dorad - mallet"); }, 1 },
        { "an intent picked, not yet applied", [] (Session& s) { choose (s.list ("Desarrollar motivo"), "Mas oscura"); }, 0 },
        { "the intent applied", [] (Session& s) { click (s.button ("APLICAR")); }, 1 },
        { "a root chosen", [] (Session& s) { choose (s.rootList(), "A"); }, 1 },
        { "the mode chosen", [] (Session& s) { choose (s.modeList(), "Mayor"); }, 1 },
        { "a quick key", [] (Session& s) { click (s.button ("F menor")); }, 1 },
        { "an idea chosen", [] (Session& s) { click (s.ideaButton (4)); }, 1 },
        { "a layer switched", [] (Session& s) { click (s.button ("Motivo")); }, 1 },
        { "my drums switched", [] (Session& s) { click (s.button ("Oir mis drums")); }, 1 },
        { "the ambience switched", [] (Session& s) { click (s.button ("Ambiente FX")); }, 1 },
        { "new ideas proposed", [] (Session& s) { click (s.button ("ANALIZAR / PROPONER")); }, 1 },
        { "listening", [] (Session& s) { click (s.button ("ESCUCHAR")); }, 0 },
        // The play button's text follows the transport at the window's next
        // tick; the test does not wait for the 15 Hz timer to come round.
        { "stopping",
          [] (Session& s)
          {
              s.editor->timerCallback();
              click (s.button ("DETENER"));
          },
          0 },
        { "the song tab shown", [] (Session& s) { click (s.button ("2  CANCION")); }, 0 },
        { "repeat switched", [] (Session& s) { click (s.button ("Repetir")); }, 1 },
        { "back to the ideas tab", [] (Session& s) { click (s.button ("1  IDEAS")); }, 0 },
        { "the keyboard switched on", [] (Session& s) { click (s.button ("TECLADO")); }, 1 },
        { "the keyboard switched off", [] (Session& s) { click (s.button ("TECLADO")); }, 1 },
        { "the song created", [] (Session& s) { s.createSong(); }, 1 },
        { "a section chosen", [] (Session& s) { click (s.button ("CORO 2")); }, 1 },
        { "the whole song in view", [] (Session& s) { choose (s.scopeList(), "Cancion completa"); }, 1 },
        { "the section locked", [] (Session& s) { click (s.button ("Bloquear")); }, 1 },
        { "regenerating it, refused", [] (Session& s) { click (s.button ("REGENERAR SECCION")); }, 0 },
        { "following the host", [] (Session& s) { click (s.button ("Seguir host")); }, 1 },
        { "not following the host", [] (Session& s) { click (s.button ("Seguir host")); }, 1 },
        { "a loop imported", [&loop] (Session& s) { s.ask ("IMPORTAR DRUMS").answer (loop); }, 1 },
        { "a damaged loop refused",
          [] (Session& s)
          {
              // The name ends in .wav and the text begins as a WAV does, so the refusal has to
              // come from reading the contents, not from the extension.
              const auto damaged = s.scratch.file ("roto.wav");
              damaged.replaceWithText ("RIFF but not audio");
              s.ask ("IMPORTAR DRUMS").answer (damaged);
          },
          0 },
        { "the export tab shown", [] (Session& s) { click (s.button ("3  EXPORTAR")); }, 0 },
        { "the project saved", [&project] (Session& s) { s.ask ("GUARDAR PROYECTO").answer (project); }, 0 },
        { "MIDI exported", [] (Session& s) { s.ask ("GUARDAR MIDI").answer (s.scratch.file ("Tema.mid")); }, 0 },
        { "the project opened", [&project] (Session& s) { s.ask ("ABRIR PROYECTO").answer (project); }, 1 },
        { "a file that is no project opened", [&loop] (Session& s) { s.ask ("ABRIR PROYECTO").answer (loop); }, 0 },
        { "the host restores its state",
          [] (Session& s)
          {
              // The state goes back just as it was read. The host already knows what it restores,
              // so no notice is due, and the tick makes the window take up the restored state
              // while this row is still being counted.
              juce::MemoryBlock state;
              s.processor.getStateInformation (state);
              s.processor.setStateInformation (state.getData(), (int) state.getSize());
              s.editor->timerCallback();
          },
          0 },
        { "the window closed and opened again",
          [] (Session& s)
          {
              // The counter listens to the processor, which outlives the window, so a notice sent
              // while closing or while building the new window would be caught.
              s.editor.reset();
              s.open();
          },
          0 },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.what);
        const int before = needs.count.load();
        action.act (*this);
        // Gives notices that arrive through the message loop time to land in this action's count
        // instead of the next one's.
        pumpMessages (60);
        EXPECT_EQ (needs.count.load() - before, action.notices);
    }
}

TEST_F (Session, FollowingTheHostTheWindowShowsItsTransportAndExportsAtItsTempo)
{
    click (button ("Seguir host"));
    for (auto& layer : processor.switches().layers)
        layer = false; // the roll shows only its grid and the cursor
    PlaybackHarness h (processor);
    TestPlayHead host;
    processor.setPlayHead (&host);
    // Ticks the window by hand, draws it at scale 1 so that x and y are window coordinates, and
    // takes a bright pixel at height 420 as the cursor. It looks at a single column, so x has to
    // be where the cursor is expected.
    const auto cursorAt = [this] (int x)
    {
        editor->timerCallback();
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f).getPixelAt (x, 420).getBrightness() > 0.3f;
    };
    const auto playButton = [this] { return &byId<juce::TextButton> (tq::ui::controlId::play); };

    // The host plays at beat 8 of the idea, at 97 BPM.
    host.set (true, 97.0, 8.0);
    // The processor takes the transport from the play head while it processes, so each change to
    // the host needs a block before the window can show it. Beat 8 is halfway through the 16 beats
    // of the idea, hence the middle column.
    h.block (64);
    EXPECT_TRUE (cursorAt (460)) << "the cursor in the middle of the idea";
    EXPECT_EQ (playButtonText(), "DETENER");
    EXPECT_TRUE (playButton()->getTooltip().contains ("DAW"));

    // Its tempo is what the exports take, and they say so.
    click (button ("3  EXPORTAR"));
    ask ("GUARDAR MIDI").answer (scratch.file ("Tema.mid"));
    EXPECT_EQ (status(), "MIDI guardado con pistas y marcadores. Exportado con el tempo del host: 97 BPM.");
    const auto csv = readMidiCsv (scratch.file ("Tema.mid"));
    const auto tempos = csv.ofType (1, "Tempo");
    ASSERT_EQ (tempos.size(), 1u) << csv.output;
    // A MIDI tempo is stored as whole microseconds per quarter note: 60,000,000 / 97 is about
    // 618,556.7, so the value read back can differ slightly from 97 and needs the tolerance.
    EXPECT_NEAR (60e6 / tempos[0].intField (0), 97.0, 0.01);

    ask ("GUARDAR WAV").answer (scratch.file ("Tema.wav"));
    // The WAV is written in the background. If the limit runs out the loop simply ends, and the
    // status check below fails.
    for (int waited = 0; processor.isExporting() && waited < 20000; waited += 10)
        pumpMessages (10);
    EXPECT_EQ (processor.exportStatus(), "Guardado: Tema.wav (tempo del host: 97 BPM)");
    juce::WavAudioFormat wav;
    // The reader takes over the stream, hence release(); the true has the stream deleted if no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (scratch.file ("Tema.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // 960 / 97 is about 9.8969 seconds, or 475,051.5 samples at 48 kHz, rounded up to 475,052. The
    // tail adds 96,000 samples, two seconds, for 571,052 in all.
    EXPECT_EQ (reader->lengthInSamples, (juce::int64) std::ceil (16.0 * 60.0 / 97.0 * 48000.0) + 96000)
        << "16 beats at 97 BPM and the tail";

    // Before the idea starts (a count-in) no cursor; once the host stops, no cursor and ESCUCHAR.
    host.set (true, 97.0, -2.0);
    h.block (64);
    EXPECT_FALSE (cursorAt (49));
    EXPECT_EQ (playButtonText(), "DETENER");
    // The same beat at which the cursor was seen before, so only the stop can account for its
    // absence.
    host.set (false, 97.0, 8.0);
    h.block (64);
    EXPECT_FALSE (cursorAt (460));
    EXPECT_EQ (playButtonText(), "ESCUCHAR");

    // Not following, the field's tempo is the export's again.
    click (button ("Seguir host"));
    // The play head is still attached and still gives 97 BPM; the message without the host's tempo
    // shows that the switch decides, not the presence of a host.
    ask ("GUARDAR MIDI").answer (scratch.file ("Propio.mid"));
    EXPECT_EQ (status(), "MIDI guardado con pistas y marcadores.");
    // The play head is a local of this test and the processor outlives it, so the pointer must not
    // stay behind.
    processor.setPlayHead (nullptr);
}

// Played from a keyboard with the window open: a key chooses the idea (at
// once, as nothing plays) and the window marks it; another transposes, and
// the window shows by how much. Each is new work the host hears of.
TEST_F (Session, AKeyChoosesAnIdeaAndTheWindowMarksIt)
{
    click (button ("TECLADO"));
    ASSERT_TRUE (processor.switches().keyboard.load());
    // Read after TECLADO is clicked, because that switch is a change with a notice of its own.
    const int before = needs.count.load();

    PlaybackHarness h (processor);
    h.block (512, { { 30, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100) } }); // E1: the fifth idea
    h.block (512, { { 30, juce::MidiMessage::noteOff (1, 40) }, { 40, juce::MidiMessage::noteOn (1, 53, (juce::uint8) 100) } }); // F2: +5
    // The keys are handled in the audio block, but the window marks the idea later, through the
    // message loop. The wait ends as soon as the button lights.
    for (int waited = 0; ! ideaButton (5).getToggleState() && waited < 3000; waited += 20)
        pumpMessages (20);
    // Leaves time for a second notice to arrive, so that the count of one below means something.
    pumpMessages (200);

    EXPECT_TRUE (ideaButton (5).getToggleState());
    // Buttons are numbered from 1 and the document from 0: button 5 is selected index 4. Checking
    // them all also catches an old mark left on.
    for (int i = 1; i <= TQProcessor::numIdeas; ++i)
        EXPECT_EQ (ideaButton (i).getToggleState(), i == 5) << "idea " << i;
    EXPECT_EQ (processor.document().selected.load(), 4);
    EXPECT_EQ (processor.switches().keyShift.load(), 5);
    auto* shift = findComponent<juce::Label> (*editor, [] (juce::Label& l) { return l.getText().startsWith ("Transporte del teclado"); });
    ASSERT_NE (shift, nullptr);
    EXPECT_TRUE (shift->isShowing());
    EXPECT_EQ (shift->getText(), "Transporte del teclado: +5");
    EXPECT_EQ (needs.count.load() - before, 1) << "the choice and the transposition, taken together";
    for (const auto& e : h.events)
        EXPECT_FALSE (e.message.isNoteOnOrOff() && (e.message.getNoteNumber() == 40 || e.message.getNoteNumber() == 53))
            << "a control key passed";
    keepPicture (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f), "keyboard");
}

TEST_F (Session, ARestoredProjectThatCouldNotBeUsedWholeSaysSo)
{
    struct Case
    {
        const char* what;
        const char* source;
        const char* version;
        const char* status;
    };
    for (const auto& c : {
             Case { "a loop that is not there", "/media/disco/loops/funk 92.wav", "3",
                    "WAV ausente: funk 92.wav. Se conserva su ruta; vuelve a cargar el proyecto cuando este disponible o importalo otra "
                    "vez." },
             Case { "a newer version", "", "5",
                    "Proyecto de una version mas nueva (5): se cargo lo que esta version conoce y se conserva el resto al guardar." },
             Case { "a damaged version", "", "x",
                    "Version de proyecto desconocida: se cargo lo que se pudo leer y se conserva el resto al guardar." },
         })
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock state;
        // A fresh processor's state is unpacked to XML, given the two attributes of the case and
        // packed again, so all else in it is an ordinary project.
        TQProcessor().getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        // Each case upsets one thing: the missing loop comes with version 3, which draws no
        // message of its own, and the odd versions come with no loop.
        xml->setAttribute ("source", c.source);
        xml->setAttribute ("version", c.version);
        juce::AudioProcessor::copyXmlToBinary (*xml, state);

        // Restored by the host while the window is open: shown at the next tick.
        processor.setStateInformation (state.getData(), (int) state.getSize());
        editor->timerCallback();
        EXPECT_EQ (status(), c.status);

        // Opened as a project file.
        const auto file = scratch.file ("Proyecto.vloom");
        // The project file holds the same bytes the host hands back, so both routes are tried with
        // identical data.
        ASSERT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
        click (button ("3  EXPORTAR"));
        ask ("ABRIR PROYECTO").answer (file);
        EXPECT_EQ (status(), c.status);
        // Back to the first tab, so that each case starts from the same view.
        click (button ("1  IDEAS"));
    }
}

} // namespace
