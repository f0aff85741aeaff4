// The processor's message-thread timer: the keyboard's announcements go into
// the document, the human hand follows the tempo, and the notes played in go
// to the key finder, whether or not the window is open.

#include "PluginProcessor.h"

#include "Document.h"

#include <set>

using tq::document::Document;
using tq::exports::Exports;
using tq::player::Player;

namespace
{

constexpr int keyTimerHz = 20; // how soon a choice made on the keyboard is saved and shown

// The key finder listens to the last eight bars of what was played.
constexpr double barsHeard = 8.0;

// Fewer notes, or fewer different notes, say nothing of a key: a bass line
// on one note, a single chord struck.
constexpr size_t fewestNotes = 8;
constexpr size_t fewestPitchClasses = 3;

bool enoughToHear (const std::vector<tq::TimedNote>& notes)
{
    std::set<int> pitchClasses;
    for (const auto& note : notes)
        pitchClasses.insert (note.pitch % 12);
    return notes.size() >= fewestNotes && pitchClasses.size() >= fewestPitchClasses;
}

} // namespace

void TQProcessor::startKeyboardTimer()
{
    startTimerHz (keyTimerHz);
}

// The player's announcements, taken into the document; and the played notes.
void TQProcessor::timerCallback()
{
    const auto choices = shared.landedChoices.load();
    const int shift = shared.keyShift.load();
    if (choices != seenChoices || shift != seenShift)
    {
        seenChoices = choices;
        seenShift = shift;
        musicalDocument->takeKeyboardChoices();
    }
    musicalDocument->followTempoForHumanFeel();
    listenToPlayedNotes();
}

void TQProcessor::listenToPlayedNotes()
{
    if (! played.collect())
        return;
    const double seconds = barsHeard * beatsPerBar * 60.0 / shared.heardTempo();
    const auto notes = played.recent (seconds);
    if (! enoughToHear (notes))
        return;
    // The bars of what is played are not known (it may start anywhere), so
    // only the key is asked for.
    playedFound = tq::analyseNotes (notes, 0.0);
    ++playedFindingCount;
}
