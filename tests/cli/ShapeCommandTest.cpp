// The command line shaping one idea: the layers kept, another take, steps of
// evolution and the human hand, read back from the written MIDI files with
// midicsv (their refusals are in the command line's table of refused lines).

#include "RunTool.h"
#include "support/DrumFiles.h"
#include "support/MidiCsv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tqtest::runTool;

// A track's note-ons as (tick, pitch, velocity), read with midicsv.
std::vector<std::tuple<long, int, int>> noteOns (const juce::File& file, int track)
{
    const auto csv = tqtest::readMidiCsv (file);
    EXPECT_TRUE (csv.readOk) << csv.output;
    std::vector<std::tuple<long, int, int>> ons;
    for (const auto& on : csv.ofType (track, "Note_on_c"))
        ons.emplace_back (on.tick, on.intField (1), on.intField (2));
    return ons;
}

// Every record of a track but its name, as midicsv reads it: note-ons and offs with their ticks.
std::vector<std::string> trackRecords (const juce::File& file, int track)
{
    const auto csv = tqtest::readMidiCsv (file);
    std::vector<std::string> records;
    for (const auto& r : csv.track (track))
    {
        std::string line = std::to_string (r.tick) + " " + r.type;
        for (const auto& f : r.fields)
            line += " " + f;
        records.push_back (line);
    }
    return records;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return bytes;
}

constexpr int motifTrack = 2, chordTrack = 3, bassTrack = 5; // layer n is track n + 2

juce::File ideasWritten (const tqtest::ScratchFolder& scratch, const juce::String& name, juce::StringArray options)
{
    const auto out = scratch.file (name);
    options.insert (0, "ideas");
    options.addArray ({ "--out", out.getFullPathName() });
    const auto run = runTool (options);
    EXPECT_EQ (run.exitCode, 0) << options.joinIntoString (" ") << "\n" << run.output;
    return out;
}

TEST (ShapeCommand, KeptLayersStayTheRestIsTakenAgainAndTheSameLineWritesTheSameFile)
{
    const tqtest::ScratchFolder scratch;
    const auto plain = ideasWritten (scratch, "plain", {});
    const auto defaults = ideasWritten (scratch, "defaults", { "--idea", "3", "--take", "0", "--evolve", "0", "--human", "0" });
    for (int idea = 1; idea <= 8; ++idea)
    {
        const auto name = "idea-" + juce::String (idea) + ".mid";
        EXPECT_EQ (bytesOf (plain.getChildFile (name)), bytesOf (defaults.getChildFile (name))) << name;
    }

    const auto taken = ideasWritten (scratch, "taken", { "--idea", "3", "--take", "2", "--keep", "motif,Acordes" });
    const auto again = ideasWritten (scratch, "again", { "--idea", "3", "--take", "2", "--keep", "motif,Acordes" });
    const auto before = plain.getChildFile ("idea-3.mid"), after = taken.getChildFile ("idea-3.mid");
    EXPECT_EQ (noteOns (after, motifTrack), noteOns (before, motifTrack));
    EXPECT_EQ (noteOns (after, chordTrack), noteOns (before, chordTrack));
    EXPECT_NE (trackRecords (after, bassTrack), trackRecords (before, bassTrack));
    EXPECT_EQ (bytesOf (after), bytesOf (again.getChildFile ("idea-3.mid")));
    // The other ideas are as they were.
    EXPECT_EQ (bytesOf (taken.getChildFile ("idea-5.mid")), bytesOf (plain.getChildFile ("idea-5.mid")));

    // Evolved, a few notes move; with a human hand every start stays within 30 ms.
    const auto evolved = ideasWritten (scratch, "evolved", { "--idea", "3", "--evolve", "1" });
    EXPECT_NE (bytesOf (evolved.getChildFile ("idea-3.mid")), bytesOf (before));
    const auto human = ideasWritten (scratch, "human", { "--human", "100" });
    EXPECT_EQ (bytesOf (human.getChildFile ("idea-1.mid")),
               bytesOf (ideasWritten (scratch, "human-again", { "--human", "100" }).getChildFile ("idea-1.mid")));
    const auto grid = noteOns (plain.getChildFile ("idea-1.mid"), motifTrack),
               played = noteOns (human.getChildFile ("idea-1.mid"), motifTrack);
    ASSERT_EQ (grid.size(), played.size());
    const double mostTicks = 0.030 * 140.0 / 60.0 * 960.0 + 1.0;
    for (size_t i = 0; i < grid.size(); ++i)
    {
        EXPECT_LE (std::abs (std::get<0> (played[i]) - std::get<0> (grid[i])), mostTicks);
        EXPECT_EQ (std::get<1> (played[i]), std::get<1> (grid[i]));
    }
    EXPECT_NE (played, grid);
}

TEST (ShapeCommand, TheSongGrowsFromTheShapedIdea)
{
    const tqtest::ScratchFolder scratch;
    const auto grow = [&scratch] (const juce::String& name, juce::StringArray options)
    {
        const auto out = scratch.file (name);
        juce::StringArray args { "song", "--idea", "2" };
        args.addArray (options);
        args.addArray ({ "--out", out.getFullPathName() });
        const auto run = runTool (args);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return trackRecords (out.getChildFile ("Cancion-idea-2.mid"), bassTrack);
    };
    EXPECT_NE (grow ("plain", {}), grow ("taken", { "--take", "1", "--keep", "motif" }));
}

} // namespace
