// The notes of each block: scheduled from the song, sent in time order with
// every note-on after the note-off of its own key, and every note struck
// ended (its note-off) whatever ends it: a cut, a stop, the loop's wrap, the
// end of a one-shot range.

#include "BlockTiming.h"
#include "Player.h"
#include "Voice.h"

#include <limits>
#include <utility>

namespace tq::player
{

namespace
{

constexpr int numMidiChannels = 16;
using tq::bassChannel;
using tq::timing::offsetInBlock;

} // namespace

// Note-offs, at `offset`, for every note struck and not yet ended.
void Player::endSoundingNotes (juce::MidiBuffer& midi, int offset)
{
    // A glide cut in its bend: the channel goes back to the centre.
    if (std::exchange (bassBent, false))
        midi.addEvent (juce::MidiMessage::pitchWheel (bassChannel, tq::bendCentre), offset);
    if (numSoundingNotes == 0)
        return;
    for (int layer = 0; layer < tq::numLayers; ++layer)
        for (int pitch = 0; pitch < 128; ++pitch)
            if (std::exchange (soundingNotes[(size_t) layer][(size_t) pitch], false))
                midi.addEvent (juce::MidiMessage::noteOff (layer + 1, pitch), offset);
    for (auto& keys : struckKeys)
        keys.fill (-1);
    numSoundingNotes = 0;
}

// Silences every channel: the voice within a few milliseconds (a flush) or
// with its release (a stop); the notes still sounding get their note-offs,
// then sixteen all-notes-off follow, all ahead of the block's incoming MIDI.
void Player::cutNotes (juce::MidiBuffer& midi, bool quickly)
{
    if (quickly)
        for (auto* v : voices)
            v->fadeOut();
    else
        synth.allNotesOff (0, true);
    flushMidi.clear();
    endSoundingNotes (flushMidi, 0);
    for (int channel = 1; channel <= numMidiChannels; ++channel)
        flushMidi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
    flushMidi.addEvents (midi, 0, -1, 0);
    midi.swapWith (flushMidi);
}

// Puts the notes due in `numSamples` samples from `firstSample` of this block
// into `scheduledMidi`, `head` being the range's beat at `firstSample`, and
// returns the offset at which the range ends in them (the loop wraps or a
// one-shot range runs out), or -1. `mayHaveWrapped`: the loop may have wrapped
// less than half a sample before `firstSample`, where nothing was cut yet.
int Player::scheduleNotes (const Playing& what, double head, double beatsPerSample, int firstSample, int numSamples, bool wraps,
                           bool catchUp, bool mayHaveWrapped)
{
    scheduledMidi.clear();
    if (numSamples <= 0)
        return -1;
    const double start = what.start;
    const double length = what.length;
    const double loopSamples = length / beatsPerSample;

    // The range ends in this block (or the loop wrapped less than half a
    // sample before it).
    int rangeEnd = offsetInBlock ((length - head) / beatsPerSample, numSamples);
    if (rangeEnd < 0 && wraps && mayHaveWrapped && ! catchUp && head >= 0.0)
        rangeEnd = offsetInBlock (-head / beatsPerSample, numSamples);

    // Offset of an event `rel` beats into the range, or -1 when not in this block.
    const auto eventOffset = [&] (double rel)
    {
        if (rel < 0.0 || rel >= length)
            return -1;
        double ahead = (rel - head) / beatsPerSample;
        if (ahead < -0.5)
        {
            if (! wraps)
                return -1;
            ahead += loopSamples; // its turn comes in the next pass of the loop
        }
        return offsetInBlock (ahead, numSamples);
    };

    // Most notes have no event anywhere near this block: a look at their beats
    // against the block's span (and, when the loop wraps, the span of the next
    // pass), with a margin of two samples, passes them by before any division.
    const double margin = 2.0 * beatsPerSample;
    const double spanStart = head - margin;
    const double spanEnd = head + (numSamples + 2) * beatsPerSample;
    const auto near = [&] (double rel)
    { return (rel >= spanStart && rel <= spanEnd) || (wraps && rel >= spanStart - length && rel <= spanEnd - length); };

    // Before the range starts (a host's count-in) nothing is under way.
    const bool restartsNotes = catchUp && head >= 0.0;

    for (const auto& note : what.song->notes)
    {
        if (note.layer < 0 || note.layer >= tq::numLayers || ! switches.layers[(size_t) note.layer].load())
            continue;
        if (! restartsNotes && ! near (note.beat - start) && ! near (note.beat + note.duration - start))
            continue;

        const int channel = note.layer + 1;
        const auto velocity = (juce::uint8) note.velocity;
        const double relStart = note.beat - start;
        const double relEnd = note.beat + note.duration - start;

        if (restartsNotes && relStart < head && head < relEnd && relStart < length && relEnd > 0.0)
            scheduledMidi.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, velocity), firstSample);

        if (const int on = eventOffset (relStart); on >= 0)
            scheduledMidi.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, velocity), firstSample + on);
        if (const int off = eventOffset (relEnd); off >= 0)
            scheduledMidi.addEvent (juce::MidiMessage::noteOff (channel, note.pitch), firstSample + off);
    }

    // The bass's bends, and where a restart lands inside a held glide, the
    // bend it has reached there.
    if (what.bends != nullptr && switches.layers[(size_t) tq::bassLayer].load())
    {
        const tq::PitchBend* reached = nullptr;
        for (const auto& bend : *what.bends)
        {
            const double rel = bend.beat - start;
            if (restartsNotes && rel < head)
                reached = &bend;
            if (! near (rel))
                continue;
            if (const int at = eventOffset (rel); at >= 0)
                scheduledMidi.addEvent (juce::MidiMessage::pitchWheel (bassChannel, bend.value), firstSample + at);
        }
        if (reached != nullptr && reached->value != tq::bendCentre)
            scheduledMidi.addEvent (juce::MidiMessage::pitchWheel (bassChannel, reached->value), firstSample);
    }
    return rangeEnd >= 0 ? firstSample + rangeEnd : -1;
}

// With the glides going out as bend, the bass channel is told its bend range
// (RPN 0, in semitones) before the first notes of each playing.
void Player::sendBendRange (const PlaybackData* data, juce::MidiBuffer& midi)
{
    const bool wanted = data != nullptr && data->glideBend;
    if (! wanted || bendRangeSent)
    {
        bendRangeSent = wanted && bendRangeSent;
        return;
    }
    bendRangeSent = true;
    for (const auto& [controller, value] : tq::bendRangeControllers)
        midi.addEvent (juce::MidiMessage::controllerEvent (bassChannel, controller, value), 0);
}

// Adds the scheduled notes to the output in time order, sample by sample:
// first the notes that end there; then the bass's bends; then, where the range ends, a note-off for
// every note still sounding and (when the loop wraps) all-notes-off on the
// layers' channels; then the notes that start, each after a note-off of its
// own key if that still sounds. So every note-on has its note-off before the
// same key is struck again. While the keyboard transposes, each note sounds
// on its written pitch plus the transposition in force when it starts, and
// ends on the key it was struck on.
void Player::sendScheduled (juce::MidiBuffer& midi, int rangeEnd, bool wraps)
{
    const auto endRange = [&]
    {
        endSoundingNotes (midi, rangeEnd);
        if (wraps)
            for (int channel = 1; channel <= tq::numLayers; ++channel)
                midi.addEvent (juce::MidiMessage::allNotesOff (channel), rangeEnd);
        rangeEnd = -1;
    };

    auto group = scheduledMidi.cbegin();
    const auto last = scheduledMidi.cend();
    for (;;)
    {
        const int offset = group != last ? (*group).samplePosition : std::numeric_limits<int>::max();
        if (rangeEnd >= 0 && rangeEnd < offset)
            endRange();
        if (group == last)
            break;

        auto next = group;
        while (next != last && (*next).samplePosition == offset)
            ++next;

        for (auto e = group; e != next; ++e)
        {
            const auto message = (*e).getMessage();
            if (message.isNoteOff())
            {
                const int layer = message.getChannel() - 1;
                auto& struck = struckKeys[(size_t) layer][(size_t) message.getNoteNumber()];
                const int key = struck >= 0 ? struck : message.getNoteNumber() + shiftAt (offset);
                struck = -1;
                if (key > 127)
                    continue;
                auto& sounds = soundingNotes[(size_t) layer][(size_t) key];
                numSoundingNotes -= sounds ? 1 : 0;
                sounds = false;
                midi.addEvent (juce::MidiMessage::noteOff (message.getChannel(), key), offset);
            }
        }
        // The bends, after the notes that end here (a note released rings
        // out at its pitch) and before those that start.
        for (auto e = group; e != next; ++e)
        {
            const auto message = (*e).getMessage();
            if (message.isPitchWheel())
            {
                bassBent = message.getPitchWheelValue() != tq::bendCentre;
                midi.addEvent (message, offset);
            }
        }
        if (rangeEnd == offset)
            endRange();
        for (auto e = group; e != next; ++e)
        {
            const auto message = (*e).getMessage();
            if (message.isNoteOn())
            {
                const int layer = message.getChannel() - 1;
                auto& struck = struckKeys[(size_t) layer][(size_t) message.getNoteNumber()];
                // The same written note struck again while it sounds on an
                // older transposition: that key ends first.
                if (struck >= 0 && std::exchange (soundingNotes[(size_t) layer][(size_t) struck], false))
                {
                    --numSoundingNotes;
                    midi.addEvent (juce::MidiMessage::noteOff (message.getChannel(), struck), offset);
                }
                const int key = message.getNoteNumber() + shiftAt (offset);
                if (key > 127)
                {
                    struck = -1;
                    continue;
                }
                struck = (std::int8_t) key;
                auto& sounds = soundingNotes[(size_t) layer][(size_t) key];
                if (sounds)
                    midi.addEvent (juce::MidiMessage::noteOff (message.getChannel(), key), offset);
                else
                    ++numSoundingNotes;
                sounds = true;
                midi.addEvent (juce::MidiMessage::noteOn (message.getChannel(), key, message.getVelocity()), offset);
            }
        }
        group = next;
    }
}

} // namespace tq::player
