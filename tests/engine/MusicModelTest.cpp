/*
 * Checks engine parts whose answers are fixed: the name and preset lookups, the tidying of a
 * song's notes, the copying of a rhythm and the default values. The tidying tests build a small
 * song with songOf, let tq::clean change it in place and then read its notes by position. They
 * therefore depend on clean leaving the notes sorted by beat.
 */
#include "Engine.h"
#include "internal/SongTidy.h"

#include <gtest/gtest.h>

namespace
{

TEST (Lookups, NamesAndPresetsClampOrFallBack)
{
    struct Case
    {
        int value;
        const char* style;
        const char* note;
        const char* layer;
        int preset;
    };
    // Notes and layers clamp to the nearest end: -3 gives C and Motivo, 15 gives B and Guia vocal.
    // Styles and presets fall back to the first instead, so style 4 is Rap melodico again. A
    // preset need not equal its style: style 2 has preset 4.
    const Case cases[] = {
        { -3, "Rap melodico", "C", "Motivo", 0 },       { 0, "Rap melodico", "C", "Motivo", 0 },
        { 1, "Urbano nocturno", "C#", "Acordes", 1 },   { 2, "Regueton clasico", "D", "Respuesta", 4 },
        { 3, "Trap atmosferico", "D#", "Bajo-808", 3 }, { 4, "Rap melodico", "E", "Guia vocal", 0 },
        { 9, "Rap melodico", "A", "Guia vocal", 0 },    { 11, "Rap melodico", "B", "Guia vocal", 0 },
        { 15, "Rap melodico", "B", "Guia vocal", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (tq::styleName (c.value), c.style);
        EXPECT_EQ (tq::noteName (c.value), c.note);
        EXPECT_EQ (tq::layerName (c.value), c.layer);
        EXPECT_EQ (tq::defaultPreset (c.value), c.preset);
    }
}

// The default of 16 beats sets the end that clean trims notes to, so the positions in the cases
// below depend on it.
tq::Song songOf (std::vector<tq::Note> notes, double beats = 16.0)
{
    tq::Song song;
    song.notes = std::move (notes);
    song.beats = beats;
    return song;
}

TEST (Clean, EmptySongStaysEmpty)
{
    auto song = songOf ({});
    tq::clean (song);
    EXPECT_TRUE (song.notes.empty());
}

// A note ends 0.015 beats before the next one of the same pitch and layer: from 1.0 to 1.5 leaves
// 0.485. If the next is too near, 0.02 beats remain even though the two then overlap. In the fifth
// case the notes are out of order, and the cut must follow the one at 2.0, not the one listed
// first. The song's end cuts without a gap.
TEST (Clean, ShortensBeforeTheNextAttackOfTheSameKey)
{
    struct Case
    {
        const char* name;
        std::vector<tq::Note> notes;
        double expectedFirstDuration;
    };
    const Case cases[] = {
        { "half a beat later", { { 1.0, 2.0, 60, 90, 0 }, { 1.5, 1.0, 60, 90, 0 } }, 0.485 },
        { "floor of 0.02 beats", { { 1.0, 2.0, 60, 90, 0 }, { 1.01, 1.0, 60, 90, 0 } }, 0.02 },
        { "other layer never shortens", { { 1.0, 2.0, 60, 90, 0 }, { 1.5, 1.0, 60, 90, 1 } }, 2.0 },
        { "other pitch never shortens", { { 1.0, 2.0, 60, 90, 0 }, { 1.5, 1.0, 61, 90, 0 } }, 2.0 },
        { "only the first later note counts", { { 1.0, 4.0, 60, 90, 0 }, { 3.0, 1.0, 60, 90, 0 }, { 2.0, 0.01, 60, 90, 0 } }, 0.985 },
        { "song end", { { 15.5, 2.0, 60, 90, 0 } }, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto song = songOf (c.notes);
        tq::clean (song);
        // Calling front() on an empty list is undefined, so the test stops here if the note was
        // removed.
        ASSERT_FALSE (song.notes.empty());
        EXPECT_NEAR (song.notes.front().duration, c.expectedFirstDuration, 1e-12);
    }
}

// Notes sharing a beat must keep their given order, which takes a stable sort.
TEST (Clean, RemovesNotesOutsideTheSongAndKeepsStableOrder)
{
    auto song = songOf ({
        { 16.0, 1.0, 60, 90, 0 }, // at the end: gone
        { 2.0, 1.0, 64, 80, 1 },
        { -0.25, 1.0, 60, 90, 0 }, // before the start: gone
        { 2.0, 1.0, 67, 81, 1 },   // same beat: stays after the 64
        { 3.0, 0.0, 62, 90, 2 },   // no length: gone
        { 0.5, 1.0, 48, 70, 3 },
    });
    tq::clean (song);

    ASSERT_EQ (song.notes.size(), 3u);
    EXPECT_EQ (song.notes[0].pitch, 48);
    EXPECT_EQ (song.notes[1].pitch, 64);
    EXPECT_EQ (song.notes[2].pitch, 67);
    EXPECT_EQ (song.notes[2].velocity, 81);
    EXPECT_EQ (song.notes[2].layer, 1);
}

TEST (Clean, LeavesOtherLayersAndChordsUntouched)
{
    // A held chord under a repeated motif note: only the motif note is cut.
    auto song = songOf ({
        { 0.0, 3.0, 48, 54, 1 },
        { 0.0, 3.0, 55, 54, 1 },
        { 0.0, 3.0, 60, 90, 0 },
        { 1.0, 0.5, 60, 90, 0 },
    });
    tq::clean (song);
    ASSERT_EQ (song.notes.size(), 4u);
    EXPECT_DOUBLE_EQ (song.notes[0].duration, 3.0);
    EXPECT_DOUBLE_EQ (song.notes[1].duration, 3.0);
    // Cut by the repeat at beat 1: 1 - 0.015 = 0.985. The chord notes keep their length because
    // they lie in another layer.
    EXPECT_NEAR (song.notes[2].duration, 0.985, 1e-12);
    EXPECT_DOUBLE_EQ (song.notes[3].duration, 0.5);
}

TEST (Rhythm, CopiesShareTheDrumAudio)
{
    tq::Rhythm original;
    original.audio = std::make_shared<juce::AudioBuffer<float>> (2, 8);
    original.audio->clear();
    original.onsets = { 0.0, 1.0 };

    // Copying a Rhythm copies the shared pointer, not the samples, while the onsets become a
    // separate list. Code that changes the audio of one copy changes it for the others too.
    auto copy = original;
    copy.onsets.push_back (2.0);
    copy.audio->setSample (1, 3, 0.5f);

    EXPECT_EQ (copy.audio.get(), original.audio.get());
    EXPECT_FLOAT_EQ (original.audio->getSample (1, 3), 0.5f);
    EXPECT_EQ (original.onsets.size(), 2u);
}

// Other tests lean on these values: the MIDI export tests, for instance, fill a bare tq::Song with
// notes and leave its length at 16 beats.
TEST (Defaults, MatchTheDocumentedStartingValues)
{
    const tq::Rhythm rhythm;
    EXPECT_DOUBLE_EQ (rhythm.sourceBpm, 140.0);
    EXPECT_DOUBLE_EQ (rhythm.beats, 16.0);
    EXPECT_DOUBLE_EQ (rhythm.sampleRate, 44100.0);
    EXPECT_EQ (rhythm.description, "DEMO interno: importa tus drums");
    EXPECT_FALSE (rhythm.imported);
    EXPECT_EQ (rhythm.audio, nullptr);

    const tq::Song song;
    EXPECT_EQ (song.root, 0);
    EXPECT_TRUE (song.minor);
    EXPECT_EQ (song.seed, 1u);
    EXPECT_DOUBLE_EQ (song.beats, 16.0);
    EXPECT_EQ (song.direction, 1);

    const tq::Settings s;
    EXPECT_EQ (s.style, 0);
    EXPECT_EQ (s.flow, 0);
    EXPECT_EQ (s.density, 1);
    EXPECT_EQ (s.intent, 0);
}

} // namespace
