/*
 * Holds the eight ideas, the settings and the selection, and turns each change of them into
 * something the audio thread can play. A command opens an Edit, takes stateLock, changes the
 * state, recomposes the ideas where their inputs changed, and publishes. Publishing resolves scope
 * and selection into one song and range and copies them into a new PlaybackData. processBlock
 * acquires that snapshot and passes it to the player. Rewind and flush requests travel separately,
 * as flags.
 */
#include "PluginProcessor.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace
{

// The built-in demonstration groove: a hit on every eighth note for four bars.
void addDemonstrationOnsets (tq::Rhythm& rhythm)
{
    // The onsets run from beat 0 to beat 15.5, so the next hit would fall on beat 16, where the
    // groove repeats.
    for (int i = 0; i < 32; ++i)
        rhythm.onsets.push_back (i * 0.5);
}

} // namespace

TQProcessor::TQProcessor() : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The groove must be in place before generate, which composes all the ideas from it.
    addDemonstrationOnsets (currentRhythm);

    {
        const juce::ScopedLock lock (stateLock);
        generate (0, true, false);
    }
    startKeyboardTimer();
}

TQProcessor::~TQProcessor()
{
    // Ends the timer callbacks before the members they work on are destroyed.
    stopTimer();
}

//==============================================================================
TQProcessor::Edit::Edit (TQProcessor& owner) noexcept : processor (owner), exceptionsAtStart (std::uncaught_exceptions())
{
    ++processor.openEdits;
}

TQProcessor::Edit::~Edit()
{
    // Compared with the count at the start, not with zero, so an edit opened while another
    // exception is already unwinding still counts when it ends normally.
    if (! cancelled && std::uncaught_exceptions() <= exceptionsAtStart)
        processor.editChanged = true;
    // Nested edits only lower the count. The exchange clears the mark, so the next outermost edit
    // starts afresh.
    if (--processor.openEdits == 0 && std::exchange (processor.editChanged, false))
        processor.updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

bool TQProcessor::followsHostTempo() const noexcept
{
    return sync.load() && hostBpm.load() > 0.0;
}

double TQProcessor::heardTempo() const noexcept
{
    return followsHostTempo() ? hostBpm.load() : bpm.load();
}

// The text has two decimals before trimming, so the point stops the zeros from going too far:
// 120.00 becomes "120." and then "120", not "12".
juce::String TQProcessor::hostTempoNote() const
{
    if (! followsHostTempo())
        return {};
    // Two decimals at most, without trailing zeros: 92.5, 120.
    const auto tempo = juce::String (heardTempo(), 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return "tempo del host: " + tempo + " BPM";
}

//==============================================================================
void TQProcessor::generate (int root, bool minor, bool asVariation)
{
    // Declared before the lock and so destroyed after it: the host is told once this call has let
    // go of the lock.
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    if (asVariation)
    {
        // The seed stays as it is, so a variation differs from the last result only by its counter
        // and the key asked for.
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
    rebuild();

    scope = tq::ideaScope;
    // Read after rebuild, because the direction belongs to the newly composed idea.
    preset = tq::defaultPreset (ideas[(size_t) selected.load()].direction);
    publish();
}

// Recomposes with the same key, seed and variation. An arranged song is left as it was, and
// outside the idea scope the sound is too.
void TQProcessor::setMusicalSettings (tq::Settings newSettings)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    settings = newSettings;
    rebuild();
    if (scope == tq::ideaScope)
        preset = tq::defaultPreset (ideas[(size_t) selected.load()].direction);
    publish();
}

tq::Settings TQProcessor::musicalSettings() const
{
    const juce::ScopedLock lock (stateLock);
    return settings;
}

void TQProcessor::select (int index)
{
    const Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    supersedeKeyChoices();
    makeIdeaCurrent (index);
    rewindRequested = true;
    flushRequested = true;
    publish();
}

// Mirrors the flow rebuild hands out: with flow 0, ideas 0, 2, 4 and 6 follow the hits and the odd
// ones do not.
bool TQProcessor::follows (int index) const
{
    const juce::ScopedLock lock (stateLock);
    if (settings.intent == tq::intentFollowHits)
        return true;
    if (settings.flow == 0)
        return index % 2 == 0;
    return settings.flow == 1;
}

tq::Song TQProcessor::idea (int index) const
{
    const juce::ScopedLock lock (stateLock);
    return ideas[(size_t) std::clamp (index, 0, numIdeas - 1)];
}

tq::Rhythm TQProcessor::rhythm() const
{
    const juce::ScopedLock lock (stateLock);
    return currentRhythm;
}

const tq::Song& TQProcessor::activeSong() const
{
    // A song or section scope without an arrangement falls back to the selected idea.
    if (scope != tq::ideaScope && ! arrangedSong.sections.empty())
        return arrangedSong;
    return ideas[(size_t) std::clamp (selected.load(), 0, numIdeas - 1)];
}

std::pair<double, double> TQProcessor::range() const
{
    const auto& song = activeSong();
    if (scope == tq::sectionScope && ! song.sections.empty())
    {
        const auto last = (int) song.sections.size() - 1;
        // An index left over from a longer song lands on the last section: 7 with four sections
        // gives 3.
        const auto& section = song.sections[(size_t) std::clamp (sectionIndex.load(), 0, last)];
        return { section.start, section.beats };
    }
    return { 0.0, song.beats };
}

std::pair<double, double> TQProcessor::playbackRange() const
{
    const juce::ScopedLock lock (stateLock);
    return range();
}

double TQProcessor::playbackBeats() const
{
    const juce::ScopedLock lock (stateLock);
    return range().second;
}

int TQProcessor::ideaSeed() const
{
    const juce::ScopedLock lock (stateLock);
    return seed;
}

int TQProcessor::ideaVariation() const
{
    const juce::ScopedLock lock (stateLock);
    return variation;
}

tq::Song TQProcessor::arrangement() const
{
    const juce::ScopedLock lock (stateLock);
    return arrangedSong;
}

size_t TQProcessor::undoSteps() const
{
    const juce::ScopedLock lock (stateLock);
    return history.size();
}

// Neither publishes nor requests a restart; the caller does both as needed.
void TQProcessor::makeIdeaCurrent (int index)
{
    selected = std::clamp (index, 0, numIdeas - 1);
    scope = tq::ideaScope;
    loop = true;
    preset = tq::defaultPreset (ideas[(size_t) selected.load()].direction);
}

void TQProcessor::nextVariation() noexcept
{
    variation = (int) ((unsigned int) variation + 1u); // wraps like the composer's mixed seed
}

void TQProcessor::rebuild()
{
    // The key is copied out first, since the loop's first pass overwrites ideas[0].
    const int root = ideas[0].root;
    const bool minor = ideas[0].minor;

    for (int i = 0; i < numIdeas; ++i)
    {
        // Automatic choices compare the four directions two at a time, one idea
        // on the hits and one in the gaps.
        auto s = settings;
        // Only the copy is filled in, so the stored settings stay automatic. Ideas 0 and 1 get
        // style 1, ideas 6 and 7 style 4.
        if (s.style == 0)
            s.style = 1 + i / 2;
        if (s.flow == 0)
            s.flow = 1 + i % 2;
        // Spaces the ideas' seeds 193 apart, in unsigned arithmetic that may wrap: a seed of 204
        // gives idea 1 the value 397.
        const auto ideaSeed = (unsigned int) seed + 193u * (unsigned int) i;
        ideas[(size_t) i] = tq::compose (currentRhythm, root, minor, ideaSeed, variation, s);
    }

    rewindRequested = true;
    flushRequested = true;
}

// Every change of what plays restarts it cleanly from the top of the range.
void TQProcessor::restartPlayback()
{
    rewindRequested = true;
    flushRequested = true;
    publish();
}

void TQProcessor::publish()
{
    handOff.publish (playbackData());
}

std::shared_ptr<TQProcessor::PlaybackData> TQProcessor::playbackData() const
{
    const auto [start, length] = range();
    auto next = std::make_shared<PlaybackData>();
    next->song = activeSong();
    next->rhythm = currentRhythm;
    next->start = start;
    next->length = length;
    next->ideas = ideas;
    // Compared by address, as activeSong returns a reference to the member itself; -1 means the
    // arranged song plays.
    next->idea = &activeSong() == &arrangedSong ? -1 : std::clamp (selected.load(), 0, numIdeas - 1);
    next->keyChoicesKnown = takenChoices;
    return next;
}

//==============================================================================
void TQProcessor::prepareToPlay (double sampleRate, int)
{
    player.prepare (sampleRate);
}

// The notes still sounding keep their marks: the flush of the first block
// after these sends their note-offs.
void TQProcessor::releaseResources()
{
    flushRequested = true;
}

void TQProcessor::reset()
{
    // Raised before the flush, because playback looks at it only while handling one.
    clearTailsRequested = true;
    flushRequested = true;
}

void TQProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The snapshot is used only between acquire and release.
    player.process (buffer, midi, handOff.acquire(), getPlayHead(), getSampleRate());
    handOff.release();
}

void TQProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    player.processBypassed (buffer, midi);
}

bool TQProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the main output is checked: mono and surround are refused.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
