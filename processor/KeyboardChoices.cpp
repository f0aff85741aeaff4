// Playing from a keyboard, on the message thread: the player announces each
// idea the keys switched to and each transposition, and the message thread
// takes them into the saved state and tells the host, as a click would.

#include "PluginProcessor.h"

#include <utility>

namespace
{

constexpr int keyTimerHz = 20; // how soon a choice made on the keyboard is saved and shown

} // namespace

void TQProcessor::startKeyboardTimer()
{
    startTimerHz (keyTimerHz);
}

// The player's announcements, taken into the document; and the played notes.
void TQProcessor::timerCallback()
{
    const auto choices = landedChoices.load();
    const int shift = keyShift.load();
    if (choices != seenChoices || shift != seenShift)
    {
        seenChoices = choices;
        seenShift = shift;
        document.takeKeyboardChoices();
    }
    listenToPlayedNotes();
}

void Document::takeKeyboardChoices()
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    const int shift = switches.keyShift.load();
    const bool shiftMoved = std::exchange (notifiedShift, shift) != shift;
    const auto choices = switches.landedChoices.load();
    if (choices == takenChoices)
    {
        if (! shiftMoved)
            edit.cancel();
        return;
    }
    takenChoices = choices;
    makeIdeaCurrent (switches.landedIdea.load());
    publish(); // what already plays: no flush, no rewind
}

// A choice of what plays made on the message thread outranks the keyboard's
// choices it has not taken yet.
void Document::supersedeKeyChoices() noexcept
{
    takenChoices = switches.landedChoices.load();
}
