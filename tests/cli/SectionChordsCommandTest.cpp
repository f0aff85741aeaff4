// The song command with chords for kinds of section: the choruses play them
// (read back from the MIDI file with midicsv), the sections before the first
// chorus are written as without them, and a kind or a chord it cannot read
// is refused with status 2 and nothing written.

#include "RunTool.h"
#include "support/DrumFiles.h"
#include "support/MidiCsv.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::runTool;

constexpr long ticksPerBar = 4 * 960;
constexpr int bassTrack = 5;        // after the conductor: layer n is track n + 2
constexpr long firstChorusBar = 16; // after the intro, the first verse and pre-chorus

// The first bass note of each bar of the song, as a pitch class (-1 where none starts).
std::vector<int> bassRoots (const tqtest::MidiCsv& csv, long bars)
{
    std::vector<int> roots ((size_t) bars, -1);
    for (const auto& on : csv.ofType (bassTrack, "Note_on_c"))
        if (on.intField (2) > 0 && on.tick / ticksPerBar < bars && roots[(size_t) (on.tick / ticksPerBar)] < 0)
            roots[(size_t) (on.tick / ticksPerBar)] = on.intField (1) % 12;
    return roots;
}

// Every note of every track that starts before `tick`, as text.
std::string notesBefore (const tqtest::MidiCsv& csv, long tick)
{
    std::string text;
    for (int track = 2; track <= 7; ++track)
        for (const auto& on : csv.ofType (track, "Note_on_c"))
            if (on.tick < tick)
                text += std::to_string (track) + ":" + std::to_string (on.tick) + ":" + std::to_string (on.intField (1)) + " ";
    return text;
}

tqtest::MidiCsv songWritten (const juce::StringArray& extra, const juce::File& out)
{
    juce::StringArray args { "song", "--idea", "3", "--out", out.getFullPathName() };
    args.addArray (extra);
    const auto run = runTool (args);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    return tqtest::readMidiCsv (out.getChildFile ("Cancion-idea-3.mid"));
}

TEST (SectionChordsCommand, TheChorusesPlayTheirChordsAndTheSectionsBeforeThemDoNotChange)
{
    const tqtest::ScratchFolder scratch;
    const auto plain = songWritten ({}, scratch.file ("sin"));
    const auto chosen = songWritten ({ "--section-chords", "coro=VI-VII-i-i" }, scratch.file ("con"));
    ASSERT_TRUE (plain.readOk && chosen.readOk) << chosen.output;

    const auto roots = bassRoots (chosen, firstChorusBar + 8);
    const int chorusRoots[] = { 8, 10, 0, 0 }; // Ab Bb C C in C minor
    for (long bar = firstChorusBar; bar < firstChorusBar + 8; ++bar)
        EXPECT_EQ (roots[(size_t) bar], chorusRoots[(bar - firstChorusBar) % 4]) << "bar " << bar + 1;
    EXPECT_EQ (notesBefore (chosen, firstChorusBar * ticksPerBar), notesBefore (plain, firstChorusBar * ticksPerBar));
}

TEST (SectionChordsCommand, AKindOrChordItCannotReadIsRefusedAndNothingIsWritten)
{
    const char* refused[] = { "intro=VI-VII-i-i", "estribillo=VI-VII-i-i", "coro=VI-VII-i", "coro=X-VII-i-i", "coro", "," };
    for (const char* given : refused)
    {
        SCOPED_TRACE (given);
        const tqtest::ScratchFolder scratch;
        const auto out = scratch.file ("salida");
        const auto run = runTool ({ "song", "--idea", "2", "--section-chords", given, "--out", out.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains ("--section-chords")) << run.output;
        EXPECT_FALSE (out.exists());
    }
}

} // namespace
