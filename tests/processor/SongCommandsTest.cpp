/*
 * Drives the document through the commands that arrange, regenerate, retune, select, import and
 * undo, and checks the traces each one leaves. Those traces are the song or the ideas, the view
 * (scope 0 for the idea, 1 for a section, 2 for the whole song), the loop switch, the number of
 * undo steps and the two restart requests. The requests stay set until they are cleared, so
 * quiet() has to run just before the command whose restart is being tested. Many commands take
 * another path when no song has been arranged, and the tests cover both.
 */
#include "PluginProcessor.h"
#include "support/NoteCompare.h"
#include "support/SongSections.h"

#include <gtest/gtest.h>

namespace
{

// Clears the restart requests, so a test can see whether a command restarted playback.
void quiet (TQProcessor& p)
{
    p.switches().flushRequested = false;
    p.switches().rewindRequested = false;
}

// A restart needs both requests, the flush and the rewind; one of them alone does not count.
bool restarted (const TQProcessor& p)
{
    return p.switches().flushRequested.load() && p.switches().rewindRequested.load();
}

TEST (SongCommands, ArrangingTheSelectedIdeaPlaysTheWholeSongOnce)
{
    TQProcessor p;
    p.document().select (2); // direction 2
    // Selecting an idea requests a restart too, so the flags are cleared after select() and before
    // the command under test.
    quiet (p);
    p.document().createArrangement();

    const auto song = p.document().arrangement();
    ASSERT_EQ (song.sections.size(), 10u);
    // 240 beats are 60 bars of four, spread over ten sections.
    EXPECT_DOUBLE_EQ (song.beats, 240.0);
    EXPECT_EQ (song.direction, 2);
    EXPECT_EQ (song.seed, p.document().idea (2).seed);
    EXPECT_EQ (p.document().scope.load(), 2);
    EXPECT_EQ (p.document().sectionIndex.load(), 0);
    // The whole song plays through once, so the loop is switched off. The idea and the single
    // section are looped.
    EXPECT_FALSE (p.switches().loop.load());
    EXPECT_TRUE (restarted (p));
    EXPECT_EQ (p.document().undoSteps(), 0u); // the first song replaces nothing

    // This time a song is already there, and it is the one that goes onto the undo list.
    p.document().createArrangement();
    EXPECT_EQ (p.document().undoSteps(), 1u);
    EXPECT_DOUBLE_EQ (p.document().playbackRange().second, 240.0);
}

TEST (SongCommands, RegeneratingASectionChangesOnlyThatSection)
{
    TQProcessor p;
    p.document().createArrangement();
    p.document().selectSection (3);
    // Moves the view to the whole song, which also turns the loop off. Regenerating must then go
    // back to the section and loop it, and the section index has to stay at 3 through both
    // changes.
    p.document().setScope (2);
    // A copy, not a reference, so it still holds the old song after the command has replaced it.
    const auto before = p.document().arrangement();

    p.document().regenerateCurrent();
    const auto after = p.document().arrangement();
    EXPECT_EQ (p.document().scope.load(), 1);
    EXPECT_TRUE (p.switches().loop.load());
    EXPECT_EQ (p.document().sectionIndex.load(), 3);
    EXPECT_EQ (after.sections[3].revision, 1);
    EXPECT_EQ (p.document().undoSteps(), 1u);

    const auto& s = before.sections[3];
    EXPECT_TRUE (tqtest::sameNotes (tqtest::notesStartingIn (after.notes, s.start, s.start + s.beats, false),
                                    tqtest::notesStartingIn (before.notes, s.start, s.start + s.beats, false)));
}

TEST (SongCommands, ALockedSectionIsNeverRegenerated)
{
    TQProcessor p;
    p.document().createArrangement();
    p.document().selectSection (5);
    p.document().lockCurrent (true);
    // The flags are cleared after the setup, because earlier commands raise them as well. The
    // refused command then leaves no trace: the revision stays at 0, no undo step is added and no
    // restart is requested. Locking has not added an undo step either.
    quiet (p);
    p.document().regenerateCurrent();
    EXPECT_EQ (p.document().arrangement().sections[5].revision, 0);
    EXPECT_TRUE (p.document().arrangement().sections[5].locked);
    EXPECT_EQ (p.document().undoSteps(), 0u);
    EXPECT_FALSE (restarted (p));
}

TEST (SongCommands, WithoutASongRegeneratingVariesTheIdeas)
{
    TQProcessor p;
    // A section view needs a song, so this request leaves the scope at 0. regenerateCurrent() then
    // falls back to the ideas: the variation goes from 0 to 1 and the seed stays at 204.
    p.document().setScope (1);
    p.document().regenerateCurrent();
    EXPECT_EQ (p.document().ideaVariation(), 1);
    EXPECT_EQ (p.document().ideaSeed(), 204);
    EXPECT_EQ (p.document().scope.load(), 0);
}

// Nine retunes follow the first song, but only eight steps are kept, so the oldest one, the song
// before any retune, is dropped. Eight undos therefore lead back to the song after the first
// retune, with root 2, and a ninth has nothing to restore.
TEST (SongCommands, UndoReachesBackEightChanges)
{
    TQProcessor p;
    p.document().createArrangement();
    const int roots[9] = { 2, 4, 5, 7, 9, 11, 1, 3, 6 };
    p.document().retune (roots[0], true);
    const auto afterFirst = p.document().arrangement();
    for (int i = 1; i < 9; ++i)
        p.document().retune (roots[i], i % 2 == 0);
    EXPECT_EQ (p.document().undoSteps(), 8u);
    EXPECT_EQ (p.document().arrangement().root, 6);

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (p.document().undoArrangement()) << i;
    const auto song = p.document().arrangement();
    EXPECT_EQ (song.root, afterFirst.root);
    ASSERT_EQ (song.notes.size(), afterFirst.notes.size());
    for (size_t i = 0; i < song.notes.size(); ++i)
        EXPECT_EQ (song.notes[i].pitch, afterFirst.notes[i].pitch);

    quiet (p);
    // With the list empty, undo returns false and leaves playback alone.
    EXPECT_FALSE (p.document().undoArrangement());
    EXPECT_FALSE (restarted (p)); // nothing published
}

// Retuning works without a song as well. It changes the root and mode of the eight ideas, and only
// a song would have added an undo step.
TEST (SongCommands, RetuneMovesTheIdeasToo)
{
    TQProcessor p;
    p.document().retune (9, false);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (p.document().idea (i).root, 9);
        EXPECT_FALSE (p.document().idea (i).minor);
    }
    EXPECT_EQ (p.document().undoSteps(), 0u); // no song, nothing to undo
}

TEST (SongCommands, ScopeAndSectionSelection)
{
    TQProcessor p;
    // Without a song any view but the idea is turned down, and the loop stays on.
    p.document().setScope (2);
    EXPECT_EQ (p.document().scope.load(), 0);
    EXPECT_TRUE (p.switches().loop.load());
    p.document().selectSection (4);
    EXPECT_EQ (p.document().scope.load(), 0); // no song: nothing to select

    p.document().createArrangement();
    // The index is held to the last section: with ten of them, 99 becomes 9. Selecting a section
    // also switches the view to it and loops it.
    p.document().selectSection (99);
    EXPECT_EQ (p.document().sectionIndex.load(), 9);
    EXPECT_EQ (p.document().scope.load(), 1);
    EXPECT_TRUE (p.switches().loop.load());
    EXPECT_DOUBLE_EQ (p.document().song().beats, 16.0); // "Salida": the last 16 beats
    EXPECT_EQ (p.document().song().sections.size(), 1u);

    // A scope above the range becomes 2, the whole song, which is the one view that does not loop.
    p.document().setScope (7);
    EXPECT_EQ (p.document().scope.load(), 2);
    EXPECT_FALSE (p.switches().loop.load());
    EXPECT_DOUBLE_EQ (p.document().song().beats, 240.0);

    // Back at the idea, song() returns its 16 beats, the same length as the last section had, so
    // the empty list of sections is what tells the two apart.
    p.document().setScope (0);
    EXPECT_TRUE (p.switches().loop.load());
    EXPECT_DOUBLE_EQ (p.document().song().beats, 16.0);
    EXPECT_TRUE (p.document().song().sections.empty());
}

// Intents are held to 0 to 5, so 7 becomes 5 and -1 becomes 0. Intent 5 also raises the density to
// 2, and applying an intent composes a new variation.
TEST (SongCommands, ApplyIntentClampsAndRaisesTheDensityForEnergy)
{
    TQProcessor p;
    p.document().applyIntent (7);
    EXPECT_EQ (p.document().musicalSettings().intent, 5);
    EXPECT_EQ (p.document().musicalSettings().density, 2);
    EXPECT_EQ (p.document().ideaVariation(), 1);

    // Starts again from a density of 0, to show that intent 0 does not raise it.
    p.document().setMusicalSettings ({ 0, 0, 0, 3 });
    p.document().applyIntent (-1);
    EXPECT_EQ (p.document().musicalSettings().intent, 0);
    EXPECT_EQ (p.document().musicalSettings().density, 0);
}

TEST (SongCommands, AFailedImportChangesNothing)
{
    TQProcessor p;
    p.switches().bpm = 123.0;
    // A successful import stops playback, so a transport that is still running shows that the
    // failed one never got that far. The tempo of 123 serves the same purpose.
    p.switches().playing = true;
    const auto before = p.document().rhythm();
    EXPECT_THROW (p.document().importFile (juce::File ("/nonexistent/drums.wav")), std::runtime_error);
    EXPECT_DOUBLE_EQ (p.switches().bpm.load(), 123.0);
    EXPECT_TRUE (p.switches().playing.load());
    EXPECT_EQ (p.document().rhythm().onsets, before.onsets);
    EXPECT_EQ (p.document().rhythm().description, before.description);
}

TEST (SongCommands, AnImportedMidiLoopBecomesTheRhythm)
{
    juce::MidiMessageSequence drums;
    drums.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0.0); // 100 BPM
    for (int beat = 0; beat < 8; ++beat)
    {
        // One hit on each of eight beats, 480 ticks apart, alternating between notes 36 and 38 on
        // channel 10, the drum channel of General MIDI.
        drums.addEvent (juce::MidiMessage::noteOn (10, beat % 2 == 0 ? 36 : 38, (juce::uint8) 110), beat * 480.0);
        drums.addEvent (juce::MidiMessage::noteOff (10, beat % 2 == 0 ? 36 : 38), beat * 480.0 + 100.0);
    }
    // Links each note-on to its note-off, now that both kinds of event are in the sequence.
    drums.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (drums);
    const juce::TemporaryFile temp (".mid");
    {
        // The stream lives in its own block, so it is flushed and closed before importFile() opens
        // the same file.
        juce::FileOutputStream out (temp.getFile());
        ASSERT_TRUE (out.openedOk());
        file.writeTo (out);
    }

    // The plug-in's own tempo is handed to the analysis as the loop's tempo.
    TQProcessor p;
    p.switches().playing = true;
    // Differs from the 100 BPM written in the file, so the checks can tell which tempo was used:
    // both the switch and the rhythm's source tempo must read 97.
    p.switches().bpm = 97.0;
    quiet (p);
    p.document().importFile (temp.getFile());
    EXPECT_DOUBLE_EQ (p.switches().bpm.load(), 97.0);
    EXPECT_DOUBLE_EQ (p.document().rhythm().sourceBpm, 97.0);
    EXPECT_FALSE (p.switches().playing.load());
    EXPECT_TRUE (restarted (p));
    const auto rhythm = p.document().rhythm();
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
    p.document().createArrangement();
    const auto before = p.document().arrangement();
    // The same value is compared after the edit, after loading and after a new arrangement, so it
    // has to come through each of them unchanged.
    const tq::Chords chords { 5, 6, 0, 0 };
    p.document().setSectionChords (tq::chorusSection, chords);
    EXPECT_EQ (p.document().sectionChords (tq::chorusSection), chords);
    EXPECT_EQ (p.document().undoSteps(), 1u);
    const auto chosen = p.document().arrangement();
    EXPECT_FALSE (tqtest::sameNotes (chosen.notes, before.notes));

    juce::MemoryBlock state;
    p.getStateInformation (state);
    // A second processor that knows only the saved bytes. Both the choice and the notes have to
    // match, so the state must carry enough to give the same song.
    TQProcessor other;
    ASSERT_TRUE (other.loadState (state.getData(), (int) state.getSize()));
    EXPECT_EQ (other.document().sectionChords (tq::chorusSection), chords);
    EXPECT_TRUE (tqtest::sameNotes (other.document().arrangement().notes, chosen.notes));

    p.document().createArrangement(); // a new song of the same idea keeps the choice
    EXPECT_EQ (p.document().sectionChords (tq::chorusSection), chords);
    EXPECT_TRUE (tqtest::sameNotes (p.document().arrangement().notes, chosen.notes));

    // Two edits are on the list, the choice of chords and the second arrangement. The first undo
    // takes back the arrangement and the second the choice, after which no chords are set and the
    // notes are the original ones.
    EXPECT_TRUE (p.document().undoArrangement());
    EXPECT_TRUE (p.document().undoArrangement());
    EXPECT_FALSE (p.document().sectionChords (tq::chorusSection).has_value());
    EXPECT_TRUE (tqtest::sameNotes (p.document().arrangement().notes, before.notes));

    // Choosing what is already chosen, or for a kind that takes none, is no edit.
    const auto steps = p.document().undoSteps();
    // No choice is stored at this point, so clearing it changes nothing. The next call names the
    // intro, a kind of section that takes no chords.
    p.document().setSectionChords (tq::chorusSection, std::nullopt);
    p.document().setSectionChords (tq::introSection, chords);
    EXPECT_EQ (p.document().undoSteps(), steps);
}

} // namespace
