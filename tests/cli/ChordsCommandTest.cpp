// The command line with chosen chords, and its refusals: a progression it
// cannot read, an option it does not know, a value it cannot read. A refused
// line writes nothing and exits with status 2.

#include "RunTool.h"
#include "support/DrumFiles.h"
#include "support/MidiCsv.h"
#include "support/RiffFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using tqtest::runTool;

// Four beats of 960 ticks, 3840 a bar. The division must match the one the tool writes in its MIDI
// files, or notes would be counted in the wrong bar.
constexpr long ticksPerBar = 4 * 960;
constexpr int chordTrack = 3, bassTrack = 5; // after the conductor: layer n is track n + 2

// The pitch classes each of the four bars sounds on a track, read back with
// midicsv.
std::vector<std::set<int>> pitchClassesByBar (const tqtest::MidiCsv& csv, int track)
{
    // Starts with an empty set for each bar, so a silent bar stays empty instead of missing and
    // callers can index all four.
    std::vector<std::set<int>> bars (4);
    // A note-on with velocity 0 is a note-off in MIDI and is skipped. Only the start counts: tick
    // 3839 belongs to bar 0 and 3840 to bar 1, and a note held over the bar line is not counted
    // again.
    for (const auto& on : csv.ofType (track, "Note_on_c"))
        if (on.intField (2) > 0 && on.tick / ticksPerBar < 4)
            bars[(size_t) (on.tick / ticksPerBar)].insert (on.intField (1) % 12);
    return bars;
}

// Each progression is written out by the tool and read back from the MIDI, so the printed names
// and the notes are checked separately against the table.
TEST (ChordsCommand, IdeasAreWrittenOnTheChordsGivenAsNumeralsOrDigits)
{
    const struct
    {
        const char* chords;
        const char* key;
        // Adds --major to the line. Without it the key is minor, which is how the same digits or
        // letters come to mean other chords.
        bool major;
        // The pitch classes allowed in each bar, with C as 0. They include the seventh even where
        // the printed name is a plain triad: D in the first row allows 2, 6, 9 and also 1.
        std::vector<std::set<int>> chordTones; // by bar
        std::vector<int> bassRoots;
        // The tool prints numerals whatever form was typed, followed by the chord names in the
        // key: 1-6-3-7 in C minor comes back as i-VI-III-VII (Cm Ab Eb Bb).
        const char* printed;
    } cases[] = {
        // A major: F#m7, Dmaj7, Amaj7, E7.
        { "vi-IV-I-V",
          "A",
          true,
          { { 6, 9, 1, 4 }, { 2, 6, 9, 1 }, { 9, 1, 4, 8 }, { 4, 8, 11, 2 } },
          { 6, 2, 9, 4 },
          "vi-IV-I-V (F#m D A E)" },
        // C minor: the same places in the key, each numeral's case its quality.
        { "VI-iv-i-v",
          "C",
          false,
          { { 8, 0, 3, 7 }, { 5, 8, 0, 3 }, { 0, 3, 7, 10 }, { 7, 10, 2, 5 } },
          { 8, 5, 0, 7 },
          "VI-iv-i-v (Ab Fm Cm Gm)" },
        // A capital V in minor is major: E7 with its G#.
        { "i-iv-V-i",
          "A",
          false,
          { { 9, 0, 4, 7 }, { 2, 5, 9, 0 }, { 4, 8, 11, 2 }, { 9, 0, 4, 7 } },
          { 9, 2, 4, 9 },
          "i-iv-V-i (Am Dm E Am)" },
        // The same, by name in the key.
        { "Am-Dm-E-Am",
          "A",
          false,
          { { 9, 0, 4, 7 }, { 2, 5, 9, 0 }, { 4, 8, 11, 2 }, { 9, 0, 4, 7 } },
          { 9, 2, 4, 9 },
          "i-iv-V-i (Am Dm E Am)" },
        // A borrowed bVII in C major: Bbmaj7.
        { "I-bVII-IV-I",
          "C",
          true,
          { { 0, 4, 7, 11 }, { 10, 2, 5, 9 }, { 5, 9, 0, 4 }, { 0, 4, 7, 11 } },
          { 0, 10, 5, 0 },
          "I-bVII-IV-I (C Bb F C)" },
        { "ii7-V7-Imaj7-vi7",
          "C",
          true,
          { { 2, 5, 9, 0 }, { 7, 11, 2, 5 }, { 0, 4, 7, 11 }, { 9, 0, 4, 7 } },
          { 2, 7, 0, 9 },
          "ii7-V7-Imaj7-vi7 (Dm7 G7 Cmaj7 Am7)" },
        { "Isus4-I-IVadd9-V",
          "C",
          true,
          { { 0, 5, 7 }, { 0, 4, 7, 11 }, { 5, 9, 0, 7 }, { 7, 11, 2, 5 } },
          { 0, 0, 5, 7 },
          "Isus4-I-IVadd9-V (Csus4 C Fadd9 G)" },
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
        // Stops the test on failure, since there would be no files to read below.
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (juce::String ("Acordes: ") + c.printed)) << run.output;

        // Three of the ideas stand for the set, as each one costs a read of its MIDI file.
        for (int idea : { 1, 4, 8 })
        {
            const auto csv = tqtest::readMidiCsv (out.getChildFile ("idea-" + juce::String (idea) + ".mid"));
            ASSERT_TRUE (csv.readOk) << csv.output;
            const auto chords = pitchClassesByBar (csv, chordTrack);
            const auto bass = pitchClassesByBar (csv, bassTrack);
            for (size_t bar = 0; bar < 4; ++bar)
            {
                // One direction only: whatever sounds must belong to the chord, but a voicing may
                // leave a tone out.
                for (int pc : chords[bar])
                    EXPECT_TRUE (c.chordTones[bar].count (pc)) << c.chords << " idea " << idea << " bar " << bar + 1 << " pc " << pc;
                // Keeps the check above from passing on a silent or thin bar. For Isus4, which
                // allows just 0, 5 and 7, it means all three must sound.
                EXPECT_GE (chords[bar].size(), 3u);
                // Equality, not membership: the bass must sound in the bar and may strike nothing
                // but the root, in any octave.
                EXPECT_EQ (bass[bar], (std::set<int> { c.bassRoots[bar] })) << c.chords << " idea " << idea << " bar " << bar + 1;
            }
        }
    }
}

// Each line has one thing wrong, and must be refused before anything is written, with a message
// that points at it.
TEST (ChordsCommand, RefusedLinesWriteNothingAndExitWithStatusTwo)
{
    // Misspellings such as --stlye and --wavv are deliberate. Other rows use an option the command
    // does not take, a progression with three chords instead of four, or a value of the wrong
    // kind, such as 4.5 for --human.
    const struct
    {
        juce::StringArray args;
        // Usually the option, but for the key and the tempo it is the rejected value itself.
        const char* named; // what the message must name
    } cases[] = {
        { { "ideas", "--chords", "i-VI-III" }, "--chords" },
        { { "ideas", "--chords", "i-VI-III-VIII" }, "--chords" },
        { { "ideas", "--chords", "1-6-3-9" }, "--chords" },
        { { "ideas", "--chords", "i-iv-Vx-i" }, "--chords" },
        { { "ideas", "--chords", "Am-Dm-H-Am", "--key", "A" }, "--chords" },
        { { "ideas", "--chords", "bbVII-I-I-I" }, "--chords" },
        { { "ideas", "--voicing", "cerrada" }, "--voicing" },
        { { "song", "--idea", "1", "--voicing", "7" }, "--voicing" },
        { { "song", "--idea", "2", "--chords", "trap" }, "--chords" },
        { { "ideas", "--stlye", "trap" }, "--stlye" },
        { { "ideas", "--wavv" }, "--wavv" },
        { { "song", "--idea", "1", "--wav" }, "--wav" },
        { { "ideas", "loop.wav" }, "loop.wav" },
        { { "ideas", "--style", "bogus" }, "--style" },
        { { "ideas", "--key", "H" }, "H" },
        { { "ideas", "--bpm", "fast" }, "fast" },
        { { "song", "--idea", "1", "--density", "9" }, "--density" },
        // Shaping one idea.
        { { "ideas", "--take", "-1" }, "--take" },
        { { "ideas", "--take", "dos" }, "--take" },
        { { "ideas", "--evolve", "1000" }, "--evolve" },
        { { "ideas", "--human", "101" }, "--human" },
        { { "ideas", "--human", "4.5" }, "--human" },
        { { "ideas", "--keep", "melody" }, "--keep" },
        { { "ideas", "--keep", "motif,,x" }, "--keep" },
        { { "ideas", "--idea", "9" }, "--idea" },
        { { "song", "--idea", "2", "--take", "x" }, "--take" },
    };
    for (const auto& c : cases)
    {
        const tqtest::ScratchFolder scratch;
        const auto out = scratch.file ("salida");
        auto args = c.args;
        // Gives every line a valid place to write, so the missing folder checked below is due to
        // the refusal and not to a lack of destination.
        args.addArray ({ "--out", out.getFullPathName() });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.named)) << run.output;
        EXPECT_FALSE (out.exists()) << args.joinIntoString (" ");
    }

    // The other commands know their own options too.
    const tqtest::ScratchFolder scratch;
    // Never created, and neither are the WAV files named below: these lines have to be refused for
    // their arguments, without needing a real input.
    const auto project = scratch.file ("none.vloom");
    for (const auto& args : { juce::StringArray { "render", project.getFullPathName(), "--wave", "x.wav" },
                              juce::StringArray { "analyse", "loop.wav", "--jsn" }, juce::StringArray { "analyse", "a.wav", "b.wav" },
                              juce::StringArray { "host-check", "--chords", "1-6-3-7" } })
    {
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ") << "\n" << run.output;
        // One word is for an unknown option, the other for a surplus argument, such as the second
        // file given to analyse. Either is accepted for any of the lines.
        EXPECT_TRUE (run.output.contains ("desconocida") || run.output.contains ("inesperado")) << run.output;
    }
}

// Runs the same progression in two voicings and compares them: equal pitch classes in each bar,
// but fewer semitones travelled from chord to chord.
TEST (ChordsCommand, ALedVoicingPlaysTheSameChordsWithLessMovement)
{
    // Everything except the voicing is fixed, so any difference between two calls comes from it.
    // Unlike pitchClassesByBar it keeps full pitches and repeats, since movement depends on the
    // octave.
    const auto voicedBars = [] (const juce::String& voicing)
    {
        const tqtest::ScratchFolder scratch;
        const auto out = scratch.file ("ideas");
        const auto run =
            runTool ({ "ideas", "--chords", "vi-IV-I-V", "--major", "--style", "1", "--voicing", voicing, "--out", out.getFullPathName() });
        // Not an ASSERT: that returns without a value, which does not compile in a lambda that
        // returns one.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        const auto csv = tqtest::readMidiCsv (out.getChildFile ("idea-1.mid"));
        std::vector<std::vector<int>> bars (4);
        for (const auto& on : csv.ofType (chordTrack, "Note_on_c"))
            if (on.intField (2) > 0 && on.tick / ticksPerBar < 4)
                bars[(size_t) (on.tick / ticksPerBar)].push_back (on.intField (1));
        return bars;
    };
    // Adds up the semitones each voice moves between neighbouring bars. From 60 64 67 to 60 65 69
    // it is 0 + 1 + 2 = 3.
    const auto movement = [] (const std::vector<std::vector<int>>& bars)
    {
        int moved = 0;
        for (size_t bar = 1; bar < bars.size(); ++bar)
        {
            auto a = bars[bar - 1], b = bars[bar];
            // Sorting pairs the lowest note with the lowest and so on upwards, whatever order the
            // file lists them in.
            std::sort (a.begin(), a.end());
            std::sort (b.begin(), b.end());
            // When one bar has more notes than the other, the extra ones at the top have no
            // partner and are not counted.
            for (size_t v = 0; v < std::min (a.size(), b.size()); ++v)
                moved += std::abs (a[v] - b[v]);
        }
        return moved;
    };
    const auto fromRoot = voicedBars ("fundamental"), led = voicedBars ("conducida");
    for (size_t bar = 0; bar < 4; ++bar)
    {
        std::set<int> a, b;
        for (int p : fromRoot[bar])
            a.insert (p % 12);
        for (int p : led[bar])
            b.insert (p % 12);
        EXPECT_EQ (a, b) << "bar " << bar + 1;
    }
    // Four bars make three changes, each allowed six semitones on average with all voices
    // together, 18 in total.
    EXPECT_LE (movement (led), 3 * 6);
    EXPECT_LT (movement (led), movement (fromRoot));
}

TEST (ChordsCommand, ASampleGivesItsKeyAndItsChordsAsTheySound)
{
    // A minor with its leading tone, i - iv - V - i: the ideas are in A minor
    // and their third bar is E major, G# and all, in every layer.
    const tqtest::ScratchFolder scratch;
    // No key or chords are given on the line that follows, so both have to be read from this riff.
    const auto riff = tqtest::writeRiff (scratch.file ("riff.mid"), tqtest::aMinorLoop, 96.0);
    const auto out = scratch.file ("ideas");
    const auto run = runTool ({ "ideas", "--sample", riff.getFullPathName(), "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Muestra riff.mid: La menor")) << run.output;
    EXPECT_TRUE (run.output.contains ("Acordes: i-iv-V-i (Am Dm E Am)")) << run.output;
    for (int idea : { 1, 5 })
    {
        const auto csv = tqtest::readMidiCsv (out.getChildFile ("idea-" + juce::String (idea) + ".mid"));
        ASSERT_TRUE (csv.readOk) << csv.output;
        // Index 2 is the third bar and 8 is G sharp, the third of E major. It also proves that the
        // chord track is not silent there.
        EXPECT_TRUE (pitchClassesByBar (csv, chordTrack)[2].count (8)) << "idea " << idea;
        // Tracks 2 to 6 are the five layers. G natural, 7, belongs to the A minor scale, so a
        // layer that followed the scale and not the chord would clash with the G sharp.
        for (int track = 2; track <= 6; ++track)
            EXPECT_FALSE (pitchClassesByBar (csv, track)[2].count (7)) << "idea " << idea << " track " << track << " sounds G over E major";
    }

    // --key and --chords have the last word; a sample that cannot be used is refused.
    const auto keyed = runTool ({ "song", "--idea", "2", "--sample", riff.getFullPathName(), "--chords", "i-VI-VII-V", "--out",
                                  scratch.file ("song").getFullPathName() });
    // Checks only that a sample and explicit chords are accepted on the same line.
    ASSERT_EQ (keyed.exitCode, 0) << keyed.output;
    const auto text = scratch.file ("notas.txt");
    ASSERT_TRUE (text.replaceWithText ("no es una muestra"));
    // Two ways to be unusable: a file that exists but is not music, and a path with nothing there.
    // Both give status 2, while a missing drum file given to ideas gives 1.
    for (const auto& sample : { text, scratch.file ("falta.mid") })
    {
        const auto refused = scratch.file ("nada");
        const auto bad = runTool ({ "ideas", "--sample", sample.getFullPathName(), "--out", refused.getFullPathName() });
        EXPECT_EQ (bad.exitCode, 2) << bad.output;
        EXPECT_TRUE (bad.output.contains ("--sample")) << bad.output;
        EXPECT_FALSE (refused.exists());
    }
}

// Looks for some progressions of each mode. The match is case sensitive, and it is the case of the
// numerals that tells i-VI-III-VII, in minor, from a major one such as I-V-vi-IV.
TEST (ChordsCommand, HelpListsTheNamedProgressionsInBothModes)
{
    const auto run = runTool ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("--chords")) << run.output;
    EXPECT_TRUE (run.output.contains ("i-VI-III-VII")) << run.output;
    EXPECT_TRUE (run.output.contains ("I-V-vi-IV")) << run.output;
    EXPECT_TRUE (run.output.contains ("vi-IV-I-V")) << run.output;
    EXPECT_TRUE (run.output.contains ("i-bII-i-V")) << run.output;
    EXPECT_TRUE (run.output.contains ("I-bVII-IV-I")) << run.output;
    EXPECT_TRUE (run.output.contains ("--voicing")) << run.output;
}

} // namespace
