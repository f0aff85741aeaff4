// The window's file actions as a user meets them: drum files dropped on the
// window or picked in the import chooser, the export and project choosers
// (answered by the test in place of the dialog), and MIDI dragged out. Files
// written are read back with other readers: midicsv, the WAV reader, bytes.

#include "PrivateFolder.h"
#include "editor/WindowFixture.h"
#include "support/MidiCsv.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

using namespace tqtest;

namespace
{

// The MIDI channels a file's notes use, read by midicsv.
std::set<int> noteChannels (const juce::File& file)
{
    std::set<int> channels;
    const auto csv = readMidiCsv (file);
    for (const auto& r : csv.records)
        if (r.type == "Note_on_c")
            channels.insert (r.intField (0) + 1);
    return channels;
}

// The tick at which the last note of the file starts, or 0 when it has no notes. Ticks start again
// with each track in midicsv's output, so the largest is sought over all records and not simply
// read from the last one.
long lastNoteTick (const juce::File& file)
{
    long last = 0;
    for (const auto& r : readMidiCsv (file).records)
        if (r.type == "Note_on_c")
            last = std::max (last, r.tick);
    return last;
}

class Files : public Window
{
public:
    ScratchFolder scratch;
};

//==============================================================================
TEST_F (Files, OnlyOneDrumFileOfAKnownKindMayBeDropped)
{
    // None of these files is created here, so the answer has to come from the names and their
    // number. Upper and lower case count the same, only the last extension matters ("loop.wav.txt"
    // is a text file), and both an empty list and a pair of good files are refused.
    const std::vector<std::pair<juce::StringArray, bool>> cases {
        { { "/tmp/Loop.MID" }, true },
        { { "/tmp/loop.wav" }, true },
        { { "/tmp/loop.midi" }, true },
        { { "/tmp/LOOP.WAV" }, true },
        { { "/tmp/a.wav", "/tmp/b.wav" }, false },
        { { "/tmp/loop.aif" }, false },
        { { "/tmp/loop.wav.txt" }, false },
        { {}, false },
    };
    for (const auto& [files, accepted] : cases)
        EXPECT_EQ (editor->isInterestedInFileDrag (files), accepted) << files.joinIntoString (", ");
}

TEST_F (Files, ADroppedLoopIsAnalysedAndTheIdeasAreRecomposedInTheSameKey)
{
    click (button ("F menor"));
    // Leaving the ideas tab first gives the check at the end its meaning: it is the import that
    // brings IDEAS back.
    click (button ("3  EXPORTAR"));
    // The tempo is set to the loop's own 92 BPM before the drop, the figure the status line is
    // then expected to report.
    tempo().setValue (92.0, juce::sendNotificationSync);
    const int seed = processor.document().ideaSeed();

    const auto loop = writeDrumLoop (scratch.file ("Loop92.wav"));
    editor->filesDropped ({ loop.getFullPathName() }, 400, 300);

    EXPECT_EQ (status(), "Drums analizados a 92 BPM. Compara motivos y direcciones.");
    EXPECT_TRUE (processor.document().rhythm().imported);
    EXPECT_EQ (processor.document().rhythm().source, loop.getFullPathName());
    // An import moves the idea seed on by 101, which shows that the ideas were composed anew and
    // not just kept.
    EXPECT_EQ (processor.document().ideaSeed(), seed + 101);
    // Roots count semitones up from C, so F is 5. Together with the minor flag this shows that the
    // key clicked above survived the recomposition.
    EXPECT_EQ (processor.document().idea (0).root, 5);
    EXPECT_TRUE (processor.document().idea (0).minor);
    EXPECT_TRUE (button ("1  IDEAS").getToggleState());
    EXPECT_TRUE (styleList().isVisible());
}

TEST_F (Files, ALoopWithALeadInSaysHowLongItsSilenceWas)
{
    // The same groove, once cut at its first stroke and once after 0.251 s
    // of silence: the header's second line says what was left out.
    const double eighth = 60.0 / 92.0 / 2.0;
    const auto plain = writeDrumLoop (scratch.file ("plain.wav"));
    const auto late = scratch.file ("late.wav");
    // The 0.251 s goes in twice, into the length of the audio and into the start of the stroke
    // grid. An eighth at 92 BPM lasts about 0.326 s, so the file holds 0.251 + 16 * 0.326, about
    // 5.47 s, with the same groove moved later.
    writeWav (late, drumAudio (0.251 + 16 * eighth, 48000.0, strokeGrid (0.251 + 16 * eighth, eighth, 2, 0.251)), 48000.0);
    tempo().setValue (92.0, juce::sendNotificationSync);
    // Window coordinates of the header's second line. Comparing only this strip keeps changes
    // elsewhere in the window out of the count.
    const juce::Rectangle<int> secondLine { 304, 79, 370, 14 };

    editor->filesDropped ({ plain.getFullPathName() }, 400, 300);
    pumpMessages (50);
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds());
    editor->filesDropped ({ late.getFullPathName() }, 400, 300);
    pumpMessages (50);
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds());

    EXPECT_NEAR (processor.document().rhythm().leadIn, 0.251, 0.001);
    // Beats are counted from the first stroke. Had the silence stayed in, that stroke would sit at
    // 0.251 * 92 / 60, about beat 0.38.
    EXPECT_LT (processor.document().rhythm().hits.front().beat, 0.01);
    // The text is drawn and not held in a component the test could read, so it is checked by its
    // pixels: more than 40 in the strip must differ between the two pictures.
    EXPECT_GT (differingPixels (before, after, secondLine), 40);
    keepPicture (after, "lead-in");
}

TEST_F (Files, AFailedImportSaysWhyAndKeepsTheIdeas)
{
    const auto silent = scratch.file ("silence.wav");
    // No strokes at all, but a length inside the accepted range, so it is the silence and not the
    // duration that gets this file refused.
    writeWav (silent, drumAudio (2.0, 48000.0, {}), 48000.0);
    const auto tooShort = scratch.file ("blip.wav");
    // 0.01 s is 480 samples, half the shortest length accepted. The file is silent too, yet the
    // length message is expected, so the duration has to be judged before the silence.
    writeWav (tooShort, drumAudio (0.01, 48000.0, {}), 48000.0);
    // A successful import switches to the ideas tab. Starting from CANCION shows that a failed one
    // leaves the tab alone.
    click (button ("2  CANCION"));
    const auto ideaBefore = processor.document().idea (0);
    const int seed = processor.document().ideaSeed();

    for (const auto& [file, message] : { std::pair { silent, "Importacion: WAV silencioso" },
                                         std::pair { tooShort, "Importacion: Usa WAV de bateria entre 0.02 y 120 segundos" } })
    {
        editor->filesDropped ({ file.getFullPathName() }, 0, 0);
        EXPECT_EQ (status(), message);
        EXPECT_FALSE (processor.document().rhythm().imported);
        EXPECT_EQ (processor.document().ideaSeed(), seed);
        EXPECT_EQ (processor.document().idea (0).notes.size(), ideaBefore.notes.size());
        EXPECT_TRUE (button ("2  CANCION").getToggleState());
    }
}

TEST_F (Files, TheImportChooserLoadsAnExistingFileOnly)
{
    const auto statusBefore = status();
    // The request is kept by reference and answered three times, so each answer meets the same
    // chooser in the same window.
    auto& asked = ask ("IMPORTAR DRUMS");
    asked.answer (scratch.file ("missing.wav"));
    // An empty File is what a JUCE chooser gives back when the user cancels.
    asked.answer (juce::File());
    EXPECT_FALSE (processor.document().rhythm().imported);
    EXPECT_EQ (status(), statusBefore);

    asked.answer (writeDrumLoop (scratch.file ("Loop92.wav")));
    EXPECT_TRUE (processor.document().rhythm().imported);
    EXPECT_TRUE (status().startsWith ("Drums analizados a "));
}

//==============================================================================
struct ChooserCase
{
    // The tab is clicked first because the button has to be on show before it can be pressed.
    const char* tab;
    const char* button;
    const char* title;
    juce::String initialName; // in the documents folder; empty: the folder itself, "-": none
    const char* patterns;
    int flags;
};

TEST_F (Files, EachChooserAsksForWhatItsActionNeeds)
{
    using B = juce::FileBrowserComponent;
    const int open = B::openMode | B::canSelectFiles;
    // Only the save choosers ask before overwriting. The open ones share the file selection flag,
    // and the stems chooser selects directories instead of files.
    const int save = B::saveMode | B::canSelectFiles | B::warnAboutOverwriting;
    const int folder = B::openMode | B::canSelectDirectories;
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    const std::vector<ChooserCase> cases {
        { "1  IDEAS", "IMPORTAR DRUMS", "Importar WAV / MIDI de bateria", "-", "*.wav;*.mid;*.midi", open },
        { "3  EXPORTAR", "GUARDAR MIDI", "Exportar MIDI de la vista actual", "TQ-Motif.mid", "*.mid", save },
        { "3  EXPORTAR", "GUARDAR WAV", "Exportar WAV 24-bit de la vista actual", "TQ-Motif.wav", "*.wav", save },
        { "3  EXPORTAR", "PAQUETE DE STEMS", "Carpeta para paquete de stems alineados", "", "", folder },
        { "3  EXPORTAR", "GUARDAR PROYECTO", "Guardar proyecto Motif Loom", "Mi-cancion.vloom", "*.vloom", save },
        { "3  EXPORTAR", "ABRIR PROYECTO", "Abrir proyecto Motif Loom", "Mi-cancion.vloom", "*.vloom", open },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        click (button (c.tab));
        const auto& request = ask (c.button).request;
        EXPECT_EQ (request.title, c.title);
        EXPECT_EQ (request.patterns, c.patterns);
        EXPECT_EQ (request.flags, c.flags);
        // "-" and the empty string are different expectations: the first means that no starting
        // place is given at all, the second that the chooser starts in the documents folder with
        // no file name proposed.
        if (c.initialName == "-")
            EXPECT_EQ (request.initialFile, juce::File());
        else if (c.initialName.isEmpty())
            EXPECT_EQ (request.initialFile, documents);
        else
            EXPECT_EQ (request.initialFile, documents.getChildFile (c.initialName));
    }
}

TEST_F (Files, AnAnswerAfterTheWindowClosedDoesNothing)
{
    click (button ("3  EXPORTAR"));
    // The answers are copied out of their requests, so they can still be called once the editor is
    // gone, as a system dialog might do.
    auto answerProject = ask ("ABRIR PROYECTO").answer;
    auto answerMidi = ask ("GUARDAR MIDI").answer;
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    // Destroys the window with both choosers still open. The processor lives on, and its state is
    // compared before and after the late answers.
    editor.reset();
    juce::MemoryBlock project;
    TQProcessor().getStateInformation (project);
    const auto projectFile = scratch.file ("p.vloom");
    // The file holds a real project state, so a late answer is not turned away because of its
    // contents.
    projectFile.replaceWithData (project.getData(), project.getSize());
    answerProject (projectFile);
    answerMidi (scratch.file ("late.mid"));

    EXPECT_FALSE (scratch.file ("late.mid").exists());
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}

//==============================================================================
TEST_F (Files, MidiExportWritesTheViewOfTheMomentTheChooserOpened)
{
    click (button ("3  EXPORTAR"));
    choose (exportLayerList(), "Guia vocal");
    // Opening the chooser fixes what will be written. The callback is copied here and called only
    // after the tab, the song and the layer list have all changed.
    auto answer = ask ("GUARDAR MIDI").answer;

    // The view changes to the whole song and the layer list back to all
    // layers before the user confirms: the four-bar idea's guide is written.
    click (button ("1  IDEAS"));
    createSong();
    click (button ("3  EXPORTAR"));
    choose (exportLayerList(), "Todas las capas / activas");
    // The name is given without an extension; the export adds .mid, as the next line expects.
    answer (scratch.file ("Tema"));

    const auto written = scratch.file ("Tema.mid");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (status(), "MIDI guardado con pistas y marcadores.");
    // The vocal guide has channel 5 to itself, so a lone 5 shows that the layer chosen at opening
    // was used and not the later "Todas las capas".
    EXPECT_EQ (noteChannels (written), (std::set<int> { 5 }));
    // Four bars of four beats at 960 ticks a beat end at tick 15360. A note starting there or
    // later would come from the song.
    EXPECT_LT (lastNoteTick (written), 16 * 960);

    // All layers of the view as it is now, when asked again.
    ask ("GUARDAR MIDI").answer (scratch.file ("Cancion.mid"));
    EXPECT_EQ (noteChannels (scratch.file ("Cancion.mid")), (std::set<int> { 1, 2, 3, 4, 5 }));
    // 200 beats are 50 bars of four, far beyond the four-bar idea, so this can only be the whole
    // song.
    EXPECT_GT (lastNoteTick (scratch.file ("Cancion.mid")), 200 * 960);

    // Nowhere to write: said so.
    ask ("GUARDAR MIDI").answer (scratch.file ("no-such-folder/Tema.mid"));
    EXPECT_EQ (status(), "No se pudo guardar MIDI.");
}

TEST_F (Files, WavExportRendersTheStateOfTheMomentTheUserConfirms)
{
    click (button ("3  EXPORTAR"));
    auto answer = ask ("GUARDAR WAV").answer;
    // The opposite of the MIDI export: the tempo is changed while the chooser is open, and the
    // length checked below must follow the new value.
    tempo().setValue (70.0, juce::sendNotificationSync); // after opening, before confirming
    // The wrong extension is given on purpose. It has to be replaced by .wav, not followed by it,
    // and no Tema.mid may appear.
    answer (scratch.file ("Tema.mid"));

    EXPECT_TRUE (processor.isExporting());
    // The render runs on a thread of its own, so the file is complete only once isExporting turns
    // false. The wait gives up after about 20 seconds.
    for (int waited = 0; processor.isExporting() && waited < 20000; waited += 10)
        juce::Thread::sleep (10);
    editor->timerCallback();

    const auto wav = scratch.file ("Tema.wav");
    ASSERT_TRUE (wav.existsAsFile());
    EXPECT_FALSE (scratch.file ("Tema.mid").exists());
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // Four bars at 70 BPM and two seconds of tail.
    EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, 16 * 60.0 / 70.0 + 2.0, 0.05);
    EXPECT_EQ (processor.exportStatus(), "Guardado: Tema.wav");
}

TEST_F (Files, TheStemsPackageGoesIntoAChosenFolderOnly)
{
    click (button ("3  EXPORTAR"));
    choose (exportLayerList(), "Guia vocal"); // the package ignores it
    auto& asked = ask ("PAQUETE DE STEMS");
    // The same chooser is answered twice. The file must start nothing, or the folder given
    // afterwards would meet an export already running.
    asked.answer (writeDrumLoop (scratch.file ("Loop92.wav"))); // a file, not a folder
    EXPECT_FALSE (processor.isExporting());

    const auto target = scratch.file ("stems");
    ASSERT_TRUE (target.createDirectory());
    asked.answer (target);
    EXPECT_TRUE (processor.isExporting());
    for (int waited = 0; processor.isExporting() && waited < 60000; waited += 10)
        juce::Thread::sleep (10);

    // The package makes a subfolder of its own inside the chosen folder. Its name is matched by
    // pattern because the ending varies.
    const auto packages = target.findChildFiles (juce::File::findDirectories, false, "TQ-Cancion-*");
    ASSERT_EQ (packages.size(), 1);
    // All five channels are there although the layer list says "Guia vocal", so the list has no
    // say in the package.
    EXPECT_EQ (noteChannels (packages[0].getChildFile ("Cancion.mid")), (std::set<int> { 1, 2, 3, 4, 5 }));
    EXPECT_TRUE (packages[0].getChildFile ("LEEME.txt").existsAsFile());
    EXPECT_EQ (packages[0].findChildFiles (juce::File::findFiles, false, "*.wav").size(), 6);
}

//==============================================================================
TEST_F (Files, ASavedProjectHoldsThePluginStateUnderItsOwnExtension)
{
    createSong();
    click (button ("3  EXPORTAR"));
    ask ("GUARDAR PROYECTO").answer (scratch.file ("Mi-cancion"));

    const auto saved = scratch.file ("Mi-cancion.vloom");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (status(), "Proyecto guardado. Conserva tambien el WAV original.");
    juce::MemoryBlock expected, bytes;
    processor.getStateInformation (expected);
    ASSERT_TRUE (saved.loadFileAsData (bytes));
    // The project file is the plugin state byte for byte, with no header or wrapping of its own,
    // so whatever changes the state format changes the project format too.
    EXPECT_EQ (bytes, expected);
    EXPECT_EQ (scratch.file ("Mi-cancion").exists(), false);
}

// A write cut short by the file-size limit stands in for a full disk.
class FileSizeLimit
{
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the one write that is meant to fail.
    explicit FileSizeLimit (rlim_t bytes)
    {
        // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit
        // fails with an error that the code under test can handle.
        std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &old);
        rlimit limited = old;
        // Only the soft limit is lowered. The hard one stays as it was, so the destructor may
        // raise the soft limit again without special rights.
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal gets its default action back; in the other order,
        // a write in between could end the test run.
        setrlimit (RLIMIT_FSIZE, &old);
        std::signal (SIGXFSZ, SIG_DFL);
    }

private:
    rlimit old {};
};

TEST_F (Files, AFailedSaveLeavesThePreviousProjectByteForByte)
{
    const auto target = scratch.file ("Mi-cancion.vloom");
    const juce::String previous = "the project the user saved yesterday";
    ASSERT_TRUE (target.replaceWithText (previous));
    createSong();
    click (button ("3  EXPORTAR"));
    // The chooser is opened before the limit is set, so that only the save itself runs under it.
    auto answer = ask ("GUARDAR PROYECTO").answer;

    {
        const FileSizeLimit limit (4096); // far below a project with a song
        answer (target);
    }
    EXPECT_EQ (status(), "No se pudo guardar proyecto.");
    EXPECT_EQ (target.loadFileAsString(), previous);
    // An empty name gives the scratch folder itself. Its one file is the previous project, so a
    // temporary file from the failed save would make the count two.
    EXPECT_EQ (scratch.file ("").findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left behind";
}

TEST_F (Files, AnOpenedProjectRestoresTheStateAndTheSlidersSilently)
{
    // A second processor with no window makes the project. Its values differ from those a new song
    // starts with, so finding them in the window afterwards shows that they came from the file.
    TQProcessor other;
    other.document().select (4);
    other.document().createArrangement();
    other.switches().bpm = 88.0;
    other.switches().gain = 0.35f;
    juce::MemoryBlock project;
    other.getStateInformation (project);
    const auto file = scratch.file ("Otra.vloom");
    ASSERT_TRUE (file.replaceWithData (project.getData(), project.getSize()));

    click (button ("3  EXPORTAR"));
    ask ("ABRIR PROYECTO").answer (file);

    EXPECT_EQ (status(), "Proyecto abierto; comprueba que el WAV siga disponible.");
    EXPECT_EQ (processor.document().selected.load(), 4);
    EXPECT_EQ (processor.document().arrangement().sections.size(), 10u);
    EXPECT_DOUBLE_EQ (tempo().getValue(), 88.0);
    // The gain is stored as a float, and 0.35f is not exactly 0.35, hence the tolerance. 88 has an
    // exact value and is compared as it is.
    EXPECT_NEAR (gain().getValue(), 0.35, 1e-6);
    EXPECT_TRUE (button ("3  EXPORTAR").getToggleState()); // the tab stays
    // Slider messages sent asynchronously would arrive only now. Had restoring the sliders
    // notified their listeners, a tempo hint could replace the status line, so it is checked a
    // second time.
    pumpMessages (60);
    EXPECT_EQ (status(), "Proyecto abierto; comprueba que el WAV siga disponible.") << "no tempo hint from the sliders";
    EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), 88.0);
}

TEST_F (Files, AFileThatIsNotAProjectIsReportedAndChangesNothing)
{
    const auto garbage = scratch.file ("garbage.vloom");
    ASSERT_TRUE (garbage.replaceWithText ("VLOOM? no."));
    const auto empty = scratch.file ("empty.vloom");
    ASSERT_TRUE (empty.create());
    // A sparse file at the size limit: never read whole.
    const auto huge = scratch.file ("huge.vloom");
    ASSERT_TRUE (huge.create());
    // Resizing sets the length to 32,000,000 bytes without writing them, so the test stays quick
    // on file systems with sparse files.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), 32000000);
    const auto folder = scratch.file ("a-folder.vloom");
    ASSERT_TRUE (folder.createDirectory());

    click (button ("3  EXPORTAR"));
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    // Five different ways to fail, one message for all. The state is compared after each, so that
    // a file read in part cannot leave a trace unnoticed.
    for (const auto& file : { garbage, empty, huge, folder, scratch.file ("missing.vloom") })
    {
        SCOPED_TRACE (file.getFileName());
        ask ("ABRIR PROYECTO").answer (file);
        EXPECT_EQ (status(), "No se pudo abrir proyecto.");
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (before, after);
    }
}

//==============================================================================
class DragOut : public Files
{
public:
    void SetUp() override
    {
        Files::SetUp();
        click (button ("3  EXPORTAR"));
        dragButton = dynamic_cast<TQEditor::DragButton*> (&button ("ARRASTRAR MIDI A FL"));
        // A failed assertion here makes GoogleTest skip the test body, so the tests may use
        // dragButton without checking it.
        ASSERT_NE (dragButton, nullptr);
        // The hook takes the place of the system's drag and drop, which a test cannot finish. It
        // records the file that would have been handed over.
        dragButton->startDrag = [this] (const juce::File& f) { dragged.push_back (f); };
    }

    juce::Array<juce::File> dragFiles() const
    {
        // The folder is named after the effective user ID, so users who share one temp directory
        // each get their own. The name is spelled out here again and has to match the one the
        // editor uses.
        const auto folder =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-motif-loom-" + juce::String ((int) ::geteuid()));
        return folder.findChildFiles (juce::File::findFiles, false, "TQ-Motif-*.mid");
    }

    void pressAndMove (float distance)
    {
        const auto from = centreInWindow (*dragButton);
        // The pointer moves half as far down as across, so the real path is about 1.118 times the
        // distance: 4 gives about 4.5 units, 60 gives about 67.
        drag (*editor, from, from + juce::Point<float> (distance, distance * 0.5f), 12);
    }

    TQEditor::DragButton* dragButton = nullptr;
    std::vector<juce::File> dragged;
};

TEST_F (DragOut, AShortJitterWritesNothingAndALongDragOneFile)
{
    // The folder lies outside the scratch folder and outlasts a run, so files from earlier runs
    // are cleared before any are counted.
    for (auto& f : dragFiles())
        f.deleteFile();

    click (*dragButton);
    pressAndMove (4.0f); // under 7 units
    EXPECT_TRUE (dragged.empty());
    EXPECT_EQ (dragFiles().size(), 0);

    pressAndMove (120.0f);
    ASSERT_EQ (dragged.size(), 1u);
    EXPECT_EQ (dragFiles().size(), 1);
    EXPECT_TRUE (dragged[0].getFileName().startsWith ("TQ-Motif-"));
    EXPECT_EQ (noteChannels (dragged[0]), (std::set<int> { 1, 2, 3, 4, 5 })) << "every layer of the view";

    // The next press is a new drag with a new file of the chosen layer.
    choose (exportLayerList(), "Guia vocal");
    juce::Thread::sleep (2); // a new millisecond, a new name
    pressAndMove (60.0f);
    ASSERT_EQ (dragged.size(), 2u);
    EXPECT_EQ (noteChannels (dragged[1]), (std::set<int> { 5 }));

    struct stat info
    {
    };
    // lstat does not follow links, so the mode and owner read here belong to the entry itself and
    // not to something it points to.
    ASSERT_EQ (::lstat (dragged[1].getParentDirectory().getFullPathName().toRawUTF8(), &info), 0);
    // The mask leaves out the file type bits and keeps the permissions; 0700 lets only the owner
    // list, enter or change the folder.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_EQ (info.st_uid, ::geteuid());
    for (auto& f : dragFiles())
        f.deleteFile();
}

//==============================================================================
// The drag-out folder: made private, or refused when someone else's thing is there.
TEST (PrivateFolder, IsMadePrivateOrRefused)
{
    ScratchFolder scratch;
    const auto parent = scratch.file ("");
    struct stat info
    {
    };

    const auto fresh = tq::ownPrivateFolder (parent, "fresh");
    ASSERT_TRUE (fresh.isDirectory());
    ASSERT_EQ (::lstat (fresh.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    // An existing folder that belongs to the user is no error: the second call gives back the same
    // path.
    EXPECT_EQ (tq::ownPrivateFolder (parent, "fresh"), fresh) << "the same folder next time";

    // Our own folder left open is closed again.
    const auto open = parent.getChildFile ("open");
    ASSERT_TRUE (open.createDirectory());
    ::chmod (open.getFullPathName().toRawUTF8(), 0777);
    EXPECT_EQ (tq::ownPrivateFolder (parent, "open"), open);
    ASSERT_EQ (::lstat (open.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    // A link planted under the name, even to a real folder, and a plain file are refused.
    const auto elsewhere = parent.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    // The link leads to a real directory of the user's own. A check that followed links would
    // accept it, so a refusal shows that the link itself was examined.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), parent.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (tq::ownPrivateFolder (parent, "link"), juce::File());
    ASSERT_TRUE (parent.getChildFile ("plain").replaceWithText ("x"));
    // A refusal is an empty File, which callers have to test for before they build a path from the
    // result.
    EXPECT_EQ (tq::ownPrivateFolder (parent, "plain"), juce::File());

    // Someone else's folder is refused (only root can make one here).
    if (::geteuid() == 0)
    {
        const auto theirs = parent.getChildFile ("theirs");
        ASSERT_TRUE (theirs.createDirectory());
        // The folder is made by root and then given away, so its owner no longer matches the
        // effective user ID although its path and type are fine.
        ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        EXPECT_EQ (tq::ownPrivateFolder (parent, "theirs"), juce::File());
    }
}

} // namespace
