// The command line writing the ideas of a genre: --genre by its word or its
// name, the classic composer when none is given, and a genre it does not know
// refused before anything is written.

#include "RunTool.h"
#include "support/DrumFiles.h"
#include "support/MidiCsv.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::runTool;

// Each run writes to its own folder under one scratch folder, so files from different runs can be
// set side by side.
TEST (GenreCommand, AGenreWritesItsEightIdeasAndClasicoIsTheDefault)
{
    const tqtest::ScratchFolder scratch;
    // The genre arguments follow --out, so an empty array gives a line with no --genre at all.
    // Each call needs its own folder name, or a later run would write over files still to be
    // compared.
    const auto ideasIn = [&scratch] (const juce::String& folder, const juce::StringArray& genre)
    {
        juce::StringArray args { "ideas", "--out", scratch.file (folder).getFullPathName() };
        args.addArray (genre);
        return runTool (args);
    };

    const auto plain = ideasIn ("plain", {});
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    const auto classic = ideasIn ("classic", { "--genre", "Clasico" });
    ASSERT_EQ (classic.exitCode, 0) << classic.output;
    for (int i = 1; i <= 8; ++i)
    {
        const auto name = "idea-" + juce::String (i) + ".mid";
        juce::MemoryBlock a, b;
        // Both loads are asserted because two blocks left empty by failed reads would compare
        // equal below.
        ASSERT_TRUE (scratch.file ("plain").getChildFile (name).loadFileAsData (a));
        ASSERT_TRUE (scratch.file ("classic").getChildFile (name).loadFileAsData (b));
        EXPECT_EQ (a, b) << name << ": the classic composer, byte for byte";
    }

    // By its word and by its Spanish name, in any case: each idea named by
    // its genre and recipe.
    for (const auto& [given, name, word] : { std::tuple<const char*, const char*, const char*> { "dembow", "Dembow", "DEMBOW" },
                                             { "RAP", "Rap melodico", "RAP" },
                                             { "Pop latino", "Pop latino", "POP" },
                                             { "boombap", "Boom bap", "BOOMBAP" } })
    {
        SCOPED_TRACE (given);
        const auto run = ideasIn (juce::String ("genre-") + given, { "--genre", given });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto lines = juce::StringArray::fromLines (run.output);
        for (int i = 1; i <= 8; ++i)
        {
            const auto line = lines[i];
            EXPECT_TRUE (line.startsWith ("  " + juce::String (i) + ". ")) << line;
            // Either form will do, in any case: idea 2 of "RAP" may read "Rap melodico 2" or "RAP
            // 2".
            EXPECT_TRUE (line.containsIgnoreCase (juce::String (name) + " " + juce::String (i)) ||
                         line.containsIgnoreCase (juce::String (word) + " " + juce::String (i)))
                << line;
            EXPECT_TRUE (scratch.file (juce::String ("genre-") + given).getChildFile ("idea-" + juce::String (i) + ".mid").existsAsFile());
        }
        EXPECT_FALSE (run.output.contains ("Urbano nocturno")) << "no classic direction";
    }

    const auto song = runTool ({ "song", "--genre", "trap", "--idea", "3", "--out", scratch.file ("song").getFullPathName() });
    ASSERT_EQ (song.exitCode, 0) << song.output;
    EXPECT_TRUE (song.output.containsIgnoreCase ("idea 3, Trap 3")) << song.output;
}

// The bass track (the fifth layer track) says its bend range only with --glide-bend.
TEST (GenreCommand, GlideBendWritesTheBassTracksBendRange)
{
    const tqtest::ScratchFolder scratch;
    for (const bool bend : { false, true })
    {
        const auto out = scratch.file (bend ? "bend" : "plain");
        juce::StringArray args { "ideas", "--genre", "trap", "--out", out.getFullPathName() };
        if (bend)
            args.add ("--glide-bend");
        const auto run = runTool (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto csv = tqtest::readMidiCsv (out.getChildFile ("idea-1.mid"));
        ASSERT_TRUE (csv.readOk) << csv.output;
        // Field 0 of these records is the channel, so fields 1 and 2 are the controller and its
        // value. Controller 6 is MIDI data entry, and the value looked for is 12.
        const auto controls = csv.ofType (5, "Control_c");
        const bool range = std::any_of (controls.begin(), controls.end(),
                                        [] (const tqtest::CsvRecord& r) { return r.intField (1) == 6 && r.intField (2) == 12; });
        // Compared with the flag, so the range must be there with --glide-bend and absent without
        // it.
        EXPECT_EQ (range, bend);
        // Without notes to find, the plain run would also pass on an empty track, which has no
        // controllers either.
        EXPECT_FALSE (csv.ofType (5, "Note_on_c").empty());
    }
}

TEST (GenreCommand, AGenreItDoesNotKnowIsRefusedAndNothingIsWritten)
{
    // An unknown word, a number, an empty value and an option with no value after it.
    for (const auto& args : { juce::StringArray { "ideas", "--genre", "salsa" }, juce::StringArray { "ideas", "--genre", "7" },
                              juce::StringArray { "song", "--idea", "1", "--genre", "" }, juce::StringArray { "ideas", "--genre" } })
    {
        // A fresh folder for each line, so the check that nothing exists speaks of this run alone.
        const tqtest::ScratchFolder scratch;
        const auto out = scratch.file ("salida");
        auto line = args;
        // Inserted right after the command so that --genre stays last: the fourth line becomes
        // ideas --out FOLDER --genre. Added at the end, --out would stand where the missing genre
        // value belongs.
        line.insert (1, "--out");
        line.insert (2, out.getFullPathName());
        const auto run = runTool (line);
        EXPECT_EQ (run.exitCode, 2) << line.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains ("--genre")) << run.output;
        EXPECT_FALSE (out.exists());
    }
}

} // namespace
