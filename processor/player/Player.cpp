// One block of playback, as a story: hear what comes in, follow the clock
// (the instrument's own, or the host's), take the message thread's requests,
// place an idea the keyboard chose, schedule and send the notes, voice them,
// mix the drums, clip, and move the clock on.

#include "Player.h"
#include "BlockTiming.h"
#include "SoftClip.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace tq::player
{

namespace
{

using tq::timing::offsetInBlock;

// A host that moves the playhead by more than this (in beats), other than by
// looping the range, has jumped.
constexpr double jumpBeats = 0.05;

} // namespace

Player::Player (SharedSwitches& shared, PlayedNotes* heard) : switches (shared), played (heard)
{
    for (auto*& v : voices)
        v = static_cast<tq::voice::Voice*> (synth.addVoice (new tq::voice::Voice()));
    synth.addSound (new tq::voice::Sound());
    // Start every note on its own sample, whatever the host's block size.
    synth.setMinimumRenderingSubdivisionSize (1, true);
    for (auto& keys : struckKeys)
        keys.fill (-1);
}

Player::~Player() = default;

void Player::prepare (double sampleRate)
{
    flushMidi.ensureSize (32768);
    scheduledMidi.ensureSize (32768);
    keyboardMidi.ensureSize (32768);
    synth.setCurrentPlaybackSampleRate (sampleRate);
    ambience.prepare (sampleRate);
    playhead = 0.0;
    switches.requestRestart();
}

//==============================================================================
void Player::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const PlaybackData* data, juce::AudioPlayHead* host,
                      double sampleRate)
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    if (! (sampleRate > 0.0))
        return;
    const int numSamples = buffer.getNumSamples();

    // The keyboard's control keys neither sound nor pass, nor count as played.
    takeControlKeys (midi);
    hearPlayedNotes (midi, numSamples, sampleRate);
    followKeyChoices (data, midi);

    auto block = followTheClock (data, host, numSamples, sampleRate);
    takeRequests (block, midi, data);
    // A new sound reaches the notes to come; those fading out keep theirs.
    pushPreset();
    placeTheChosenIdea (block, data);
    scheduleAndSend (block, data, midi);

    bool silent = ! voice (buffer, midi, block);
    if (mixDrumsOf (buffer, block, data))
        silent = false;
    if (! silent)
        for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
            tq::softClip (buffer.getWritePointer (channel), numSamples);

    moveTheClock (block);
}

void Player::hearPlayedNotes (const juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept
{
    if (played != nullptr)
        played->hear (midi, heardClock, sampleRate);
    heardClock += numSamples / sampleRate;
}

// Where the range stands at the block start and how fast it moves: on the
// instrument's own clock, or (following the host) where the host's transport
// is, at its tempo. Before the range starts (a count-in, a pre-roll, the song
// ahead of the chosen section) the playhead stays negative: nothing is due
// until the host reaches the range.
Player::Block Player::followTheClock (const PlaybackData* data, juce::AudioPlayHead* host, int numSamples, double sampleRate)
{
    Block block;
    block.numSamples = numSamples;
    block.sampleRate = sampleRate;
    block.plays = switches.playing.load();
    block.tempo = switches.bpm.load();
    block.head = playhead;
    block.now = data != nullptr ? playingOf (*data) : Playing {};
    block.synced = switches.sync.load();

    if (block.synced)
    {
        block.plays = false;
        if (host != nullptr)
        {
            if (const auto hostPosition = host->getPosition())
            {
                block.plays = hostPosition->getIsPlaying();
                if (const auto given = hostPosition->getBpm())
                {
                    block.tempo = *given;
                    switches.hostBpm = *given;
                }
                if (const auto quarterNotes = hostPosition->getPpqPosition())
                {
                    const auto& now = block.now;
                    block.hostBeat = *quarterNotes;
                    block.head = *quarterNotes < now.start ? *quarterNotes - now.start : std::fmod (*quarterNotes - now.start, now.length);
                }
            }
        }
    }
    block.beatsPerSample = tq::clampBpm (block.tempo) / 60.0 / sampleRate;
    return block;
}

// A flush (asked for, or a host that jumps rather than loops the range) cuts
// every note quickly; stopping lets them release. With the flush come the
// ambience's requests and the rewind.
void Player::takeRequests (Block& block, juce::MidiBuffer& midi, const PlaybackData* data)
{
    bool hostJump = false;
    if (block.synced && wasPlaying && block.plays)
    {
        const double moved = std::abs (block.head - playhead);
        hostJump = moved > jumpBeats && std::abs (moved - block.now.length) > jumpBeats;
    }
    block.flush = switches.flushRequested.exchange (false) || hostJump;

    if (! (block.flush || (! block.plays && wasPlaying) || data == nullptr))
        return;
    cutNotes (midi, block.flush);
    if (! block.flush)
        return;
    // The tails ring on into the new notes, unless the state they belonged
    // to was replaced; heard, they fade before they go.
    if (switches.clearTailsRequested.exchange (false))
    {
        switches.fadeTailsRequested = false;
        ambience.reset();
    }
    else if (switches.fadeTailsRequested.exchange (false))
    {
        if (switches.effects.load())
            ambience.fadeOutThenReset();
        else
            ambience.reset();
    }
    if (switches.rewindRequested.exchange (false) && ! block.synced)
        block.head = 0.0;
}

// The idea the keyboard chose takes over on the first bar line at or after
// its key (at once when nothing plays), at the same place in the range;
// following the host, where the host is.
void Player::placeTheChosenIdea (Block& block, const PlaybackData* data)
{
    if (pendingIdea >= 0 && data != nullptr)
    {
        if (pendingIdea == (keyIdea >= 0 ? keyIdea : data->idea))
            pendingIdea = -1; // what plays already
        else if (! block.plays)
            block.switchAt = 0;
        else
        {
            const double keyBeat = block.head + pendingFrom * block.beatsPerSample;
            const double barLine = std::ceil (keyBeat / beatsPerBar - 1.0e-9) * beatsPerBar;
            block.switchAt = offsetInBlock ((barLine - block.head) / block.beatsPerSample, block.numSamples);
        }
        pendingFrom = 0;
    }

    block.wraps = switches.loop.load() || block.synced;
    block.scheduled = block.plays && data != nullptr;
    block.firstAfter = std::max (block.switchAt, 0);
    block.before = block.now;
    block.headBefore = block.head;
    block.wrappedBefore = block.wraps;
}

// The notes due in the block, sent in time order. With an idea switched to
// in it: what played before up to the switch, then the chosen idea from the
// same place in its range.
void Player::scheduleAndSend (Block& block, const PlaybackData* data, juce::MidiBuffer& midi)
{
    auto& now = block.now;
    if (! block.scheduled)
        bendRangeSent = false; // told again when playing starts again
    else
        sendBendRange (data, midi);
    if (block.switchAt >= 0)
    {
        if (block.scheduled)
            sendScheduled (midi,
                           scheduleNotes (now, block.head, block.beatsPerSample, 0, block.switchAt, block.wraps, block.flush, wasPlaying),
                           block.wraps);
        // The beat of the range where the switch falls, on the bar line it
        // was meant for (the sample grid and the host's clock round it).
        const bool fromHost = block.synced && block.hostBeat.has_value();
        double there = fromHost ? *block.hostBeat - now.start : block.head;
        there += block.switchAt * block.beatsPerSample;
        switchToChosenIdea (*data, midi, block.switchAt);
        now = playingOf (*data);
        block.wraps = true;
        if (fromHost)
            there += block.before.start - now.start;
        if (const double barLine = std::round (there / beatsPerBar) * beatsPerBar; std::abs (there - barLine) <= block.beatsPerSample)
            there = barLine;
        block.head = there < 0.0 ? there : std::fmod (there, now.length);
    }

    if (block.scheduled)
    {
        const bool whole = block.switchAt < 0;
        sendScheduled (midi,
                       scheduleNotes (now, block.head, block.beatsPerSample, block.firstAfter, block.numSamples - block.firstAfter,
                                      block.wraps, block.flush && whole, wasPlaying && whole),
                       block.wraps);
    }
}

// The voice, the ambience and the gain. With no voice sounding and no MIDI
// to start one, the voice would add nothing: the block stays digital
// silence, and so does everything after it that only shapes what is there
// (gain, soft clip), unless the ambience's tails put something in. Returns
// whether anything sounds.
bool Player::voice (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const Block& block)
{
    const bool voiceSilent = midi.isEmpty() && ! anyVoiceSounding();
    if (! voiceSilent)
        synth.renderNextBlock (buffer, midi, 0, block.numSamples);
    bool silent = voiceSilent;

    if (switches.effects.load() && ambience.process (buffer, block.numSamples, block.sampleRate, block.tempo, voiceSilent))
        silent = false;
    else if (ambience.isFadingOut())
        ambience.reset(); // switched off before its fade ended: nothing of it is heard

    if (const float level = switches.gain.load(); ! silent || ! std::isfinite (level))
        buffer.applyGain (level);
    return ! silent;
}

// The user's drums under the music, when they are heard and notes are due:
// before a switch on the range that played, after it on the chosen idea's.
bool Player::mixDrumsOf (juce::AudioBuffer<float>& buffer, const Block& block, const PlaybackData* data) const noexcept
{
    if (! (switches.drums.load() && block.scheduled && data->rhythm.audio != nullptr))
        return false;
    if (block.switchAt > 0)
        mixDrums (block.before, data->rhythm, buffer, 0, block.switchAt, block.headBefore, block.beatsPerSample, block.wrappedBefore);
    mixDrums (block.now, data->rhythm, buffer, block.firstAfter, block.numSamples - block.firstAfter, block.head, block.beatsPerSample,
              block.wraps);
    return true;
}

// The playhead moves on by the block (a one-shot range that ran out stops
// playing), and the audio thread reports where it is.
void Player::moveTheClock (const Block& block)
{
    const auto& now = block.now;
    if (! block.plays)
    {
        playhead = 0.0;
    }
    else
    {
        const double next = block.head + (block.numSamples - block.firstAfter) * block.beatsPerSample;
        if (next < 0.0)
        {
            playhead = next; // still short of the range
        }
        else if (block.wraps || next < now.length)
        {
            playhead = std::fmod (next, now.length);
        }
        else
        {
            switches.playing = false; // a one-shot range has ended
            playhead = now.length;
        }
    }
    if (numShiftChanges > 0)
        switches.keyShift = shiftChanges[(size_t) numShiftChanges - 1].second;
    switches.position = now.start + playhead;
    wasPlaying = block.plays;
    switches.playingNow = block.plays;
}

void Player::processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    if (numSoundingNotes > 0 || wasPlaying)
    {
        synth.allNotesOff (0, false);
        flushMidi.clear();
        endSoundingNotes (flushMidi, 0);
        flushMidi.addEvents (midi, 0, -1, 0);
        midi.swapWith (flushMidi);
    }
    // Back from the bypass, playback picks up cleanly where the transport is.
    wasPlaying = false;
    switches.playingNow = false;
    switches.flushRequested = true;
}

//==============================================================================
void Player::pushPreset()
{
    const int wanted = switches.preset.load();
    if (wanted == appliedPreset)
        return;
    for (auto* v : voices)
        v->preset = wanted;
    appliedPreset = wanted;
}

bool Player::anyVoiceSounding() const noexcept
{
    for (const auto* v : voices)
        if (v->isVoiceActive())
            return true;
    return false;
}

} // namespace tq::player
