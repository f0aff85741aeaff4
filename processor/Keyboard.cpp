// Playing from a keyboard: with the switch on, keys in two low octaves choose
// the idea and transpose it instead of sounding. The audio thread acts on the
// keys at once, from the snapshot it holds (which carries all eight ideas),
// and announces each idea it switched to; the message thread then takes the
// choice into the saved state and tells the host, as a click would.

#include "PluginProcessor.h"
#include "Voice.h"

#include <algorithm>

namespace
{

constexpr int semitonesPerOctave = 12;
constexpr int keyTimerHz = 20; // how soon a choice made on the keyboard is saved and shown

bool isIdeaKey (int key) noexcept
{
    return key >= TQProcessor::firstIdeaKey && key < TQProcessor::firstIdeaKey + TQProcessor::numIdeas;
}

bool isShiftKey (int key) noexcept
{
    return key >= TQProcessor::firstShiftKey && key < TQProcessor::firstShiftKey + semitonesPerOctave;
}

} // namespace

void TQProcessor::startKeyboardTimer()
{
    startTimerHz (keyTimerHz);
}

TQProcessor::Playing TQProcessor::playingOf (const PlaybackData& data) const noexcept
{
    if (keyIdea >= 0)
    {
        const auto& idea = data.ideas[(size_t) keyIdea];
        return { &idea, 0.0, idea.beats };
    }
    return { &data.song, data.start, data.length };
}

void TQProcessor::takeControlKeys (juce::MidiBuffer& midi)
{
    numShiftChanges = 0;
    if (! keyboard.load())
    {
        pendingIdea = -1;
        blockShift = 0;
        return;
    }
    blockShift = std::clamp (keyShift.load(), 0, semitonesPerOctave - 1);
    if (midi.isEmpty())
        return;

    bool tookAny = false;
    keyboardMidi.clear();
    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        const int status = metadata.numBytes == 3 ? bytes[0] & 0xf0 : 0;
        const bool noteOn = status == 0x90 && bytes[2] > 0;
        const bool noteOff = status == 0x80 || (status == 0x90 && bytes[2] == 0);
        const int key = metadata.numBytes == 3 ? bytes[1] : -1;
        if ((noteOn || noteOff) && (isIdeaKey (key) || isShiftKey (key)))
        {
            auto& held = heldControlKeys[(size_t) (bytes[0] & 0x0f)][(size_t) key];
            if (noteOn)
            {
                held = true;
                tookAny = true;
                if (isIdeaKey (key))
                {
                    pendingIdea = key - firstIdeaKey;
                    pendingFrom = metadata.samplePosition;
                }
                else
                {
                    // Past the last slot, the latest key replaces the one before.
                    const int slot = std::min (numShiftChanges, maxShiftChanges - 1);
                    shiftChanges[(size_t) slot] = { metadata.samplePosition, key - firstShiftKey };
                    numShiftChanges = slot + 1;
                }
                continue;
            }
            // A control key's release is taken too; one held since before
            // the switch went on sounded, and its release passes.
            if (std::exchange (held, false))
            {
                tookAny = true;
                continue;
            }
        }
        keyboardMidi.addEvent (bytes, metadata.numBytes, metadata.samplePosition);
    }
    if (! tookAny)
        return;
    // Copied back rather than swapped: the host's buffer keeps its own storage.
    midi.clear();
    midi.addEvents (keyboardMidi, 0, -1, 0);
}

int TQProcessor::shiftAt (int offset) const noexcept
{
    int shift = blockShift;
    for (int i = 0; i < numShiftChanges && shiftChanges[(size_t) i].first <= offset; ++i)
        shift = shiftChanges[(size_t) i].second;
    return shift;
}

// Once the snapshot knows of the idea the keyboard switched to, it plays it
// itself (the saved state took the choice) or plays what the user chose after
// it; in that case the notes of the switched-to idea end here.
void TQProcessor::followKeyChoices (const PlaybackData* data, juce::MidiBuffer& midi)
{
    if (keyIdea < 0 || data == nullptr)
        return;
    // Counts compared as a difference, so that they may wrap.
    if ((int) (data->keyChoicesKnown - keyIdeaChoice) < 0)
        return;
    if (data->idea != keyIdea)
        endSoundingNotes (midi, 0);
    keyIdea = -1;
}

void TQProcessor::switchToChosenIdea (const PlaybackData& data, juce::MidiBuffer& midi, int offset)
{
    endSoundingNotes (midi, offset);
    keyIdea = std::exchange (pendingIdea, -1);
    keyIdeaChoice = landedChoices.load() + 1u;
    landedIdea = keyIdea;
    landedChoices = keyIdeaChoice;
    // As a click would: the idea loops, with its own sound from its first
    // note; the notes ringing out keep the old one.
    for (auto* voice : voices)
        voice->keepSound();
    loop = true;
    preset = tq::defaultPreset (data.ideas[(size_t) keyIdea].direction);
    pushPreset();
}

void TQProcessor::takeKeyboardChoices()
{
    Edit edit (*this);
    const juce::ScopedLock lock (stateLock);
    const int shift = keyShift.load();
    const bool shiftMoved = std::exchange (notifiedShift, shift) != shift;
    const auto choices = landedChoices.load();
    if (choices == takenChoices)
    {
        if (! shiftMoved)
            edit.cancel();
        return;
    }
    takenChoices = choices;
    makeIdeaCurrent (landedIdea.load());
    publish(); // what already plays: no flush, no rewind
}

// A choice of what plays made on the message thread outranks the keyboard's
// choices it has not taken yet.
void TQProcessor::supersedeKeyChoices() noexcept
{
    takenChoices = landedChoices.load();
}

void TQProcessor::timerCallback()
{
    const auto choices = landedChoices.load();
    const int shift = keyShift.load();
    if (choices != seenChoices || shift != seenShift)
    {
        seenChoices = choices;
        seenShift = shift;
        takeKeyboardChoices();
    }
    listenToPlayedNotes();
}
