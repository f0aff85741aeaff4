// The document's idea commands and views, its snapshot for the player, and
// the edits that tell the host.

#include "Document.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace tq::document
{

namespace
{

// The built-in demonstration groove: a hit on every eighth note for four bars.
void addDemonstrationOnsets (tq::Rhythm& rhythm)
{
    // The onsets are in beats, half a beat apart: 0, 0.5, 1 and so on up to 15.5, which fills 16
    // beats. They are appended, so a second call on the same rhythm would double each hit.
    for (int i = 0; i < 32; ++i)
        rhythm.onsets.push_back (i * 0.5);
}

} // namespace

// Both references are kept, so the switches and the hand-off must outlive the document. `tell`
// must hold a callable, because closeEdit calls it without a test. No ideas are composed here;
// composeFirstIdeas does that.
Document::Document (SharedSwitches& shared, SnapshotHandOff<PlaybackData>& snapshots, std::function<void()> tell) :
    switches (shared), handOff (snapshots), tellHost (std::move (tell))
{
}

void Document::composeFirstIdeas()
{
    addDemonstrationOnsets (currentRhythm);
    const juce::ScopedLock lock (stateLock);
    // generate takes stateLock again, which works because a juce::CriticalSection is re-entrant.
    // With the initial seed of 103, the first ideas are composed from 204.
    generate (0, true, false);
}

//==============================================================================
void Document::openEdit() noexcept
{
    ++openEdits;
}

void Document::closeEdit (bool changed)
{
    if (changed)
        editChanged = true;
    // The count drops first, and the flag is read and cleared only when it reaches zero. Two
    // nested edits that both changed something go 2, 1, 0 and tell the host once. The flag is
    // cleared before the call, so an edit opened from within tellHost starts afresh.
    if (--openEdits == 0 && std::exchange (editChanged, false))
        tellHost();
}

//==============================================================================
//==============================================================================
void Document::generate (int root, bool minor, bool asVariation)
{
    // Declared before the lock so that it is destroyed after it: this function's hold on stateLock
    // is gone by the time the edit ends.
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    // A variation keeps the seed and moves only the counter; a fresh set moves the seed and starts
    // the counter at zero.
    if (asVariation)
    {
        nextVariation();
    }
    else
    {
        // The seed is a 32-bit pattern for the composer: it wraps, whatever a
        // loaded project held.
        seed = (int) ((unsigned int) seed + 101u);
        variation = 0;
    }

    // The first idea is where the key of all eight lives.
    ideas[0].root = root;
    ideas[0].minor = minor;
    // Must follow the lines above, since it reads the seed, the variation and the key from the
    // members. The preset below needs the new idea's direction, so it comes after.
    rebuild();

    scope = tq::ideaScope;
    switches.preset = tq::defaultPreset (ideas[(size_t) selected.load()].direction);
    publish();
}

void Document::setMusicalSettings (tq::Settings newSettings)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    settings = newSettings;
    rebuild();
    if (scope == tq::ideaScope)
        switches.preset = tq::defaultPreset (ideas[(size_t) selected.load()].direction);
    publish();
}

tq::Settings Document::musicalSettings() const
{
    const juce::ScopedLock lock (stateLock);
    return settings;
}

void Document::select (int index)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    supersedeKeyChoices();
    makeIdeaCurrent (index);
    switches.requestRestart();
    publish();
}

bool Document::follows (int index) const
{
    const juce::ScopedLock lock (stateLock);
    if (settings.intent == tq::intentFollowHits)
        return true;
    if (settings.flow == 0)
        return index % 2 == 0;
    return settings.flow == 1;
}

tq::Song Document::idea (int index) const
{
    const juce::ScopedLock lock (stateLock);
    return ideas[(size_t) std::clamp (index, 0, numIdeas - 1)];
}

tq::Rhythm Document::rhythm() const
{
    const juce::ScopedLock lock (stateLock);
    return currentRhythm;
}

const tq::Song& Document::activeSong() const
{
    if (scope != tq::ideaScope && ! arrangedSong.sections.empty())
        return arrangedSong;
    return ideas[(size_t) std::clamp (selected.load(), 0, numIdeas - 1)];
}

std::pair<double, double> Document::range() const
{
    const auto& song = activeSong();
    // The test for no sections also protects the clamp: `last` would be -1, below the lower bound
    // of 0, which std::clamp does not allow.
    if (scope == tq::sectionScope && ! song.sections.empty())
    {
        const auto last = (int) song.sections.size() - 1;
        const auto& section = song.sections[(size_t) std::clamp (sectionIndex.load(), 0, last)];
        return { section.start, section.beats };
    }
    return { 0.0, song.beats };
}

std::pair<double, double> Document::playbackRange() const
{
    const juce::ScopedLock lock (stateLock);
    return range();
}

double Document::playbackBeats() const
{
    const juce::ScopedLock lock (stateLock);
    return range().second;
}

int Document::ideaSeed() const
{
    const juce::ScopedLock lock (stateLock);
    return seed;
}

int Document::ideaVariation() const
{
    const juce::ScopedLock lock (stateLock);
    return variation;
}

tq::Song Document::arrangement() const
{
    const juce::ScopedLock lock (stateLock);
    return arrangedSong;
}

size_t Document::undoSteps() const
{
    const juce::ScopedLock lock (stateLock);
    return history.size();
}

void Document::makeIdeaCurrent (int index)
{
    // Stored first, because the preset below is looked up through the clamped selection.
    selected = std::clamp (index, 0, numIdeas - 1);
    scope = tq::ideaScope;
    switches.loop = true;
    switches.preset = tq::defaultPreset (ideas[(size_t) selected.load()].direction);
}

void Document::nextVariation() noexcept
{
    variation = (int) ((unsigned int) variation + 1u); // wraps like the composer's mixed seed
}

void Document::rebuild()
{
    // Copied before the loop, whose first pass overwrites ideas[0], where the key is kept.
    const int root = ideas[0].root;
    const bool minor = ideas[0].minor;

    for (int i = 0; i < numIdeas; ++i)
    {
        const auto ideaSeed = (unsigned int) seed + 193u * (unsigned int) i;
        // A genre writes its own eight ideas, one for each of its recipes.
        if (settings.genre != tq::classicGenre)
        {
            ideas[(size_t) i] = tq::composeInGenre (currentRhythm, root, minor, ideaSeed, i, variation, settings);
            continue;
        }
        // Automatic choices compare the four directions two at a time, one idea
        // on the hits and one in the gaps.
        auto s = settings;
        // Idea 5, for example, gets style 1 + 5 / 2 = 3 and flow 1 + 5 % 2 = 2. Only the copy is
        // filled in, so the settings stay automatic for the next rebuild.
        if (s.style == 0)
            s.style = 1 + i / 2;
        if (s.flow == 0)
            s.flow = 1 + i % 2;
        ideas[(size_t) i] = tq::compose (currentRhythm, root, minor, ideaSeed, variation, s);
    }
    // New ideas: their takes and steps start again.
    shapes = {};
    // The entries refer to ideas by index, and those slots now hold different music.
    ideaHistory.clear();

    switches.requestRestart();
}

// Every change of what plays restarts it cleanly from the top of the range.
void Document::restartPlayback()
{
    switches.requestRestart();
    publish();
}

// Reads the state without locking, so the caller holds stateLock and has finished its changes.
void Document::publish()
{
    handOff.publish (playbackData());
}

std::shared_ptr<PlaybackData> Document::playbackData() const
{
    const auto [start, length] = range();
    auto next = std::make_shared<PlaybackData>();
    next->glideBend = switches.glideBend.load();
    // Glides sent as bend: each held note's ramps made here, once.
    const auto played = [&next] (tq::Song song, std::vector<tq::PitchBend>& bends)
    {
        if (! next->glideBend)
            return song;
        auto bent = tq::bendGlides (song);
        bends = std::move (bent.bends);
        return std::move (bent.song);
    };
    next->song = played (asPlayed (activeSong()), next->bends);
    next->rhythm = currentRhythm;
    next->start = start;
    next->length = length;
    for (size_t i = 0; i < ideas.size(); ++i)
        next->ideas[i] = played (asPlayed (ideas[i]), next->ideaBends[i]);
    // Compares addresses within the state, as the song in the snapshot is already a copy; -1 means
    // the arranged song plays.
    next->idea = &activeSong() == &arrangedSong ? -1 : std::clamp (selected.load(), 0, numIdeas - 1);
    next->keyChoicesKnown = takenChoices;
    return next;
}

RenderSpec Document::snapshot (bool withDrums, int layer) const
{
    const juce::ScopedLock lock (stateLock);
    RenderSpec spec;
    const auto [start, length] = range();
    // The exported song is cut to the range, whereas playbackData carries the whole song with its
    // start and length beside it.
    spec.song = tq::extract (asPlayed (activeSong()), start, length);
    spec.rhythm = currentRhythm;
    // Assigns only the PlayerSettings part of the request, and does so before the lines below so
    // that it cannot overwrite what they set.
    static_cast<PlayerSettings&> (spec) = switches.playerSettings();
    // A negative layer leaves the layers as they are; layer 2, say, switches on that one and turns
    // the rest off.
    if (layer >= 0)
        for (int k = 0; k < tq::numLayers; ++k)
            spec.layers[(size_t) k] = k == layer;
    spec.bpm = switches.heardTempo();
    spec.drums = withDrums;
    return spec;
}

std::shared_ptr<PlaybackData> Document::playbackSnapshot() const
{
    const juce::ScopedLock lock (stateLock);
    return playbackData();
}

} // namespace tq::document
