// The commands that grow an idea into a song and edit it, change the key of
// everything, and bring in the user's drums.

#include "Document.h"

#include <algorithm>

namespace tq::document
{

void Document::remember()
{
    history.push_back (arrangedSong);
    if (history.size() > maxUndoSteps)
        history.erase (history.begin());
}

// The user's choices, written in the direction and the genre of the material
// the song comes from: a classic idea is reshaped as classic, a genre idea in
// its genre, whatever genre is chosen now.
tq::Settings Document::songSettings (const tq::Song& material) const noexcept
{
    auto s = settings;
    s.style = material.direction;
    s.genre = material.genre;
    return s;
}

void Document::createArrangement()
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    takeKeyboardChoices(); // the song grows from the idea that is heard
    if (hasSong())
        remember();

    // The chords chosen for the kinds of section stay with the new song.
    auto source = ideas[(size_t) std::clamp (selected.load(), 0, numIdeas - 1)];
    source.sectionChords = arrangedSong.sectionChords;
    arrangedSong = tq::arrange (source, currentRhythm, songSettings (source));
    scope = tq::songScope;
    sectionIndex = 0;
    switches.loop = false; // the whole song plays once
    restartPlayback();
}

void Document::regenerateCurrent()
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (scope == tq::ideaScope || ! hasSong())
    {
        generate (ideas[0].root, ideas[0].minor, true);
        return;
    }

    const int index = sectionIndex.load();
    if (index < 0 || index >= (int) arrangedSong.sections.size() || arrangedSong.sections[(size_t) index].locked)
    {
        edit.cancel();
        return;
    }

    remember();
    const auto fresh = songSource();
    tq::regenerateSection (arrangedSong, index, fresh, currentRhythm, songSettings (arrangedSong),
                           locks); // the locked layers stay as they are
    scope = tq::sectionScope;
    switches.loop = true;
    restartPlayback();
}

// The idea the song's sections are written from again: the song's seed
// composed afresh, in the genre and recipe the song was grown in.
tq::Song Document::songSource() const
{
    const auto s = songSettings (arrangedSong);
    return tq::composeInGenre (currentRhythm, arrangedSong.root, arrangedSong.minor, arrangedSong.seed, arrangedSong.recipe, 0, s);
}

void Document::setSectionChords (int kind, const std::optional<tq::Chords>& chords)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (! hasSong() || ! tq::takesChords (kind) || arrangedSong.sectionChords[(size_t) kind] == chords)
    {
        edit.cancel();
        return;
    }
    remember();
    // Sections given back to the idea's chords play the idea the song grew
    // from, while it is still one of the eight.
    const auto grownFrom =
        std::find_if (ideas.begin(), ideas.end(),
                      [this] (const tq::Song& idea) { return idea.seed == arrangedSong.seed && idea.genre == arrangedSong.genre; });
    const auto source = grownFrom != ideas.end() ? *grownFrom : songSource();
    tq::setSectionChords (arrangedSong, kind, chords, source, currentRhythm, songSettings (arrangedSong));
    restartPlayback();
}

std::optional<tq::Chords> Document::sectionChords (int kind) const
{
    const juce::ScopedLock lock (stateLock);
    return tq::takesChords (kind) ? arrangedSong.sectionChords[(size_t) kind] : std::nullopt;
}

void Document::lockCurrent (bool locked)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    const int index = sectionIndex.load();
    if (hasSong() && index >= 0 && index < (int) arrangedSong.sections.size())
        arrangedSong.sections[(size_t) index].locked = locked;
    else
        edit.cancel();
}

bool Document::undoArrangement()
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (history.empty())
    {
        edit.cancel();
        return false;
    }
    arrangedSong = std::move (history.back());
    history.pop_back();
    restartPlayback();
    return true;
}

void Document::setScope (int newScope)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    supersedeKeyChoices();
    scope = hasSong() ? std::clamp (newScope, (int) tq::ideaScope, (int) tq::songScope) : tq::ideaScope;
    switches.loop = scope != tq::songScope; // the whole song plays once
    restartPlayback();
}

void Document::selectSection (int index)
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (! hasSong())
    {
        edit.cancel();
        return;
    }
    supersedeKeyChoices();
    sectionIndex = std::clamp (index, 0, (int) arrangedSong.sections.size() - 1);
    scope = tq::sectionScope;
    switches.loop = true;
    restartPlayback();
}

void Document::retune (int root, bool minor)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (hasSong())
        remember();
    // Chords from outside the key keep their altered notes in the new key.
    for (auto& idea : ideas)
        tq::transposeKeepingAlterations (idea, root, minor);
    ideaHistory.clear(); // what it held is in the old key
    if (hasSong())
        tq::transposeKeepingAlterations (arrangedSong, root, minor);
    restartPlayback();
}

void Document::applyIntent (int intent)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    settings.intent = std::clamp (intent, 0, tq::numIntents - 1);
    if (intent >= tq::intentEnergyHook)
        settings.density = 2; // energy and a hook need a busy line
    if (scope != tq::ideaScope)
    {
        regenerateCurrent();
        return;
    }
    nextVariation();
    rebuild();
    publish();
}

void Document::importFile (const juce::File& file)
{
    // The analysis may take a while: the views and other commands stay free.
    auto imported = tq::importRhythm (file, switches.bpm.load());

    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    currentRhythm = std::move (imported);
    forgetMissingLoop();
    switches.bpm = currentRhythm.sourceBpm;
    switches.playing = false;
    restartPlayback();
}

tq::Song Document::song() const
{
    const juce::ScopedLock lock (stateLock);
    const auto [start, length] = range();
    return tq::extract (asPlayed (activeSong()), start, length);
}

} // namespace tq::document
