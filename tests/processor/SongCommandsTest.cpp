#include "PluginProcessor.h"
#include "support/NoteCompare.h"
#include "support/SongSections.h"

#include <gtest/gtest.h>

namespace
{

// Clears the restart requests, so a test can see whether a command restarted playback.
void quiet (TQProcessor& p)
{
    p.flushRequested = false;
    p.rewindRequested = false;
}

bool restarted (const TQProcessor& p)
{
    return p.flushRequested.load() && p.rewindRequested.load();
}

TEST (SongCommands, ArrangingTheSelectedIdeaPlaysTheWholeSongOnce)
{
    TQProcessor p;
    p.select (2); // direction 2
    quiet (p);
    p.createArrangement();

    const auto song = p.arrangement();
    ASSERT_EQ (song.sections.size(), 10u);
    EXPECT_DOUBLE_EQ (song.beats, 240.0);
    EXPECT_EQ (song.direction, 2);
    EXPECT_EQ (song.seed, p.idea (2).seed);
    EXPECT_EQ (p.scope.load(), 2);
    EXPECT_EQ (p.sectionIndex.load(), 0);
    EXPECT_FALSE (p.loop.load());
    EXPECT_TRUE (restarted (p));
    EXPECT_EQ (p.undoSteps(), 0u); // the first song replaces nothing

    p.createArrangement();
    EXPECT_EQ (p.undoSteps(), 1u);
    EXPECT_DOUBLE_EQ (p.playbackRange().second, 240.0);
}

TEST (SongCommands, RegeneratingASectionChangesOnlyThatSection)
{
    TQProcessor p;
    p.createArrangement();
    p.selectSection (3);
    p.setScope (2);
    const auto before = p.arrangement();

    p.regenerateCurrent();
    const auto after = p.arrangement();
    EXPECT_EQ (p.scope.load(), 1);
    EXPECT_TRUE (p.loop.load());
    EXPECT_EQ (p.sectionIndex.load(), 3);
    EXPECT_EQ (after.sections[3].revision, 1);
    EXPECT_EQ (p.undoSteps(), 1u);

    const auto& s = before.sections[3];
    EXPECT_TRUE (tqtest::sameNotes (tqtest::notesStartingIn (after.notes, s.start, s.start + s.beats, false),
                                    tqtest::notesStartingIn (before.notes, s.start, s.start + s.beats, false)));
}

TEST (SongCommands, ALockedSectionIsNeverRegenerated)
{
    TQProcessor p;
    p.createArrangement();
    p.selectSection (5);
    p.lockCurrent (true);
    quiet (p);
    p.regenerateCurrent();
    EXPECT_EQ (p.arrangement().sections[5].revision, 0);
    EXPECT_TRUE (p.arrangement().sections[5].locked);
    EXPECT_EQ (p.undoSteps(), 0u);
    EXPECT_FALSE (restarted (p));
}

TEST (SongCommands, WithoutASongRegeneratingVariesTheIdeas)
{
    TQProcessor p;
    p.setScope (1);
    p.regenerateCurrent();
    EXPECT_EQ (p.ideaVariation(), 1);
    EXPECT_EQ (p.ideaSeed(), 204);
    EXPECT_EQ (p.scope.load(), 0);
}

TEST (SongCommands, UndoReachesBackEightChanges)
{
    TQProcessor p;
    p.createArrangement();
    const int roots[9] = { 2, 4, 5, 7, 9, 11, 1, 3, 6 };
    p.retune (roots[0], true);
    const auto afterFirst = p.arrangement();
    for (int i = 1; i < 9; ++i)
        p.retune (roots[i], i % 2 == 0);
    EXPECT_EQ (p.undoSteps(), 8u);
    EXPECT_EQ (p.arrangement().root, 6);

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (p.undoArrangement()) << i;
    const auto song = p.arrangement();
    EXPECT_EQ (song.root, afterFirst.root);
    ASSERT_EQ (song.notes.size(), afterFirst.notes.size());
    for (size_t i = 0; i < song.notes.size(); ++i)
        EXPECT_EQ (song.notes[i].pitch, afterFirst.notes[i].pitch);

    quiet (p);
    EXPECT_FALSE (p.undoArrangement());
    EXPECT_FALSE (restarted (p)); // nothing published
}

TEST (SongCommands, RetuneMovesTheIdeasToo)
{
    TQProcessor p;
    p.retune (9, false);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (p.idea (i).root, 9);
        EXPECT_FALSE (p.idea (i).minor);
    }
    EXPECT_EQ (p.undoSteps(), 0u); // no song, nothing to undo
}

TEST (SongCommands, ScopeAndSectionSelection)
{
    TQProcessor p;
    p.setScope (2);
    EXPECT_EQ (p.scope.load(), 0);
    EXPECT_TRUE (p.loop.load());
    p.selectSection (4);
    EXPECT_EQ (p.scope.load(), 0); // no song: nothing to select

    p.createArrangement();
    p.selectSection (99);
    EXPECT_EQ (p.sectionIndex.load(), 9);
    EXPECT_EQ (p.scope.load(), 1);
    EXPECT_TRUE (p.loop.load());
    EXPECT_DOUBLE_EQ (p.song().beats, 16.0); // "Salida": the last 16 beats
    EXPECT_EQ (p.song().sections.size(), 1u);

    p.setScope (7);
    EXPECT_EQ (p.scope.load(), 2);
    EXPECT_FALSE (p.loop.load());
    EXPECT_DOUBLE_EQ (p.song().beats, 240.0);

    p.setScope (0);
    EXPECT_TRUE (p.loop.load());
    EXPECT_DOUBLE_EQ (p.song().beats, 16.0);
    EXPECT_TRUE (p.song().sections.empty());
}

TEST (SongCommands, ApplyIntentClampsAndRaisesTheDensityForEnergy)
{
    TQProcessor p;
    p.applyIntent (7);
    EXPECT_EQ (p.musicalSettings().intent, 5);
    EXPECT_EQ (p.musicalSettings().density, 2);
    EXPECT_EQ (p.ideaVariation(), 1);

    p.setMusicalSettings ({ 0, 0, 0, 3 });
    p.applyIntent (-1);
    EXPECT_EQ (p.musicalSettings().intent, 0);
    EXPECT_EQ (p.musicalSettings().density, 0);
}

TEST (SongCommands, AFailedImportChangesNothing)
{
    TQProcessor p;
    p.bpm = 123.0;
    p.playing = true;
    const auto before = p.rhythm();
    EXPECT_THROW (p.importFile (juce::File ("/nonexistent/drums.wav")), std::runtime_error);
    EXPECT_DOUBLE_EQ (p.bpm.load(), 123.0);
    EXPECT_TRUE (p.playing.load());
    EXPECT_EQ (p.rhythm().onsets, before.onsets);
    EXPECT_EQ (p.rhythm().description, before.description);
}

TEST (SongCommands, AnImportedMidiLoopBecomesTheRhythm)
{
    juce::MidiMessageSequence drums;
    drums.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0.0); // 100 BPM
    for (int beat = 0; beat < 8; ++beat)
    {
        drums.addEvent (juce::MidiMessage::noteOn (10, beat % 2 == 0 ? 36 : 38, (juce::uint8) 110), beat * 480.0);
        drums.addEvent (juce::MidiMessage::noteOff (10, beat % 2 == 0 ? 36 : 38), beat * 480.0 + 100.0);
    }
    drums.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (drums);
    const juce::TemporaryFile temp (".mid");
    {
        juce::FileOutputStream out (temp.getFile());
        ASSERT_TRUE (out.openedOk());
        file.writeTo (out);
    }

    // The plug-in's own tempo is handed to the analysis as the loop's tempo.
    TQProcessor p;
    p.playing = true;
    p.bpm = 97.0;
    quiet (p);
    p.importFile (temp.getFile());
    EXPECT_DOUBLE_EQ (p.bpm.load(), 97.0);
    EXPECT_DOUBLE_EQ (p.rhythm().sourceBpm, 97.0);
    EXPECT_FALSE (p.playing.load());
    EXPECT_TRUE (restarted (p));
    const auto rhythm = p.rhythm();
    EXPECT_TRUE (rhythm.imported);
    EXPECT_FALSE (rhythm.hits.empty());
}

} // namespace

namespace
{

// The chords chosen for the choruses: a song edit, undone like any other, saved with the project and read back by another
// processor, and kept by a new song of the same idea.
TEST (SongCommands, ChordsOfAKindOfSectionAreAnEditThatIsSavedAndUndone)
{
    TQProcessor p;
    p.createArrangement();
    const auto before = p.arrangement();
    const tq::Chords chords { 5, 6, 0, 0 };
    p.setSectionChords (tq::chorusSection, chords);
    EXPECT_EQ (p.sectionChords (tq::chorusSection), chords);
    EXPECT_EQ (p.undoSteps(), 1u);
    const auto chosen = p.arrangement();
    EXPECT_FALSE (tqtest::sameNotes (chosen.notes, before.notes));

    juce::MemoryBlock state;
    p.getStateInformation (state);
    TQProcessor other;
    ASSERT_TRUE (other.loadState (state.getData(), (int) state.getSize()));
    EXPECT_EQ (other.sectionChords (tq::chorusSection), chords);
    EXPECT_TRUE (tqtest::sameNotes (other.arrangement().notes, chosen.notes));

    p.createArrangement(); // a new song of the same idea keeps the choice
    EXPECT_EQ (p.sectionChords (tq::chorusSection), chords);
    EXPECT_TRUE (tqtest::sameNotes (p.arrangement().notes, chosen.notes));

    EXPECT_TRUE (p.undoArrangement());
    EXPECT_TRUE (p.undoArrangement());
    EXPECT_FALSE (p.sectionChords (tq::chorusSection).has_value());
    EXPECT_TRUE (tqtest::sameNotes (p.arrangement().notes, before.notes));

    // Choosing what is already chosen, or for a kind that takes none, is no edit.
    const auto steps = p.undoSteps();
    p.setSectionChords (tq::chorusSection, std::nullopt);
    p.setSectionChords (tq::introSection, chords);
    EXPECT_EQ (p.undoSteps(), steps);
}

} // namespace
