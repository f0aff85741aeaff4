// The keyboard on the audio thread: with its switch on, keys in two low
// octaves choose the idea and transpose it instead of sounding. The player
// acts on the keys at once, from the snapshot it holds (which carries all
// eight ideas), and announces each idea it switched to in the shared
// switches; the message thread then takes the choice into the saved state.

#include "Player.h"
#include "Voice.h"

#include <algorithm>
#include <utility>

namespace tq::player
{

namespace
{

constexpr int semitonesPerOctave = 12;

bool isIdeaKey (int key) noexcept
{
    return key >= Player::firstIdeaKey && key < Player::firstIdeaKey + PlaybackData::numIdeas;
}

bool isShiftKey (int key) noexcept
{
    return key >= Player::firstShiftKey && key < Player::firstShiftKey + semitonesPerOctave;
}

} // namespace

Player::Playing Player::playingOf (const PlaybackData& data) const noexcept
{
    if (keyIdea >= 0)
    {
        const auto& idea = data.ideas[(size_t) keyIdea];
        return { &idea, 0.0, idea.beats, data.glideBend ? &data.ideaBends[(size_t) keyIdea] : nullptr };
    }
    return { &data.song, data.start, data.length, data.glideBend ? &data.bends : nullptr };
}

void Player::takeControlKeys (juce::MidiBuffer& midi)
{
    numShiftChanges = 0;
    if (! switches.keyboard.load())
    {
        pendingIdea = -1;
        blockShift = 0;
        return;
    }
    blockShift = std::clamp (switches.keyShift.load(), 0, semitonesPerOctave - 1);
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

int Player::shiftAt (int offset) const noexcept
{
    int shift = blockShift;
    for (int i = 0; i < numShiftChanges && shiftChanges[(size_t) i].first <= offset; ++i)
        shift = shiftChanges[(size_t) i].second;
    return shift;
}

// Once the snapshot knows of the idea the keyboard switched to, it plays it
// itself (the saved state took the choice) or plays what the user chose after
// it; in that case the notes of the switched-to idea end here.
void Player::followKeyChoices (const PlaybackData* data, juce::MidiBuffer& midi)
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

void Player::switchToChosenIdea (const PlaybackData& data, juce::MidiBuffer& midi, int offset)
{
    endSoundingNotes (midi, offset);
    keyIdea = std::exchange (pendingIdea, -1);
    keyIdeaChoice = switches.landedChoices.load() + 1u;
    switches.landedIdea = keyIdea;
    switches.landedChoices = keyIdeaChoice;
    // As a click would: the idea loops, with its own sound from its first
    // note; the notes ringing out keep the old one.
    for (auto* v : voices)
        v->keepSound();
    switches.loop = true;
    switches.preset = tq::defaultPreset (data.ideas[(size_t) keyIdea].direction);
    pushPreset();
}

} // namespace tq::player
