// The analyse command as a user runs it: the built tq-motif-loom on drum files
// written for each test.

#include "RunTool.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tqtest::runTool;
using tqtest::Step;

// A shuffle: kicks on one and three, snares on two and four, hats swung in
// triplets. Its plain estimate reads it half as fast again.
const std::vector<Step> shuffleBar { { 0.0, 0.9f, true }, { 2.0 / 3.0, 0.4f }, { 1.0, 0.75f }, { 5.0 / 3.0, 0.4f },
                                     { 2.0, 0.9f, true }, { 8.0 / 3.0, 0.4f }, { 3.0, 0.75f }, { 11.0 / 3.0, 0.4f } };

// The names the printed genre is checked against. Some have two words, so a test has to take the
// whole name from the output, not just its first word.
const juce::StringArray genreNames { "Clasico", "Trap", "Drill", "Dembow", "Boom bap", "Rap melodico", "Pop latino" };

// Writes the shuffle as a two-bar WAV at 110 BPM and returns its file. Without metadata the file
// states no tempo, so the command has to work it out from the audio.
juce::File writeShuffle (const tqtest::ScratchFolder& folder, const char* name, const juce::StringPairArray& metadata = {})
{
    // A bar of four beats lasts 240 / BPM seconds, so two bars at 110 last about 4.364 s. The
    // length has to be a whole number of bars, because the first test expects the tempo to come
    // from the loop's length.
    const auto audio = tqtest::drumAudio (2 * 240.0 / 110.0, 44100.0, tqtest::playBars (shuffleBar, 110.0, 2), 2);
    const auto file = folder.file (name);
    tqtest::writeBytes (file, tqtest::wavBytesWith (metadata, audio, 44100.0));
    return file;
}

// Runs the same loop through the text form and then the JSON form, and holds both to the pattern
// that was written. The genre read from the text is kept and compared with the JSON's.
TEST (AnalyseCommand, ShowsTheDetectedTempoTheLoopAndItsHits)
{
    tqtest::ScratchFolder folder;
    const auto loop = writeShuffle (folder, "shuffle.wav").getFullPathName();

    const auto text = runTool ({ "analyse", loop });
    EXPECT_EQ (text.exitCode, 0) << text.output;
    EXPECT_TRUE (text.output.contains ("Tempo: 110.0 BPM, detectado por la duracion del loop (2 compases)")) << text.output;
    EXPECT_TRUE (text.output.contains ("Loop: 2.00 compases (8.00 tiempos)")) << text.output;
    EXPECT_TRUE (text.output.contains ("Descripcion: WAV real: primeros 2.00 compases a 110.0 BPM")) << text.output;
    // Eight strokes a bar over four bars make 32: the two-bar loop is played twice to fill them.
    EXPECT_TRUE (text.output.contains ("Golpes en los cuatro compases: 32")) << text.output;
    // The genre it sounds like, one of the composer's, and how sure: the same in both forms.
    const auto genreLine = text.output.fromFirstOccurrenceOf ("\nGenero: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    // Cuts at the last parenthesis, so "Boom bap (0.43)" gives "Boom bap". If the line is missing
    // the name comes out empty, which is not in the list, and the check fails.
    const auto genreName = genreLine.upToLastOccurrenceOf (" (", false, false);
    const auto confidence = genreLine.fromLastOccurrenceOf (" (", false, false).upToFirstOccurrenceOf (")", false, false);
    EXPECT_TRUE (genreNames.contains (genreName)) << text.output;
    // Four characters of digits and point means two decimals, as in "0.43", and the value may not
    // pass 1.
    EXPECT_TRUE (confidence.length() == 4 && confidence.containsOnly ("0123456789.") && confidence.getDoubleValue() <= 1.0) << genreLine;
    // Counts the file's own strokes, 8 in each of its 2 bars, before any repeat to fill four bars.
    EXPECT_TRUE (text.output.contains ("Golpes oidos en el archivo: 16")) << text.output;

    const auto run = runTool ({ "analyse", loop, "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto document = juce::JSON::parse (run.output);
    EXPECT_EQ (document["file"].toString(), loop);
    EXPECT_EQ ((double) document["bpm"], 110.0);
    EXPECT_EQ (document["tempoSource"].toString(), "loop length");
    // Void is what a missing property reads as, so a tempo taken from the loop's length comes with
    // no second candidate.
    EXPECT_TRUE (document["runnerUp"].isVoid());
    EXPECT_EQ ((double) document["bars"], 2.0);
    EXPECT_EQ (document["description"].toString(), "WAV real: primeros 2.00 compases a 110.0 BPM");
    EXPECT_EQ (document["genre"]["name"].toString(), genreName);
    // The text rounds to two decimals, which can move the value by up to half a hundredth. That is
    // the tolerance here.
    EXPECT_NEAR ((double) document["genre"]["confidence"], confidence.getDoubleValue(), 0.005);
    EXPECT_TRUE (document["genre"]["evidence"].isString());

    // Every stroke of the two bars, twice over the four, where it was played
    // (within a 5 ms block): the kicks low, the rest high.
    const auto* hits = document["hits"].getArray();
    // Null when the property is not an array. The test must stop here, since the next lines read
    // through the pointer.
    ASSERT_NE (hits, nullptr);
    ASSERT_EQ (hits->size(), 32);
    for (int i = 0; i < hits->size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& hit = hits->getReference (i);
        const auto& step = shuffleBar[(size_t) i % shuffleBar.size()];
        // Integer division gives the bar and the remainder gives the step: hit 11 is step 3 of bar
        // 1, so beat 4 + 5/3 = 5.67.
        const double beat = 4.0 * (i / 8) + step.beat;
        EXPECT_NEAR ((double) hit["beat"], beat, 0.01);
        // Beats run on to 16 but seconds point into the 8-beat file, so the second pass wraps. Hit
        // 19 is at beat 9.67, which wraps to 1.67, or 0.909 s.
        EXPECT_NEAR ((double) hit["seconds"], std::fmod (beat, 8.0) * 60.0 / 110.0, 0.006);
        EXPECT_GT ((double) hit["strength"], 0.0);
        EXPECT_LE ((double) hit["strength"], 1.0);
        EXPECT_EQ ((double) hit["low"] > 0.5, step.kick);
    }

    // The file's own strokes: the two bars once, in seconds from its start.
    const auto* strokes = document["strokes"].getArray();
    ASSERT_NE (strokes, nullptr);
    ASSERT_EQ (strokes->size(), 16);
    for (int i = 0; i < strokes->size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& stroke = strokes->getReference (i);
        const auto& step = shuffleBar[(size_t) i % shuffleBar.size()];
        // No wrap here, as the strokes cover the file once: the last one, at beat 7.67, falls at
        // 4.18 s.
        EXPECT_NEAR ((double) stroke["seconds"], (4.0 * (i / 8) + step.beat) * 60.0 / 110.0, 0.004);
        EXPECT_EQ ((double) stroke["low"] > 0.5, step.kick);
    }
}

// Each case leads to a different source or file type, and the text line and the JSON field must
// agree on where the tempo came from.
TEST (AnalyseCommand, SaysHowTheTempoWasFound)
{
    tqtest::ScratchFolder folder;
    const auto plain = writeShuffle (folder, "shuffle.wav").getFullPathName();
    // The same audio as the plain file at the same tempo, so only the reported source can tell
    // that the metadata was used instead of the length.
    const auto tagged = writeShuffle (folder, "tagged.wav", tqtest::acidLoop (110.0, 8)).getFullPathName();
    tqtest::writeMidi (folder.file ("loop.mid"), { tqtest::tempoTrack ({ { 0.0, 92.0 } }),
                                                   tqtest::noteTrack ({ { 0.0, 36 }, { 1.0, 38 }, { 2.0, 36 }, { 3.0, 38 } }) });

    // The stated 96 differs from the 110 the loop would give by itself, which shows that --bpm
    // takes precedence over the detection.
    const struct
    {
        juce::StringArray arguments;
        const char* line;
        const char* source;
    } cases[] = {
        { { "analyse", plain, "--bpm", "96" }, "Tempo: 96.0 BPM, indicado con --bpm", "stated" },
        { { "analyse", tagged }, "Tempo: 110.0 BPM, leido del propio archivo", "metadata" },
        { { "analyse", folder.file ("loop.mid").getFullPathName() }, "Tempo: 92.0 BPM, leido del propio archivo", "metadata" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto text = runTool (c.arguments);
        EXPECT_EQ (text.exitCode, 0);
        EXPECT_TRUE (text.output.contains (c.line)) << text.output;

        auto asJson = c.arguments;
        asJson.add ("--json");
        EXPECT_EQ (juce::JSON::parse (runTool (asJson).output)["tempoSource"].toString(), juce::String (c.source));
    }
}

TEST (AnalyseCommand, RefusesWhatItCannotUseWithAMessage)
{
    tqtest::ScratchFolder folder;
    folder.file ("carpeta").createDirectory();
    // Both broken files begin with the right four letters and nothing valid after them, so a check
    // of the opening tag alone would let them through.
    folder.file ("roto.wav").replaceWithText ("RIFF, pero no de verdad");
    folder.file ("roto.mid").replaceWithText ("MThd, pero no de verdad");
    // No strokes at all, but two seconds long: within the accepted duration, so it can only be
    // refused for its silence.
    tqtest::writeWav (folder.file ("silencio.wav"), tqtest::drumAudio (2.0, 44100.0, {}), 44100.0);
    const auto path = [&] (const char* name) { return folder.file (name).getFullPathName(); };

    // Status 1 is for a file that cannot be used, 2 for a command line that is wrong in itself.
    // The row with the bad tempo also names the silent file, and expects the tempo to be the one
    // reported.
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    } cases[] = {
        { { "analyse", path ("falta.wav") }, 1, "No existe el archivo: " + path ("falta.wav") },
        { { "analyse", path ("carpeta") }, 1, "Es una carpeta, no un archivo de drums: " + path ("carpeta") },
        { { "analyse", path ("roto.wav") }, 1, "Importacion: Usa WAV de bateria entre 0.02 y 120 segundos" },
        { { "analyse", path ("roto.mid") }, 1, "Importacion: Usa un MIDI musical PPQ valido" },
        { { "analyse", path ("silencio.wav") }, 1, "Importacion: WAV silencioso" },
        { { "analyse" }, 2, "Falta el loop de drums (WAV o MIDI)" },
        { { "analyse", path ("silencio.wav"), "--bpm", "rapido" }, 2, "Tempo no valido: rapido (20 a 300 BPM)" },
        { { "ideas", "--drums", path ("falta.wav"), "--out", path ("ideas") }, 1, "No existe el archivo: " + path ("falta.wav") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        // Compares the whole output, not a part of it: an extra line beside the message would fail
        // the test.
        EXPECT_EQ (run.output.trim(), c.message);
    }
}

} // namespace
