// Playing from a keyboard, in the document: the player announces each idea
// the keys switched to and each transposition, and the document takes them
// into the saved state and tells the host, as a click would.

#include "Document.h"

#include <utility>

namespace tq::document
{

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

} // namespace tq::document
