// The user's own sample or riff in the document: its path and what the
// window's analysis found in it, kept and saved with the project.

#include "Document.h"

namespace tq::document
{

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

} // namespace tq::document
