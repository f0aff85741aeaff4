// The harmony the user brings: a sample or riff taken from a file (analysed by
// the window off the message thread, kept here with its findings) and the
// notes played or routed into the instrument.

#include "PluginProcessor.h"

#include <set>

namespace
{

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

void Document::takeSample (const juce::String& path, const tq::Harmony& found)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    currentSample = Sample { path, found };
}

std::optional<Document::Sample> Document::sample() const
{
    const juce::ScopedLock lock (stateLock);
    return currentSample;
}

void TQProcessor::listenToPlayedNotes()
{
    if (! played.collect())
        return;
    const double seconds = barsHeard * beatsPerBar * 60.0 / heardTempo();
    const auto notes = played.recent (seconds);
    if (! enoughToHear (notes))
        return;
    // The bars of what is played are not known (it may start anywhere), so
    // only the key is asked for.
    playedFound = tq::analyseNotes (notes, 0.0);
    ++playedFindingCount;
}
