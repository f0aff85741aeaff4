// Every file written here is read back with midicsv, not with the framework
// that wrote it.

#include "Engine.h"
#include "support/FileSizeLimit.h"
#include "support/MidiCsv.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace tqtest;

namespace
{

// Positions in beats become ticks at 960 per quarter note, rounded to the nearest rather than cut:
// beat 3.1235 is 2998.56 ticks and gives 2999. Expected positions in this suite go through here,
// so the resolution must match the division checked in expectCompleteFile.
long ticksAt (double beat)
{
    return std::lround (beat * 960.0);
}

// Root 0 and minor make this an idea in C minor. Tests call it more than once and compare the
// results byte for byte, so the same arguments must give the same song each time.
tq::Song demoIdea()
{
    return tq::compose (demoRhythm(), 0, true, 204, 0, settings (1, 1));
}

// Builds on demoIdea, so a change to the idea also changes what the section and whole-song tests
// read. Those tests rely on the arranged song filling at least 240 beats.
tq::Song arrangedSong()
{
    return tq::arrange (demoIdea(), demoRhythm(), settings (1, 1, 1, 5));
}

// Gives each test a folder of its own, which makes it possible to count the files an export leaves
// behind.
class MidiExport : public testing::Test
{
protected:
    void SetUp() override
    {
        // Named after the test and a random part, so that tests running side
        // by side, in one run or in two checkouts, never share a folder.
        const juce::String name = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile (
                         "tq-midi-" + name + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE (folder.createDirectory());
    }

    // Runs after a failed assertion too, so a failing test leaves no files in the temporary
    // directory.
    void TearDown() override { folder.deleteRecursively(); }

    // Exports and reads back in one step; a negative layer asks for all layers. The file name is
    // fixed, so a second call in the same test replaces the first file. The checks are EXPECT
    // because googletest's ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    MidiCsv writeAndRead (const tq::Song& song, double bpm, int layer)
    {
        const auto file = folder.getChildFile ("out.mid");
        EXPECT_TRUE (tq::exportMidi (song, bpm, file, layer));
        auto csv = readMidiCsv (file);
        EXPECT_TRUE (csv.readOk) << csv.output;
        return csv;
    }

    // Counts plain files directly in the folder. Subfolders are not listed, so a test that cares
    // about one has to check it separately.
    juce::Array<juce::File> filesInFolder() const { return folder.findChildFiles (juce::File::findFiles, false); }

    juce::File folder;
};

// Section names and chord names are both written as markers on the conductor track, and the text
// is the one thing that tells them apart. A section named exactly like a chord would be taken for
// a section.
bool isSectionName (const tq::Song& song, const std::string& name)
{
    return std::any_of (song.sections.begin(), song.sections.end(),
                        [&name] (const tq::Section& s) { return s.name.toStdString() == name; });
}

// Keeps the order of the file, so callers can compare the result with song.sections index by
// index.
std::vector<CsvRecord> sectionMarkers (const MidiCsv& csv, const tq::Song& song)
{
    std::vector<CsvRecord> markers;
    for (const auto& m : csv.ofType (1, "Marker_t"))
        if (isSectionName (song, m.fields.at (0)))
            markers.push_back (m);
    return markers;
}

// The chord markers as (tick, name).
std::vector<std::pair<long, std::string>> chordMarkers (const MidiCsv& csv, const tq::Song& song)
{
    // The exact complement of sectionMarkers: a marker on track 1 lands in one list or the other.
    // A stray or misspelled section marker therefore turns up here as an unexpected chord.
    std::vector<std::pair<long, std::string>> markers;
    for (const auto& m : csv.ofType (1, "Marker_t"))
        if (! isSectionName (song, m.fields.at (0)))
            markers.emplace_back (m.tick, m.fields.at (0));
    return markers;
}

// A marker at each bar whose chord differs from the last one named.
std::vector<std::pair<long, std::string>> expectedChordMarkers (const tq::Song& song)
{
    std::vector<std::pair<long, std::string>> markers;
    // Rounds up so that a last, incomplete bar is asked for as well: 17 beats are 4.25 bars and
    // give 5.
    const auto chords = tq::chordsPlayed (song, 0.0, (int) std::ceil (song.beats / 4.0));
    std::string last;
    // A bar without a chord adds no marker and leaves the last name standing. Cm7, an empty bar
    // and Cm7 again therefore give a single marker, at the first bar.
    for (size_t bar = 0; bar < chords.size(); ++bar)
        if (chords[bar])
            if (const auto name = tq::chordName (song.root, song.minor, *chords[bar]).toStdString(); name != last)
            {
                // Bars are four beats long, so bar 2 starts at beat 8, tick 7680.
                markers.emplace_back (ticksAt (4.0 * (double) bar), name);
                last = name;
            }
    return markers;
}

// The whole layout of a file with all five layers: header, conductor track
// and, per layer, name, channel, every note's on and off and the end.
void expectCompleteFile (const MidiCsv& csv, const tq::Song& song, double bpm)
{
    // The ASSERT checks below end this helper, not the test that called it, so the caller's later
    // checks still run after a failure here.
    EXPECT_EQ (csv.format, 1);
    // One conductor track and five layer tracks.
    EXPECT_EQ (csv.trackCount, 6);
    EXPECT_EQ (csv.division, 960);
    // The end comes from the song's length, not from its last note, so silence at the close has to
    // survive in the file.
    const long end = ticksAt (song.beats);

    const auto conductor = csv.track (1);
    // Records 1 to 3 are read by index, after the track's start record at 0. Their order is part
    // of what is checked.
    ASSERT_GE (conductor.size(), 4u);
    EXPECT_EQ (conductor[1].type, "Tempo");
    EXPECT_EQ (conductor[1].tick, 0);
    // Microseconds per quarter note, with the fraction cut off: 140 BPM is 428571.43 and is stored
    // as 428571. This formula holds for tempos from 20 to 300, since the export limits the others.
    EXPECT_EQ (conductor[1].intField (0), (int) (60000000.0 / bpm));
    EXPECT_EQ (conductor[2].type, "Time_signature");
    EXPECT_EQ (conductor[2].tick, 0);
    EXPECT_EQ (conductor[2].intField (0), 4);
    EXPECT_EQ (conductor[2].intField (1), 2); // a quarter note, as a power of two

    EXPECT_EQ (conductor[3].type, "Key_signature");
    EXPECT_EQ (conductor[3].tick, 0);
    // Only the mode is compared here; the number of sharps or flats is checked against a table in
    // TheKeyAndTheChordsOutsideItAreNamed.
    EXPECT_EQ (conductor[3].fields.at (1), song.minor ? "minor" : "major");

    const auto markers = sectionMarkers (csv, song);
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ (markers.size(), song.sections.size());
    for (size_t i = 0; i < markers.size(); ++i)
    {
        EXPECT_EQ (markers[i].fields.at (0), song.sections[i].name.toStdString());
        EXPECT_EQ (markers[i].tick, ticksAt (song.sections[i].start));
    }
    EXPECT_EQ (chordMarkers (csv, song), expectedChordMarkers (song));
    EXPECT_EQ (conductor.back().type, "End_track");
    EXPECT_EQ (conductor.back().tick, end);

    for (int layer = 0; layer < tq::numLayers; ++layer)
    {
        SCOPED_TRACE (tq::layerName (layer));
        // Track 1 is the conductor and midicsv counts tracks from 1, so layer 0 is on track 2 and
        // layer 4 on track 6.
        const int track = layer + 2;
        const auto records = csv.track (track);
        ASSERT_GE (records.size(), 3u);
        EXPECT_EQ (records[1].type, "Title_t");
        EXPECT_EQ (records[1].tick, 0);
        EXPECT_EQ (records[1].fields.at (0), tq::layerName (layer).toStdString());
        EXPECT_EQ (records.back().type, "End_track");
        EXPECT_EQ (records.back().tick, end);

        // Note-ons are matched with these notes by index, so both have to come in the same order.
        const auto notes = layerNotes (song, layer);
        const auto ons = csv.ofType (track, "Note_on_c");
        const auto offs = csv.ofType (track, "Note_off_c");
        ASSERT_EQ (ons.size(), notes.size());
        ASSERT_EQ (offs.size(), notes.size());

        // Note-offs come in order of ending, which need not be the order of starting. A note from
        // beat 0 to 3 starts before one from beat 1 to 2 but ends after it. Both lists are sorted
        // by tick and then pitch before they are compared.
        std::vector<std::pair<long, int>> expectedOffs, actualOffs;
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (ons[i].intField (0), layer); // midicsv counts channels from 0
            EXPECT_EQ (ons[i].tick, ticksAt (notes[i].beat));
            EXPECT_EQ (ons[i].intField (1), notes[i].pitch);
            EXPECT_EQ (ons[i].intField (2), notes[i].velocity);
            // Record i may belong to another note than notes[i], but channel and release velocity
            // are the same for the whole layer, so these two checks do not depend on the order.
            EXPECT_EQ (offs[i].intField (0), layer);
            EXPECT_EQ (offs[i].intField (2), 0);
            // The end is rounded as one sum. Rounding start and length separately can be a tick
            // off: 0.0005 and 0.0005 beats are 0.48 ticks each and round to 0, while their sum,
            // 0.96, rounds to 1.
            expectedOffs.push_back ({ ticksAt (notes[i].beat + notes[i].duration), notes[i].pitch });
            actualOffs.push_back ({ offs[i].tick, offs[i].intField (1) });
        }
        std::sort (expectedOffs.begin(), expectedOffs.end());
        std::sort (actualOffs.begin(), actualOffs.end());
        EXPECT_EQ (actualOffs, expectedOffs);
    }
}

TEST_F (MidiExport, AnIdea)
{
    const auto idea = demoIdea();
    const auto csv = writeAndRead (idea, 140.0, -1);
    // The helper takes its expected chord names from the engine itself, so an error shared by
    // composer and export would pass it. The literal list that follows fixes the names
    // independently.
    expectCompleteFile (csv, idea, 140.0);
    // The composer's own i-VI-III-VII in C minor, one marker per bar, each
    // with the seventh its four voices play.
    EXPECT_EQ (chordMarkers (csv, idea),
               (std::vector<std::pair<long, std::string>> { { 0, "Cm7" }, { 3840, "Abmaj7" }, { 7680, "Ebmaj7" }, { 11520, "Bb7" } }));
}

// Each row gives a progression, its key and the names expected in the markers. Chords from outside
// the key, such as bVII in C major, must be named from their own root, here Bb.
TEST_F (MidiExport, TheKeyAndTheChordsOutsideItAreNamed)
{
    const struct
    {
        const char* chords;
        int root;
        bool minor;
        int sharps; // below 0: flats
        std::vector<std::string> names;
    } cases[] = {
        // The style's four voices play the seventh of the bar's scale.
        { "i-iv-V-i", 9, true, 0, { "Am7", "Dm7", "E7", "Am7" } },
        { "i-iv-Vtriada-i", 9, true, 0, { "Am7", "Dm7", "E", "Am7" } },
        { "I-bVII-IV-I", 0, false, 0, { "Cmaj7", "Bbmaj7", "Fmaj7", "Cmaj7" } },
        { "i-bII-i-V7", 0, true, -3, { "Cm7", "Dbmaj7", "Cm7", "G7" } },
        { "Isus4-I-IVadd9-V", 4, false, 4, { "Esus4", "Emaj7", "Aadd9", "B7" } },
        { "i-VI-III-VII", 6, true, 3, { "F#m7", "Dmaj7", "Amaj7", "E7" } },
        { "I-IV-iv-I", 10, false, -2, { "Bbmaj7", "Ebmaj7", "Ebm7", "Bbmaj7" } },
        { "ii7-V7-Imaj7-vi7", 0, false, 0, { "Dm7", "G7", "Cmaj7", "Am7" } },
        { "Itriada-bVIItriada-IVtriada-Itriada", 0, false, 0, { "C", "Bb", "F", "C" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chords);
        auto s = settings (1, 1);
        // The parsed result is dereferenced directly, so a new row needs a text that parses in its
        // key.
        s.progression = tq::chosenProgression (*tq::parseChordsInKey (c.chords, c.root, c.minor));
        const auto idea = tq::compose (demoRhythm(), c.root, c.minor, 204, 0, s);
        const auto csv = writeAndRead (idea, 140.0, -1);
        const auto key = csv.ofType (1, "Key_signature");
        ASSERT_EQ (key.size(), 1u);
        // A minor key carries the signature of its relative major: C minor has the three flats of
        // Eb major, hence -3.
        EXPECT_EQ (key[0].intField (0), c.sharps);
        EXPECT_EQ (key[0].fields.at (1), c.minor ? "minor" : "major");
        std::vector<std::string> names;
        for (const auto& marker : chordMarkers (csv, idea))
            names.push_back (marker.second);
        // Bars that repeat the chord before them get no marker of their own.
        auto expected = c.names;
        // std::unique drops only neighbouring repeats, so the Am7 that opens and closes the first
        // row is expected twice.
        expected.erase (std::unique (expected.begin(), expected.end()), expected.end());
        EXPECT_EQ (names, expected);
    }
}

TEST_F (MidiExport, ASectionOfTheSong)
{
    // Takes 32 beats starting at beat 64. The extract counts from zero again, which is why its
    // marker is expected at tick 0.
    const auto section = tq::extract (arrangedSong(), 64, 32);
    const auto csv = writeAndRead (section, 96.0, -1);
    expectCompleteFile (csv, section, 96.0);

    const auto markers = sectionMarkers (csv, section);
    // The next section, Verso 2, begins at beat 96, exactly where the extract ends, and must not
    // leave a marker at the end of the file.
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_EQ (markers[0].fields.at (0), "Coro 1");
    EXPECT_EQ (markers[0].tick, 0);
}

TEST_F (MidiExport, TheWholeSong)
{
    // Asks for 240 beats from the start, which at 960 ticks each puts the end at 230400.
    const auto song = tq::extract (arrangedSong(), 0, 240);
    const auto csv = writeAndRead (song, 120.0, -1);
    expectCompleteFile (csv, song, 120.0);

    const std::vector<std::string> names { "Intro", "Verso 1", "Pre 1",  "Coro 1",     "Verso 2",
                                           "Pre 2", "Coro 2",  "Puente", "Coro final", "Salida" };
    // The names and ticks are written out because expectCompleteFile compares the file with the
    // song's own sections and would accept a wrong arrangement. Verso 1 at 15360 is beat 16, and
    // Salida at 215040 is beat 224.
    const std::vector<long> ticks { 0, 15360, 46080, 61440, 92160, 122880, 138240, 168960, 184320, 215040 };
    std::vector<std::string> writtenNames;
    std::vector<long> writtenTicks;
    for (const auto& m : sectionMarkers (csv, song))
    {
        writtenNames.push_back (m.fields.at (0));
        writtenTicks.push_back (m.tick);
    }
    EXPECT_EQ (writtenNames, names);
    EXPECT_EQ (writtenTicks, ticks);
    EXPECT_EQ (csv.ofType (1, "End_track").at (0).tick, 230400);
}

TEST_F (MidiExport, TempoStaysWithin20To300Bpm)
{
    // Values outside the range take the nearest limit: 10, 0 and -60 BPM are written as 20, which
    // is 60000000 / 20 = 3000000 microseconds, and 400 as 300, which is 200000.
    const std::pair<double, int> cases[] = {
        { 10.0, 3000000 }, { 400.0, 200000 }, { 120.0, 500000 }, { 140.0, 428571 },  { 19.99, 3000000 },
        { 20.0, 3000000 }, { 300.0, 200000 }, { 0.0, 3000000 },  { -60.0, 3000000 },
    };
    for (const auto& [bpm, microseconds] : cases)
    {
        SCOPED_TRACE (bpm);
        const auto csv = writeAndRead (demoIdea(), bpm, -1);
        const auto tempo = csv.ofType (1, "Tempo");
        ASSERT_EQ (tempo.size(), 1u);
        EXPECT_EQ (tempo[0].tick, 0);
        EXPECT_EQ (tempo[0].intField (0), microseconds);
    }
}

TEST_F (MidiExport, LayerSelection)
{
    const std::vector<std::string> all { "Motivo", "Acordes", "Respuesta", "Bajo-808", "Guia vocal" };
    // Negative numbers select all layers and 0 to 4 a single one. From 5 upwards no layer matches,
    // yet the export still succeeds and writes the conductor track alone.
    const std::pair<int, std::vector<std::string>> cases[] = {
        { -1, all }, { -7, all }, { 0, { "Motivo" } }, { 2, { "Respuesta" } }, { 4, { "Guia vocal" } }, { 5, {} }, { 7, {} },
    };
    const auto idea = demoIdea();
    for (const auto& [layer, names] : cases)
    {
        SCOPED_TRACE (layer);
        const auto csv = writeAndRead (idea, 140.0, layer);
        EXPECT_EQ (csv.trackCount, 1 + (int) names.size());
        EXPECT_EQ (csv.ofType (1, "Tempo").size(), 1u);
        for (size_t i = 0; i < names.size(); ++i)
        {
            const int track = (int) i + 2;
            const auto title = csv.ofType (track, "Title_t");
            ASSERT_EQ (title.size(), 1u);
            EXPECT_EQ (title[0].fields.at (0), names[i]);
            // A layer exported alone moves up to track 2 but keeps its own channel: layer 4 is
            // then on track 2 with channel 4. With all layers the channel follows from the
            // position.
            const int written = layer < 0 ? (int) i : layer;
            const auto ons = csv.ofType (track, "Note_on_c");
            EXPECT_EQ (ons.size(), layerNotes (idea, written).size());
            for (const auto& on : ons)
                EXPECT_EQ (on.intField (0), written);
        }
    }
}

TEST_F (MidiExport, ASongWithoutNotes)
{
    tq::Song song;
    song.beats = 32.0;
    song.sections = { { "Intro", 0, 0.0, 16.0, false, 0 }, { "Verso 1", 1, 16.0, 16.0, false, 0 } };
    const auto csv = writeAndRead (song, 140.0, -1);

    EXPECT_EQ (csv.trackCount, 6);
    // One marker for each of the two sections; with no notes there is no chord to name.
    EXPECT_EQ (csv.ofType (1, "Marker_t").size(), 2u);
    // A layer without notes still gets its named track, and that track lasts the full 32 beats: 32
    // * 960 = 30720.
    for (int track = 2; track <= 6; ++track)
    {
        SCOPED_TRACE (track);
        const auto records = csv.track (track);
        ASSERT_EQ (records.size(), 3u);
        EXPECT_EQ (records[0].type, "Start_track");
        EXPECT_EQ (records[1].type, "Title_t");
        EXPECT_EQ (records[2].type, "End_track");
        EXPECT_EQ (records[2].tick, 30720);
    }
}

TEST_F (MidiExport, EventsAtTheSameTickKeepTheSongsOrder)
{
    tq::Song song;
    // The fields are beat, duration, pitch, velocity and layer.
    song.notes = {
        { 0.0, 1.0, 60, 100, 0 },   // its note-off comes before the next note-on
        { 1.0, 1.0, 60, 127, 0 },   // at the same tick
        { 3.1235, 0.5, 64, 80, 0 }, // fractional ticks are rounded, not cut
        { 2.0, 0.25, 36, 88, 3 },
    };
    const auto csv = writeAndRead (song, 140.0, -1);

    std::vector<std::tuple<std::string, long, int, int>> motif;
    for (const auto& r : csv.track (2))
        if (r.type == "Note_on_c" || r.type == "Note_off_c")
            motif.emplace_back (r.type, r.tick, r.intField (1), r.intField (2));
    // At tick 960 the note-off has to come first: the other way round it would end the note just
    // struck on the same key. The fractional note runs from 2998.56 to 3478.56 ticks, written as
    // 2999 and 3479.
    const std::vector<std::tuple<std::string, long, int, int>> expected {
        { "Note_on_c", 0, 60, 100 },   { "Note_off_c", 960, 60, 0 },  { "Note_on_c", 960, 60, 127 },
        { "Note_off_c", 1920, 60, 0 }, { "Note_on_c", 2999, 64, 80 }, { "Note_off_c", 3479, 64, 0 },
    };
    EXPECT_EQ (motif, expected);

    // Layer 3 is on track 5. Its note at beat 2 stands last in the song, after one at 3.1235, and
    // must still land at tick 1920.
    const auto bass = csv.ofType (5, "Note_on_c");
    ASSERT_EQ (bass.size(), 1u);
    EXPECT_EQ (bass[0].intField (0), 3);
    EXPECT_EQ (bass[0].tick, 1920);
}

TEST_F (MidiExport, ReplacingAFileLeavesNoTraceOfTheOldOne)
{
    const auto target = folder.getChildFile ("song.mid");
    // The long song goes first: if the export merely wrote over the start of the file, the tail of
    // the old one would remain behind the shorter idea.
    ASSERT_TRUE (tq::exportMidi (arrangedSong(), 140.0, target, -1));
    ASSERT_TRUE (tq::exportMidi (demoIdea(), 140.0, target, -1));

    const auto fresh = folder.getChildFile ("fresh.mid");
    // The same idea written to a new name serves as the reference, so the export must give
    // identical bytes for identical input.
    ASSERT_TRUE (tq::exportMidi (demoIdea(), 140.0, fresh, -1));

    juce::MemoryBlock replaced, written;
    ASSERT_TRUE (target.loadFileAsData (replaced));
    ASSERT_TRUE (fresh.loadFileAsData (written));
    EXPECT_TRUE (replaced == written) << replaced.getSize() << " bytes instead of " << written.getSize();
    EXPECT_EQ (filesInFolder().size(), 2); // no temporary file left beside them
}

TEST_F (MidiExport, MissingFolderFailsAndCreatesNothing)
{
    const auto missing = folder.getChildFile ("gone");
    EXPECT_FALSE (tq::exportMidi (demoIdea(), 140.0, missing.getChildFile ("song.mid"), -1));
    // The export must not create the parent folder by itself. This needs its own check because
    // filesInFolder does not list folders.
    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (filesInFolder().size(), 0);
}

TEST_F (MidiExport, AFailedWriteLeavesTheExistingFileUntouched)
{
    const auto target = folder.getChildFile ("song.mid");
    ASSERT_TRUE (tq::exportMidi (demoIdea(), 140.0, target, -1));
    juce::MemoryBlock before;
    ASSERT_TRUE (target.loadFileAsData (before));

    // Composed and arranged before the limit is set, so that nothing but the export runs under it.
    const auto song = arrangedSong();
    bool limited = false;
    // Starts as true so that the check for failure below cannot pass unless the export ran and
    // returned false.
    bool written = true;
    {
        // Nothing is checked or printed while the limit holds: test output
        // redirected into a file must not run into it.
        const FileSizeLimit limit (200);
        limited = limit.active;
        if (limited)
            written = tq::exportMidi (song, 140.0, target, -1);
    }
    ASSERT_TRUE (limited);

    EXPECT_FALSE (written);
    juce::MemoryBlock after;
    ASSERT_TRUE (target.loadFileAsData (after));
    EXPECT_TRUE (after == before) << after.getSize() << " bytes instead of " << before.getSize();
    EXPECT_EQ (filesInFolder().size(), 1); // the partial file is gone
    // The earlier file must still be a complete MIDI file, not merely one that exists.
    EXPECT_TRUE (readMidiCsv (target).readOk);
}

} // namespace
