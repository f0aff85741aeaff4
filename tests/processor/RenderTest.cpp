// Offline render and export, read back with sox's own reader.

#include "PluginProcessor.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace tqtest;

namespace
{

// The order of the fields matters, because soxInfo() fills them by position.
struct WavInfo
{
    juce::int64 samples = -1;
    int channels = 0;
    int bits = 0;
    int rate = 0;
};

// Reading the output blocks until the command has finished. If it cannot be started the result is
// an empty string, which soxInfo() turns into 0, so a machine without the tool fails on the
// expected numbers instead of hanging.
juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    return process.readAllProcessOutput().trim();
}

// Starts the tool once for each field, in the order of WavInfo: samples (-s), channels (-c), bits
// (-b) and rate (-r). The sample count is read as a 64-bit value.
WavInfo soxInfo (const juce::File& wav)
{
    const auto path = wav.getFullPathName();
    return { run ({ "soxi", "-s", path }).getLargeIntValue(), run ({ "soxi", "-c", path }).getIntValue(),
             run ({ "soxi", "-b", path }).getIntValue(), run ({ "soxi", "-r", path }).getIntValue() };
}

// Polls every 10 ms for at most 6000 rounds, about a minute. A fatal assertion in a helper only
// returns from the helper, so after a timeout the calling test still runs on and reports its own
// failures as well.
void waitForExport (const TQProcessor& p)
{
    for (int i = 0; i < 6000 && p.isExporting(); ++i)
        juce::Thread::sleep (10);
    ASSERT_FALSE (p.isExporting());
}

// The length is (beats * 60 / bpm + 2) * 48000 samples. An idea of 16 beats at 120 BPM lasts 8 s,
// which gives 480000. At 140 BPM the result is 425142.86, written as 425143. The 240 beats of the
// song give 5033142.86, written as 5033143.
TEST (Render, LengthIsTheMusicPlusTwoSecondsOfTail)
{
    ScratchFolder folder;
    struct Case
    {
        const char* name;
        double bpm;
        bool wholeSong;
        bool emptyView;
        juce::int64 samples;
    };
    const Case cases[] = {
        { "idea at 120", 120.0, false, false, 480000 },
        { "idea at 140", 140.0, false, false, 425143 },
        { "whole song at 140", 140.0, true, false, 5033143 },
        { "empty view", 140.0, false, true, 96000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TQProcessor p;
        p.switches().bpm = c.bpm;
        if (c.wholeSong)
            p.document().createArrangement();
        // Taken with false, the snapshot follows the current view. createArrangement() leaves that
        // view on the whole song, which is how the third case gets its 240 beats.
        auto spec = p.document().snapshot (false, -1);
        // A song without notes and with zero beats leaves just the two seconds of tail: 2 * 48000
        // = 96000 samples.
        if (c.emptyView)
            spec.song = tq::Song { {}, {}, 0, true, 1, 0.0, 0.0, 1 };
        const auto file = folder.file (juce::String (c.name).replace (" ", "-") + ".wav");
        ASSERT_TRUE (TQProcessor::render (spec, file));
        const auto info = soxInfo (file);
        EXPECT_EQ (info.samples, c.samples);
        EXPECT_EQ (info.channels, 2);
        EXPECT_EQ (info.bits, 24);
        EXPECT_EQ (info.rate, 48000);
    }
}

// At 120 BPM the 16 beats end at sample 384000 and the file at 480000, so the checks below fall
// into a music part and a tail part.
TEST (Render, SoundsLikePlaybackAtHalfLevel)
{
    ScratchFolder folder;
    TQProcessor p;
    p.switches().bpm = 120.0;
    const auto file = folder.file ("idea.wav");
    ASSERT_TRUE (p.exportAudio (file, false, -1));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // A fatal check, because the reader is dereferenced on the next line.
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    EXPECT_GT (audio.getMagnitude (0, 384000), 0.05f);
    EXPECT_LE (audio.getMagnitude (0, audio.getNumSamples()), 0.5f); // half of the soft clip's full scale
    // Measures the first half second after the music, 24000 samples from 384000 on. The check
    // after it takes the last tenth of a second, 4800 samples.
    EXPECT_GT (audio.getRMSLevel (0, 384000, 24000), 1e-4f);         // the tail rings on
    EXPECT_LT (audio.getRMSLevel (0, 480000 - 4800, 4800), 1e-3f);   // and has died away at the end
}

TEST (Render, AnAbortedRenderLeavesTheTargetAlone)
{
    ScratchFolder folder;
    const auto target = folder.file ("keep.wav");
    ASSERT_TRUE (target.replaceWithText ("previous take"));

    TQProcessor p;
    // The callback receives the fraction done and stops the render by returning false, here as
    // soon as 0.3 is reached. The render then reports false and the earlier content of the target
    // has to be intact.
    EXPECT_FALSE (TQProcessor::render (p.document().snapshot (false, -1), target, [] (double fraction) { return fraction < 0.3; }));
    EXPECT_EQ (target.loadFileAsString(), "previous take");
    // The target is still the only file in the folder, so the aborted render left no partial file
    // beside it.
    EXPECT_EQ (folder.file ("keep.wav").getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A target in a folder that does not exist is reported by the return value as well, not by an
    // exception.
    EXPECT_FALSE (TQProcessor::render (p.document().snapshot (false, -1), folder.file ("missing/folder/x.wav")));
}

// Follows one package from the request to the finished folder: progress and status first, then the
// names and lengths of its files, the text of the read-me, the silent drum stem and a second
// package beside the first.
TEST (Render, StemsPackageFromTheWholeSong)
{
    ScratchFolder folder;
    TQProcessor p;
    p.switches().bpm = 140.0;
    p.document().createArrangement();
    // The export runs in the background and this call returns at once, so the folder may be
    // inspected only after waitForExport().
    ASSERT_TRUE (p.beginExport (folder.file (""), true, true, -1));
    EXPECT_FALSE (p.beginExport (folder.file ("other.wav"), false, false, -1)); // one export at a time
    waitForExport (p);

    EXPECT_FLOAT_EQ (p.exportProgress.load(), 1.0f);
    const auto packages = folder.file ("").findChildFiles (juce::File::findDirectories, false, "TQ-Cancion-*");
    // Fatal, since the rest of the test works on packages[0].
    ASSERT_EQ (packages.size(), 1);
    const auto package = packages[0];
    EXPECT_EQ (p.exportStatus(), "Guardado: " + package.getFileName());
    // The date and time in the name change with each run, so only the length is compared: 11
    // characters of prefix, eight digits, a dash and six digits make 26.
    EXPECT_EQ (package.getFileName().length(), juce::String ("TQ-Cancion-20261214-083015").length());

    const char* names[] = { "Cancion.mid",     "01-Motivo.wav",     "02-Acordes.wav",          "03-Respuesta.wav",
                            "04-Bajo-808.wav", "05-Guia vocal.wav", "06-Drums-referencia.wav", "LEEME.txt" };
    for (const auto* name : names)
        EXPECT_TRUE (package.getChildFile (name).existsAsFile()) << name;
    // Entries 1 to 6 are the audio files, between the MIDI file at 0 and the read-me at 7, so the
    // loop depends on the order of the array. Every stem has the full 5033143 samples, the length
    // of the whole song at 140 BPM, and so they line up when placed at the same start.
    for (int stem = 1; stem < 7; ++stem)
        EXPECT_EQ (soxInfo (package.getChildFile (names[stem])).samples, 5033143) << names[stem];

    const auto readMe = package.getChildFile ("LEEME.txt").loadFileAsString();
    EXPECT_TRUE (readMe.startsWith ("TQ Motif Loom Pro 0.3\r\nBPM: 140\r\nTonalidad creativa: C menor\r\n"));
    EXPECT_TRUE (readMe.contains ("\r\nIntro | compas 1 | 4 compases\r\nVerso 1 | compas 5 | 8 compases\r\n"));
    // Bars count from 1. The last section starts at bar 57 and has 4 bars, so it ends with bar 60,
    // which is the 240 beats of the song in bars of four.
    EXPECT_TRUE (readMe.endsWith ("\r\nSalida | compas 57 | 4 compases\r\n"));
    // Each section line has two bars as separators, so 20 of them stand for 10 lines.
    EXPECT_EQ (readMe.retainCharacters ("|").length(), 20); // ten section lines
    // Once the CR LF pairs are removed no line feed may remain, which proves that no line ends in
    // a bare one.
    EXPECT_FALSE (readMe.replace ("\r\n", "").containsChar ('\n'));

    // The demonstration rhythm has no audio: the drum stem is silent, but full length.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (package.getChildFile (names[6])));
    ASSERT_NE (reader, nullptr);
    // One range per channel, from the lowest to the highest sample value.
    juce::Range<float> levels[2];
    reader->readMaxLevels (0, reader->lengthInSamples, levels, 2);
    EXPECT_EQ (levels[0].getStart(), 0.0f);
    EXPECT_EQ (levels[0].getEnd(), 0.0f);
    EXPECT_EQ (levels[1].getEnd(), 0.0f);

    // A second package in the same second gets its own folder.
    ASSERT_TRUE (p.beginExport (folder.file (""), true, false, -1));
    waitForExport (p);
    EXPECT_EQ (folder.file ("").findChildFiles (juce::File::findDirectories, false, "TQ-Cancion-*").size(), 2);
}

// The niceness of every thread of this process, read from /proc.
std::vector<int> threadNiceness()
{
    std::vector<int> nice;
    for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        // Field 19 of stat; the command name in field 2 may hold spaces, so
        // count from the parenthesis that closes it.
        const auto stat = task.getFile().getChildFile ("stat").loadFileAsString();
        // The text after the parenthesis begins with a space, so token 0 is empty and token 1 is
        // field 3 of stat. Token n is therefore field n + 2, and field 19 is token 17.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        // A thread can end between the listing and the read. Its stat then comes back empty or
        // short, and the thread is skipped.
        if (fields.size() > 17)
            nice.push_back (fields[17].getIntValue());
    }
    return nice;
}

// Inside a DAW's process, the stems export takes at most half the cores (at
// least one, at most four), on threads below the host's priority.
TEST (Render, TheStemsExportLeavesTheHostItsShareOfTheMachine)
{
    ScratchFolder folder;
    TQProcessor p;
    p.document().createArrangement();
    const auto before = threadNiceness();
    // A lower number means a higher priority, so the minimum stands for the host's most favoured
    // thread before the export starts.
    const int hostNice = *std::min_element (before.begin(), before.end());
    // With 6 cores this allows 3 threads, with 16 it stays at 4, and with 1 it is raised from 0 to
    // 1. The lower limit also covers hardware_concurrency() returning 0, which it may do when the
    // count is unknown.
    const int allowed = std::clamp ((int) std::thread::hardware_concurrency() / 2, 1, 4);
    const int ownNice = ::getpriority (PRIO_PROCESS, 0); // this thread's

    ASSERT_TRUE (p.beginExport (folder.file (""), true, true, -1));
    int mostAtOnce = 0;
    while (p.isExporting())
    {
        int below = 0;
        for (const int nice : threadNiceness())
            below += nice > hostNice ? 1 : 0;
        // Keeps the peak of many samples, taken 2 ms apart, because the number of export threads
        // changes while the export runs.
        mostAtOnce = std::max (mostAtOnce, below);
        juce::Thread::sleep (2);
    }
    EXPECT_GE (mostAtOnce, 1) << "the export runs below the host";
    EXPECT_LE (mostAtOnce, allowed);
    // On Linux niceness belongs to each thread, so the export can lower its own threads without
    // touching the one that called beginExport().
    EXPECT_EQ (::getpriority (PRIO_PROCESS, 0), ownNice) << "the host's own thread keeps its priority";
}

// The whole text is compared. An idea has no sections, so nothing follows the general notes. The
// tempo keeps its fraction, 92.5, where a round one is written as 140, and root 9 without minor
// reads as A major.
TEST (Render, ReadMeOfAnIdeaHasNoSections)
{
    ScratchFolder folder;
    TQProcessor p;
    p.switches().bpm = 92.5;
    p.document().retune (9, false);
    ASSERT_TRUE (p.beginExport (folder.file (""), true, false, -1));
    waitForExport (p);
    const auto package = folder.file ("").findChildFiles (juce::File::findDirectories, false, "TQ-Cancion-*")[0];
    EXPECT_EQ (package.getChildFile ("LEEME.txt").loadFileAsString(),
               "TQ Motif Loom Pro 0.3\r\nBPM: 92.5\r\nTonalidad creativa: A mayor\r\nTodos los WAV comienzan juntos, 48 kHz / 24 bits, "
               "+2 s de cola.\r\nGuia vocal: notas de referencia; no es una voz cantada.\r\nStems sin FX, con margen de nivel; no son "
               "masters.\r\n");
}

TEST (Render, DrumStemFollowsTheSectionLevels)
{
    ScratchFolder folder;
    const auto loop = folder.file ("loop.wav");
    writeWav (loop, drumAudio (2.0, 48000.0, strokeGrid (2.0, 0.25, 2), 2), 48000.0, 24);
    TQProcessor p;
    p.switches().bpm = 120.0;
    p.document().importFile (loop);
    p.document().createArrangement();
    auto spec = p.document().snapshot (true, 9); // no layer: only the drums
    // Without effects the output can be worked out by hand from the loop: the drum sample times
    // section level times 0.19, through tanh, then halved.
    spec.effects = false;
    const auto file = folder.file ("drums.wav");
    ASSERT_TRUE (TQProcessor::render (spec, file));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio (2, 96000 * 4);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    const auto rhythm = p.document().rhythm();
    const auto& source = *rhythm.audio;
    // The intro (level 0.28) then the first verse (1.0), one sample a beat apart.
    for (const auto& [beat, level] : { std::pair { 1.1, 0.28f }, std::pair { 17.1, 1.0f } })
    {
        // Finds the place in the loop that sounds at this beat: the song beat is wrapped to the
        // loop's length in beats, then scaled to its samples.
        const double x = std::fmod (beat, rhythm.beats) / rhythm.beats * source.getNumSamples();
        const int i0 = (int) x;
        // The position is rarely a whole sample, so the expected value lies on the straight line
        // between its two neighbours.
        const float drum = source.getSample (0, i0) + (float) (x - i0) * (source.getSample (0, i0 + 1) - source.getSample (0, i0));
        const auto sample = (int) std::llround (beat * 24000.0);
        EXPECT_NEAR (audio.getSample (0, sample), 0.5 * std::tanh (level * 0.19f * drum), 2e-4) << beat;
    }
}

// A plain file stands where the parent folder should be, so the folder cannot be created even by a
// user with full permissions.
TEST (Render, AnUnwritableFolderFailsWithTheMessage)
{
    ScratchFolder folder;
    const auto notAFolder = folder.file ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    TQProcessor p;
    // The request itself is accepted. The failure appears in the background and reaches the user
    // through the status text, with the progress back at 0.
    ASSERT_TRUE (p.beginExport (notAFolder.getChildFile ("inside"), true, true, -1));
    waitForExport (p);
    EXPECT_EQ (p.exportStatus(), "Exportacion no completada; revisa carpeta/permiso.");
    EXPECT_FLOAT_EQ (p.exportProgress.load(), 0.0f);
}

TEST (Render, DestroyingTheProcessorEndsARunningExport)
{
    ScratchFolder folder;
    {
        TQProcessor p;
        p.document().createArrangement();
        ASSERT_TRUE (p.beginExport (folder.file (""), true, true, -1));
        // Gives the export time to create its package folder, so that the processor is destroyed
        // in the middle of the work.
        juce::Thread::sleep (50);
    } // the destructor asks the export to stop and waits for it
    const auto packages = folder.file ("").findChildFiles (juce::File::findDirectories, false, "TQ-Cancion-*");
    // The folder shows that the export had begun. The missing read-me, which a finished package
    // contains, shows that it was stopped early.
    ASSERT_EQ (packages.size(), 1);
    EXPECT_FALSE (packages[0].getChildFile ("LEEME.txt").exists());
}

} // namespace
