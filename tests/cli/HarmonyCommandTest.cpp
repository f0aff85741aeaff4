// tq-motif-loom harmony run as a user runs it: the key and chords of a riff,
// as a table and as JSON, and the files it refuses.

#include "RunTool.h"
#include "support/DrumFiles.h"
#include "support/RiffFiles.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::runTool;

// A minor, i - iv - V - i, one chord a bar at 90 BPM, with a drum part on channel 10.
juce::File writeRiff (const tqtest::ScratchFolder& scratch, bool pitched)
{
    // Each row is a bass note and a triad as MIDI notes. The third is E with 56, 59 and 64 above
    // it; 56 is G#, the raised seventh of A minor, which makes that chord major.
    const int chords[4][4] { { 45, 57, 60, 64 }, { 50, 57, 62, 65 }, { 40, 56, 59, 64 }, { 45, 57, 60, 64 } };
    std::vector<tqtest::Hit> notes, kit;
    for (int bar = 0; bar < 4; ++bar)
    {
        // Held 3.8 of the bar's 4 beats, so the first chord ends at 3.8, before the next starts at
        // 4.0, and no bar carries tones of two chords.
        for (int tone : chords[bar])
            notes.push_back ({ 4.0 * bar, tone, 90, 3.8, 1 });
        // Channel 10 is percussion in General MIDI: 36 is a kick on beats 0 and 2, 38 a snare on 1
        // and 3. They are not tones of the harmony.
        for (int beat = 0; beat < 4; ++beat)
            kit.push_back ({ 4.0 * bar + beat, beat % 2 == 0 ? 36 : 38, 110, 0.2, 10 });
    }
    const auto file = scratch.file (pitched ? "riff.mid" : "drums.mid");
    // The drums are written in both cases. Without the pitched track the file is still valid MIDI
    // full of notes, but with no chord to find, which the refusal test needs.
    std::vector<juce::MidiMessageSequence> tracks { tqtest::tempoTrack ({ { 0.0, 90.0 } }), tqtest::noteTrack (kit) };
    if (pitched)
        tracks.push_back (tqtest::noteTrack (notes));
    tqtest::writeMidi (file, tracks);
    return file;
}

TEST (HarmonyCommand, TheKeyAndChordsOfARiffAsATableAndAsJson)
{
    const tqtest::ScratchFolder scratch;
    const auto riff = writeRiff (scratch, true);

    const auto table = runTool ({ "harmony", riff.getFullPathName() });
    ASSERT_EQ (table.exitCode, 0) << table.output;
    EXPECT_TRUE (table.output.contains ("Tonalidad: La menor")) << table.output;
    EXPECT_TRUE (table.output.contains ("Alternativas:")) << table.output;
    EXPECT_TRUE (table.output.contains ("90.0 BPM")) << table.output;

    const auto run = runTool ({ "harmony", riff.getFullPathName(), "--json" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The output holds stdout and stderr together, so any message printed ahead of the JSON would
    // break this parse.
    const auto document = juce::JSON::parse (run.output);
    // Roots are pitch classes counted from C as 0, so A is 9.
    EXPECT_EQ ((int) document["root"], 9);
    EXPECT_TRUE ((bool) document["minor"]);
    EXPECT_GT ((double) document["confidence"], 0.0);
    EXPECT_LE ((double) document["confidence"], 1.0);
    ASSERT_TRUE (document["alternatives"].isArray());
    EXPECT_EQ (document["alternatives"].size(), 3);
    EXPECT_TRUE (document["alternatives"][0].hasProperty ("root"));
    const auto& chords = document["chords"];
    ASSERT_EQ (chords.size(), 4);
    // Degrees count from 0: i is 0, iv is 3 and V is 4.
    const int degrees[] { 0, 3, 4, 0 };
    const int roots[] { 9, 2, 4, 9 };
    const char* names[] { "Am", "Dm", "E", "Am" }; // E major on the key's v: named by its root
    for (int bar = 0; bar < 4; ++bar)
    {
        EXPECT_EQ ((int) chords[bar]["bar"], bar + 1);
        // Starts are in seconds: four beats at 90 BPM last 240 / 90, about 2.667 s, so the third
        // bar starts near 5.333.
        EXPECT_NEAR ((double) chords[bar]["start"], bar * 240.0 / 90.0, 1.0e-3);
        EXPECT_EQ ((int) chords[bar]["root"], roots[bar]);
        EXPECT_EQ ((int) chords[bar]["degree"], degrees[bar]);
        EXPECT_EQ ((bool) chords[bar]["minor"], bar != 2); // E major: the leading tone G#
        EXPECT_EQ (chords[bar]["name"].toString(), names[bar]);
    }

    // A stated tempo counts the bars at it.
    const auto slower = juce::JSON::parse (runTool ({ "harmony", riff.getFullPathName(), "--json", "--bpm", "45" }).output);
    // The riff lasts about 10.67 s. At 45 BPM a bar takes 5.33 s, so the same music fills two bars
    // instead of four.
    EXPECT_EQ (slower["chords"].size(), 2);
}

TEST (HarmonyCommand, ARootOffTheKeyIsSpelledByItsNumeral)
{
    // C major, I - bVII - IV - I: the Bb of the mixolydian riff.
    const tqtest::ScratchFolder scratch;
    // The shared helper, not the local function of the same name: each entry is one bar's bass
    // note and the triad over it. The second, 46 under 58, 62 and 65, is Bb, D and F.
    const auto riff =
        tqtest::writeRiff (scratch.file ("mixolidio.mid"),
                           { { 36, { 60, 64, 67 } }, { 46, { 58, 62, 65 } }, { 41, { 60, 65, 69 } }, { 36, { 60, 64, 67 } } }, 90.0);
    const auto table = runTool ({ "harmony", riff.getFullPathName() });
    ASSERT_EQ (table.exitCode, 0) << table.output;
    EXPECT_TRUE (table.output.contains ("Tonalidad: Do mayor")) << table.output;
    // The spaces are part of the match, so a change to the table's column widths fails here too.
    EXPECT_TRUE (table.output.contains ("  Bb      bVII")) << table.output;
    // A# is the same pitch class as Bb, 10, so only the spelling tells them apart.
    EXPECT_FALSE (table.output.contains ("A#")) << table.output;

    const auto document = juce::JSON::parse (runTool ({ "harmony", riff.getFullPathName(), "--json" }).output);
    ASSERT_EQ (document["chords"].size(), 4);
    EXPECT_EQ (document["chords"][1]["name"].toString(), "Bb");
    EXPECT_EQ (document["chords"][1]["numeral"].toString(), "bVII");
}

TEST (HarmonyCommand, FilesItCannotReadExitWithStatusOne)
{
    const tqtest::ScratchFolder scratch;
    const auto text = scratch.file ("muestra.wav");
    text.replaceWithText ("no es audio");
    // Valid MIDI with drums alone, text under an audio name, and paths where no MIDI file was
    // written: each must give status 1 and some message.
    for (const auto& file : { writeRiff (scratch, false), text, scratch.file ("falta.mid"), scratch.file ("") })
    {
        const auto run = runTool ({ "harmony", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << file.getFullPathName() << "\n" << run.output;
        EXPECT_TRUE (run.output.isNotEmpty());
    }
    const auto drums = runTool ({ "harmony", writeRiff (scratch, false).getFullPathName() });
    EXPECT_TRUE (drums.output.contains ("bateria")) << drums.output;

    // Errors in the line itself give status 2, not 1. The test never writes x.mid, so the bad
    // tempo and the unknown option must be reported ahead of any trouble with the file.
    for (const auto& args : { juce::StringArray { "harmony" }, juce::StringArray { "harmony", "x.mid", "--bpm", "0" },
                              juce::StringArray { "harmony", "x.mid", "--jason" } })
        EXPECT_EQ (runTool (args).exitCode, 2) << args.joinIntoString (" ");
}

} // namespace
