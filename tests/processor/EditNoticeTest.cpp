// The host is told once for every change of the work a command makes, and
// never for a load of its own saved state.

#include "PluginProcessor.h"
#include "support/DrumFiles.h"
#include "support/SaveNeeds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tqtest;

namespace
{

// All commands run in table order on one processor, and each starts from the state the earlier
// ones left. The song has to be created before the section commands, and the undo rows need the
// steps gathered above them, so moving a row can change the expected counts.
TEST (EditNotice, EveryCommandThatChangesTheWorkTellsTheHostOnce)
{
    ScratchFolder folder;
    const auto loop = folder.file ("loop.wav");
    writeWav (loop, drumAudio (2.0, 48000.0, strokeGrid (2.0, 0.25, 2)), 48000.0);

    struct Command
    {
        const char* what;
        std::function<void (TQProcessor&)> run;
        // The notices expected while the command runs. A negative value stands for the number of
        // undo steps there were just before it.
        int notices;
    };
    const Command commands[] = {
        { "new ideas", [] (TQProcessor& p) { p.document().generate (2, false, false); }, 1 },
        { "a variation", [] (TQProcessor& p) { p.document().generate (2, false, true); }, 1 },
        { "settings",
          [] (TQProcessor& p) {
              p.document().setMusicalSettings ({ 2, 1, 0, 3 });
          },
          1 },
        { "an idea chosen", [] (TQProcessor& p) { p.document().select (3); }, 1 },
        { "an intent on the idea", [] (TQProcessor& p) { p.document().applyIntent (2); }, 1 },
        { "a drum loop imported", [&loop] (TQProcessor& p) { p.document().importFile (loop); }, 1 },
        { "a drum file refused",
          [&folder] (TQProcessor& p)
          {
              try
              {
                  // The refusal is thrown as an exception. It is swallowed here so that the notice
                  // count can still be checked.
                  p.document().importFile (folder.file ("missing.wav"));
              }
              catch (const std::exception&)
              {
              }
          },
          0 },
        { "a section chosen without a song", [] (TQProcessor& p) { p.document().selectSection (3); }, 0 },
        { "a lock without a song", [] (TQProcessor& p) { p.document().lockCurrent (true); }, 0 },
        { "the song created", [] (TQProcessor& p) { p.document().createArrangement(); }, 1 },
        { "a section chosen", [] (TQProcessor& p) { p.document().selectSection (3); }, 1 },
        { "the section regenerated", [] (TQProcessor& p) { p.document().regenerateCurrent(); }, 1 },
        { "an intent on the section (regenerates it)", [] (TQProcessor& p) { p.document().applyIntent (1); }, 1 },
        { "the section locked", [] (TQProcessor& p) { p.document().lockCurrent (true); }, 1 },
        { "chords for the choruses",
          [] (TQProcessor& p) {
              p.document().setSectionChords (tq::chorusSection, tq::Chords { 5, 6, 0, 0 });
          },
          1 },
        { "the same chords again",
          [] (TQProcessor& p) {
              // The same values as in the row above: the command succeeds in changing nothing, so
              // there is nothing to tell.
              p.document().setSectionChords (tq::chorusSection, tq::Chords { 5, 6, 0, 0 });
          },
          0 },
        { "regenerating the locked section (refused)", [] (TQProcessor& p) { p.document().regenerateCurrent(); }, 0 },
        { "an undo", [] (TQProcessor& p) { EXPECT_TRUE (p.document().undoArrangement()); }, 1 },
        { "a refused import inside an action of the window",
          [&folder] (TQProcessor& p)
          {
              try
              {
                  // The import throws while the edit is open, so generate() is not reached and the
                  // edit closes during unwinding. Closing an edit in which nothing changed must
                  // not send a notice.
                  const TQProcessor::Edit edit (p);
                  p.document().importFile (folder.file ("missing.wav"));
                  p.document().generate (0, true, false);
              }
              catch (const std::exception&)
              {
              }
          },
          0 },
        { "the scope changed", [] (TQProcessor& p) { p.document().setScope (2); }, 1 },
        { "the key changed", [] (TQProcessor& p) { p.document().retune (7, true); }, 1 },
        { "several commands as one action of the window",
          [] (TQProcessor& p)
          {
              // The edit stays open until the end of the lambda and gathers the changes below into
              // one notice. select() and generate() on their own would each send one, as the rows
              // above show.
              const TQProcessor::Edit edit (p);
              p.document().select (1);
              p.document().generate (0, true, false);
              p.switches().gain = 0.3f;
          },
          1 },
        { "nothing left to undo",
          [] (TQProcessor& p)
          {
              // Each successful call takes one step back; the first refusal ends the loop.
              while (p.document().undoArrangement())
                  ;
          },
          -1 }, // one per step undone; none for the refusal at the end
        { "the views read",
          [] (TQProcessor& p)
          {
              juce::MemoryBlock block;
              // Saving the state counts as a read: a host may ask for it at any time, and a notice
              // here would mark the project as changed by its own save.
              p.getStateInformation (block);
              (void) p.document().song();
              (void) p.document().snapshot (true, -1);
          },
          0 },
    };

    TQProcessor p;
    SaveNeeds needs;
    // The qualified call picks the listener list of the AudioProcessor base, the one a host uses.
    p.AudioProcessor::addListener (&needs);
    for (const auto& command : commands)
    {
        SCOPED_TRACE (command.what);
        // Read before the command runs, because the row that undoes everything uses the steps up.
        const auto steps = (int) p.document().undoSteps();
        // The counter runs on through the whole table, so each command is judged by the
        // difference. It is read again straight after the command, so a notice must arrive before
        // the command returns.
        const int before = needs.count.load();
        command.run (p);
        // With three steps left, for example, the row marked -1 must produce three notices.
        EXPECT_EQ (needs.count.load() - before, command.notices >= 0 ? command.notices : steps);
    }

    // The host putting its saved state back, or a document refused, tells nothing.
    juce::MemoryBlock block;
    // Taken after all the commands, so the state put back holds a song and edited ideas, not just
    // the defaults.
    p.getStateInformation (block);
    const int before = needs.count.load();
    EXPECT_TRUE (p.loadState (block.getData(), (int) block.getSize()));
    p.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FALSE (p.loadState ("nonsense", 8));
    EXPECT_EQ (needs.count.load(), before);
    // The listener is declared after the processor and so is destroyed first; it must be taken off
    // before the processor could be left with a dangling pointer.
    p.AudioProcessor::removeListener (&needs);
}

} // namespace
