// The commands that shape the chosen idea without losing what is good in it:
// the layer locks, another take, a step of evolution, undoing them, and the
// human hand everything is played with.

#include "Document.h"

#include <algorithm>

namespace tq::document
{

namespace
{
constexpr size_t maxIdeaUndoSteps = 32;
} // namespace

void Document::lockLayer (int layer, bool locked)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (layer < 0 || layer >= tq::numLayers || locks[(size_t) layer] == locked)
    {
        edit.cancel();
        return;
    }
    locks[(size_t) layer] = locked;
}

tq::LayerLocks Document::layerLocks() const
{
    const juce::ScopedLock lock (stateLock);
    return locks;
}

void Document::rememberIdea (int index)
{
    ideaHistory.push_back ({ index, ideas[(size_t) index], shapes[(size_t) index] });
    if (ideaHistory.size() > maxIdeaUndoSteps)
        ideaHistory.erase (ideaHistory.begin());
}

// Reshapes the chosen idea (an edit the host hears of once), unless every
// layer is locked; the idea before it can be undone.
void Document::reshapeChosenIdea (const std::function<tq::Song (const tq::Song&, IdeaShape&, const tq::Settings&)>& reshape)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    const int index = std::clamp (selected.load(), 0, numIdeas - 1);
    if (std::all_of (locks.begin(), locks.end(), [] (bool l) { return l; }))
    {
        edit.cancel();
        return;
    }
    rememberIdea (index);
    auto& idea = ideas[(size_t) index];
    idea = reshape (idea, shapes[(size_t) index], songSettings (idea));
    makeIdeaCurrent (index);
    restartPlayback();
}

void Document::takeAgain()
{
    reshapeChosenIdea (
        [this] (const tq::Song& idea, IdeaShape& shape, const tq::Settings& s)
        {
            shape = { shape.take + 1, 0 };
            return tq::takeAgain (idea, currentRhythm, s, locks, shape.take);
        });
}

void Document::evolveIdea()
{
    // Each take's steps draw anew: step n of take t is the same change every time.
    reshapeChosenIdea (
        [this] (const tq::Song& idea, IdeaShape& shape, const tq::Settings& s)
        {
            ++shape.steps;
            return tq::evolve (idea, currentRhythm, s, locks, shape.steps + 1000 * shape.take);
        });
}

bool Document::undoIdeaShape()
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (ideaHistory.empty())
    {
        edit.cancel();
        return false;
    }
    auto last = std::move (ideaHistory.back());
    ideaHistory.pop_back();
    ideas[(size_t) last.index] = std::move (last.idea);
    shapes[(size_t) last.index] = last.shape;
    makeIdeaCurrent (last.index);
    restartPlayback();
    return true;
}

size_t Document::ideaShapeUndoSteps() const
{
    const juce::ScopedLock lock (stateLock);
    return ideaHistory.size();
}

Document::IdeaShape Document::ideaShape (int index) const
{
    const juce::ScopedLock lock (stateLock);
    return shapes[(size_t) std::clamp (index, 0, numIdeas - 1)];
}

void Document::setHumanFeel (int amount)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    amount = std::clamp (amount, 0, 100);
    if (amount == human)
    {
        edit.cancel();
        return;
    }
    human = amount;
    publish();
}

void Document::setGlideBend (bool on)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (switches.glideBend.load() == on)
    {
        edit.cancel();
        return;
    }
    switches.glideBend = on;
    restartPlayback(); // the notes that sound now were sent the other way
}

int Document::humanFeel() const
{
    const juce::ScopedLock lock (stateLock);
    return human;
}

tq::Song Document::asPlayed (const tq::Song& song) const
{
    humanTempo = switches.heardTempo();
    return tq::humanize (song, currentRhythm, human, humanTempo);
}

void Document::followTempoForHumanFeel()
{
    const juce::ScopedLock lock (stateLock);
    if (human > 0 && ! juce::exactlyEqual (switches.heardTempo(), humanTempo))
        publish();
}

} // namespace tq::document
