// The command line with chosen chords, and its refusals: a progression it
// cannot read, an option it does not know, a value it cannot read. A refused
// line writes nothing and exits with status 2.

#include "RunTool.h"
#include "support/DrumFiles.h"
#include "support/MidiCsv.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using tqtest::runTool;

constexpr long ticksPerBar = 4 * 960;
constexpr int chordTrack = 3, bassTrack = 5; // after the conductor: layer n is track n + 2

// The pitch classes each of the four bars sounds on a track, read back with
// midicsv.
std::vector<std::set<int>> pitchClassesByBar (const tqtest::MidiCsv& csv, int track)
{
    std::vector<std::set<int>> bars (4);
    for (const auto& on : csv.ofType (track, "Note_on_c"))
        if (on.intField (2) > 0 && on.tick / ticksPerBar < 4)
            bars[(size_t) (on.tick / ticksPerBar)].insert (on.intField (1) % 12);
    return bars;
}

TEST (ChordsCommand, IdeasAreWrittenOnTheChordsGivenAsNumeralsOrDigits)
{
    const struct
    {
        const char* chords;
        const char* key;
        bool major;
        std::vector<std::set<int>> chordTones; // by bar
        std::vector<int> bassRoots;
        const char* printed;
    } cases[] = {
        // A major: F#m7, Dmaj7, Amaj7, E7.
        { "vi-IV-I-V",
          "A",
          true,
          { { 6, 9, 1, 4 }, { 2, 6, 9, 1 }, { 9, 1, 4, 8 }, { 4, 8, 11, 2 } },
          { 6, 2, 9, 4 },
          "vi-IV-I-V (F#m D A E)" },
        // C minor, the same numerals: the mode makes them vi-IV-I-V of C minor.
        { "VI-iv-I-v",
          "C",
          false,
          { { 8, 0, 3, 7 }, { 5, 8, 0, 3 }, { 0, 3, 7, 10 }, { 7, 10, 2, 5 } },
          { 8, 5, 0, 7 },
          "VI-iv-i-v (Ab Fm Cm Gm)" },
        { "1-6-3-7",
          "C",
          false,
          { { 0, 3, 7, 10 }, { 8, 0, 3, 7 }, { 3, 7, 10, 2 }, { 10, 2, 5, 8 } },
          { 0, 8, 3, 10 },
          "i-VI-III-VII (Cm Ab Eb Bb)" },
    };
    for (const auto& c : cases)
    {
        const tqtest::ScratchFolder scratch;
        const auto out = scratch.file ("ideas");
        juce::StringArray args { "ideas", "--chords", c.chords, "--key", c.key, "--out", out.getFullPathName() };
        if (c.major)
            args.add ("--major");
        const auto run = runTool (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (juce::String ("Acordes: ") + c.printed)) << run.output;

        for (int idea : { 1, 4, 8 })
        {
            const auto csv = tqtest::readMidiCsv (out.getChildFile ("idea-" + juce::String (idea) + ".mid"));
            ASSERT_TRUE (csv.readOk) << csv.output;
            const auto chords = pitchClassesByBar (csv, chordTrack);
            const auto bass = pitchClassesByBar (csv, bassTrack);
            for (size_t bar = 0; bar < 4; ++bar)
            {
                for (int pc : chords[bar])
                    EXPECT_TRUE (c.chordTones[bar].count (pc)) << c.chords << " idea " << idea << " bar " << bar + 1 << " pc " << pc;
                EXPECT_GE (chords[bar].size(), 3u);
                EXPECT_EQ (bass[bar], (std::set<int> { c.bassRoots[bar] })) << c.chords << " idea " << idea << " bar " << bar + 1;
            }
        }
    }
}

TEST (ChordsCommand, RefusedLinesWriteNothingAndExitWithStatusTwo)
{
    const struct
    {
        juce::StringArray args;
        const char* named; // what the message must name
    } cases[] = {
        { { "ideas", "--chords", "i-VI-III" }, "--chords" },
        { { "ideas", "--chords", "i-VI-III-VIII" }, "--chords" },
        { { "ideas", "--chords", "1-6-3-9" }, "--chords" },
        { { "song", "--idea", "2", "--chords", "trap" }, "--chords" },
        { { "ideas", "--stlye", "trap" }, "--stlye" },
        { { "ideas", "--wavv" }, "--wavv" },
        { { "song", "--idea", "1", "--wav" }, "--wav" },
        { { "ideas", "loop.wav" }, "loop.wav" },
        { { "ideas", "--style", "bogus" }, "--style" },
        { { "ideas", "--key", "H" }, "H" },
        { { "ideas", "--bpm", "fast" }, "fast" },
        { { "song", "--idea", "1", "--density", "9" }, "--density" },
    };
    for (const auto& c : cases)
    {
        const tqtest::ScratchFolder scratch;
        const auto out = scratch.file ("salida");
        auto args = c.args;
        args.addArray ({ "--out", out.getFullPathName() });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.named)) << run.output;
        EXPECT_FALSE (out.exists()) << args.joinIntoString (" ");
    }

    // The other commands know their own options too.
    const tqtest::ScratchFolder scratch;
    const auto project = scratch.file ("none.vloom");
    for (const auto& args : { juce::StringArray { "render", project.getFullPathName(), "--wave", "x.wav" },
                              juce::StringArray { "analyse", "loop.wav", "--jsn" }, juce::StringArray { "analyse", "a.wav", "b.wav" },
                              juce::StringArray { "host-check", "--chords", "1-6-3-7" } })
    {
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("desconocida") || run.output.contains ("inesperado")) << run.output;
    }
}

TEST (ChordsCommand, HelpListsTheNamedProgressionsInBothModes)
{
    const auto run = runTool ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("--chords")) << run.output;
    EXPECT_TRUE (run.output.contains ("i-VI-III-VII")) << run.output;
    EXPECT_TRUE (run.output.contains ("I-V-vi-IV")) << run.output;
    EXPECT_TRUE (run.output.contains ("vi-IV-I-V")) << run.output;
}

} // namespace
