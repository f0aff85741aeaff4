// Real-time playback: the audio thread's clock, note scheduling, the voice,
// ambience, drums and soft clip. Nothing here locks or allocates once
// prepareToPlay has run (the host's MIDI buffer aside, which hosts reserve).

#include "PluginProcessor.h"
#include "SoftClip.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace
{

constexpr int numMidiChannels = 16;
// Every event belongs to the block holding its nearest sample: one that lies
// less than half a sample behind the block start is due at its first sample.
// Consecutive blocks thus share every event out exactly once, whatever their
// size. Returns the offset, or -1 when the event is not in this block.
int offsetInBlock (double samplesAhead, int numSamples) noexcept
{
    if (! (samplesAhead >= -0.5 && samplesAhead < numSamples - 0.5))
        return -1;
    return (int) std::floor (samplesAhead + 0.5);
}

// Drum level of a section kind: the intro, bridge and outro sit back.
float drumLevelOf (int kind) noexcept
{
    switch (kind)
    {
    case tq::introSection:
        return 0.28f;
    case tq::bridgeSection:
        return 0.35f;
    case tq::outroSection:
        return 0.45f;
    default:
        return 1.0f;
    }
}

// The drum level at a beat (that of the first section holding it), and the
// beats around it on which it holds: from the last section edge at or before
// the beat to the first one after it, no section starts or ends, so every
// beat in between is held by the same sections.
struct DrumLevel
{
    float level = 1.0f;
    double from = 0.0, to = -1.0; // an empty span: nothing known yet
};

DrumLevel drumLevelAround (const tq::Song& song, double beat) noexcept
{
    DrumLevel found { 1.0f, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    bool held = false;
    for (const auto& section : song.sections)
    {
        const double end = section.start + section.beats;
        if (! held && section.start <= beat && beat < end)
        {
            found.level = drumLevelOf (section.kind);
            held = true;
        }
        for (const double edge : { section.start, end })
        {
            if (edge <= beat)
                found.from = std::max (found.from, edge);
            else
                found.to = std::min (found.to, edge);
        }
    }
    return found;
}

} // namespace

void TQProcessor::prepareToPlay (double sampleRate, int)
{
    flushMidi.ensureSize (32768);
    scheduledMidi.ensureSize (32768);
    keyboardMidi.ensureSize (32768);
    synth.setCurrentPlaybackSampleRate (sampleRate);
    ambience.prepare (sampleRate);
    playhead = 0.0;
    rewindRequested = true;
    flushRequested = true;
}

// The notes still sounding keep their marks: the flush of the first block
// after these sends their note-offs.
void TQProcessor::releaseResources()
{
    flushRequested = true;
}

void TQProcessor::reset()
{
    clearTailsRequested = true;
    flushRequested = true;
}

void TQProcessor::pushPreset()
{
    const int wanted = preset.load();
    if (wanted == appliedPreset)
        return;
    for (auto* voice : voices)
        voice->preset = wanted;
    appliedPreset = wanted;
}

bool TQProcessor::anyVoiceSounding() const noexcept
{
    for (const auto* voice : voices)
        if (voice->isVoiceActive())
            return true;
    return false;
}

// Note-offs, at `offset`, for every note struck and not yet ended.
void TQProcessor::endSoundingNotes (juce::MidiBuffer& midi, int offset)
{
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
void TQProcessor::cutNotes (juce::MidiBuffer& midi, bool quickly)
{
    if (quickly)
        for (auto* voice : voices)
            voice->fadeOut();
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
int TQProcessor::scheduleNotes (const Playing& what, double head, double beatsPerSample, int firstSample, int numSamples, bool wraps,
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
        if (note.layer < 0 || note.layer >= tq::numLayers || ! layers[(size_t) note.layer].load())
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
    return rangeEnd >= 0 ? firstSample + rangeEnd : -1;
}

// Adds the scheduled notes to the output in time order, sample by sample:
// first the notes that end there; then, where the range ends, a note-off for
// every note still sounding and (when the loop wraps) all-notes-off on the
// layers' channels; then the notes that start, each after a note-off of its
// own key if that still sounds. So every note-on has its note-off before the
// same key is struck again. While the keyboard transposes, each note sounds
// on its written pitch plus the transposition in force when it starts, and
// ends on the key it was struck on.
void TQProcessor::sendScheduled (juce::MidiBuffer& midi, int rangeEnd, bool wraps)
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

void TQProcessor::mixDrums (const Playing& what, const tq::Rhythm& rhythm, juce::AudioBuffer<float>& buffer, int firstSample,
                            int numSamples, double head, double beatsPerSample, bool wraps) const noexcept
{
    const auto& audio = *rhythm.audio;
    const int frames = audio.getNumSamples();
    const double loopBeats = rhythm.beats;
    if (frames <= 0 || audio.getNumChannels() <= 0 || ! (loopBeats > 0.0) || buffer.getNumChannels() < 2)
        return;

    const auto* sourceLeft = audio.getReadPointer (0);
    const auto* sourceRight = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    auto* left = buffer.getWritePointer (0, firstSample);
    auto* right = buffer.getWritePointer (1, firstSample);

    double passStart = std::numeric_limits<double>::infinity();
    DrumLevel section;
    for (int i = 0; i < numSamples; ++i)
    {
        double p = head + i * beatsPerSample;
        if (p < 0.0)
            continue; // the range has not started yet
        if (! wraps && p >= what.length)
            break;
        if (p >= what.length)
            p = std::fmod (p, what.length);

        const double beat = what.start + p;
        if (! (beat >= section.from && beat < section.to))
            section = drumLevelAround (*what.song, beat);
        const float level = section.level * 0.19f;

        // The loop is addressed in beats, so it follows the playback tempo.
        // Its position is the beat less the start of the current pass, found
        // by a division only when the pass changes.
        double inLoop = beat - passStart;
        if (! (inLoop >= 0.0 && inLoop < loopBeats))
        {
            inLoop = std::fmod (beat, loopBeats);
            passStart = beat - inLoop;
        }
        const double x = inLoop / loopBeats * frames;
        const int i0 = juce::jlimit (0, frames - 1, (int) x);
        const int i1 = i0 + 1 < frames ? i0 + 1 : 0;
        const float frac = (float) (x - i0);
        left[i] += level * (sourceLeft[i0] + frac * (sourceLeft[i1] - sourceLeft[i0]));
        right[i] += level * (sourceRight[i0] + frac * (sourceRight[i1] - sourceRight[i0]));
    }
}

void TQProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    const double sampleRate = getSampleRate();
    if (! (sampleRate > 0.0))
        return;

    const int numSamples = buffer.getNumSamples();
    // The keyboard's control keys neither sound nor pass, nor count as played.
    takeControlKeys (midi);
    played.hear (midi, heardClock, sampleRate);
    heardClock += numSamples / sampleRate;

    bool plays = playing.load();
    double tempo = bpm.load();
    double head = playhead;

    const PlaybackData* data = acquirePlayback();
    followKeyChoices (data, midi);
    Playing now = data != nullptr ? playingOf (*data) : Playing {};

    const bool synced = sync.load();
    std::optional<double> hostBeat; // the host's quarter note at the block start
    if (synced)
    {
        plays = false;
        if (auto* hostHead = getPlayHead())
        {
            if (const auto hostPosition = hostHead->getPosition())
            {
                plays = hostPosition->getIsPlaying();
                if (const auto given = hostPosition->getBpm())
                {
                    tempo = *given;
                    hostBpm = *given;
                }
                // Before the range starts (a count-in, a pre-roll, the song
                // ahead of the chosen section) the playhead stays negative:
                // nothing is due until the host reaches the range.
                if (const auto quarterNotes = hostPosition->getPpqPosition())
                {
                    hostBeat = *quarterNotes;
                    head = *quarterNotes < now.start ? *quarterNotes - now.start : std::fmod (*quarterNotes - now.start, now.length);
                }
            }
        }
    }

    const double beatsPerSample = juce::jlimit (20.0, 300.0, tempo) / 60.0 / sampleRate;

    // A host that jumps (not one that simply loops the range) restarts the notes.
    bool hostJump = false;
    if (synced && wasPlaying && plays)
    {
        const double moved = std::abs (head - playhead);
        hostJump = moved > 0.05 && std::abs (moved - now.length) > 0.05;
    }
    const bool flush = flushRequested.exchange (false) || hostJump;

    if (flush || (! plays && wasPlaying) || data == nullptr)
    {
        cutNotes (midi, flush);
        if (flush)
        {
            // The tails ring on into the new notes, unless the state they
            // belonged to was replaced; heard, they fade before they go.
            if (clearTailsRequested.exchange (false))
            {
                fadeTailsRequested = false;
                ambience.reset();
            }
            else if (fadeTailsRequested.exchange (false))
            {
                if (effects.load())
                    ambience.fadeOutThenReset();
                else
                    ambience.reset();
            }
            if (rewindRequested.exchange (false) && ! synced)
                head = 0.0;
        }
    }

    // A new sound reaches the notes to come; those fading out keep theirs.
    pushPreset();

    // The idea the keyboard chose takes over on the first bar line at or
    // after its key (at once when nothing plays), at the same place in the
    // range; following the host, where the host is.
    int switchAt = -1;
    if (pendingIdea >= 0 && data != nullptr)
    {
        if (pendingIdea == (keyIdea >= 0 ? keyIdea : data->idea))
            pendingIdea = -1; // what plays already
        else if (! plays)
            switchAt = 0;
        else
        {
            const double keyBeat = head + pendingFrom * beatsPerSample;
            const double barLine = std::ceil (keyBeat / beatsPerBar - 1.0e-9) * beatsPerBar;
            switchAt = offsetInBlock ((barLine - head) / beatsPerSample, numSamples);
        }
        pendingFrom = 0;
    }

    bool wraps = loop.load() || synced;
    const bool scheduled = plays && data != nullptr;
    const int firstAfter = std::max (switchAt, 0); // where what plays after any switch begins in the block
    const Playing before = now;
    const double headBefore = head;
    const bool wrappedBefore = wraps;
    if (switchAt >= 0)
    {
        if (scheduled)
            sendScheduled (midi, scheduleNotes (now, head, beatsPerSample, 0, switchAt, wraps, flush, wasPlaying), wraps);
        // The beat of the range where the switch falls, on the bar line it
        // was meant for (the sample grid and the host's clock round it).
        double there = synced && hostBeat.has_value() ? *hostBeat - now.start : head;
        there += switchAt * beatsPerSample;
        switchToChosenIdea (*data, midi, switchAt);
        now = playingOf (*data);
        wraps = true;
        if (synced && hostBeat.has_value())
            there += before.start - now.start;
        if (const double barLine = std::round (there / beatsPerBar) * beatsPerBar; std::abs (there - barLine) <= beatsPerSample)
            there = barLine;
        head = there < 0.0 ? there : std::fmod (there, now.length);
    }
    const int samplesAfter = numSamples - firstAfter;

    if (scheduled)
        sendScheduled (
            midi,
            scheduleNotes (now, head, beatsPerSample, firstAfter, samplesAfter, wraps, flush && switchAt < 0, wasPlaying && switchAt < 0),
            wraps);

    // With no voice sounding and no MIDI to start one, the voice would add
    // nothing: the block stays digital silence, and so does everything after
    // it that only shapes what is there (gain, soft clip), unless the
    // ambience's tails or the drums put something in.
    const bool voiceSilent = midi.isEmpty() && ! anyVoiceSounding();
    if (! voiceSilent)
        synth.renderNextBlock (buffer, midi, 0, numSamples);
    bool silent = voiceSilent;

    if (effects.load() && ambience.process (buffer, numSamples, sampleRate, tempo, voiceSilent))
        silent = false;
    else if (ambience.isFadingOut())
        ambience.reset(); // switched off before its fade ended: nothing of it is heard

    if (const float level = gain.load(); ! silent || ! std::isfinite (level))
        buffer.applyGain (level);

    if (drums.load() && scheduled && data->rhythm.audio != nullptr)
    {
        if (switchAt > 0)
            mixDrums (before, data->rhythm, buffer, 0, switchAt, headBefore, beatsPerSample, wrappedBefore);
        mixDrums (now, data->rhythm, buffer, firstAfter, samplesAfter, head, beatsPerSample, wraps);
        silent = false;
    }

    if (! silent)
        for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
            tq::softClip (buffer.getWritePointer (channel), numSamples);

    if (! plays)
    {
        playhead = 0.0;
    }
    else
    {
        const double next = head + samplesAfter * beatsPerSample;
        if (next < 0.0)
        {
            playhead = next; // still short of the range
        }
        else if (wraps || next < now.length)
        {
            playhead = std::fmod (next, now.length);
        }
        else
        {
            playing = false; // a one-shot range has ended
            playhead = now.length;
        }
    }
    if (numShiftChanges > 0)
        keyShift = shiftChanges[(size_t) numShiftChanges - 1].second;
    position = now.start + playhead;
    wasPlaying = plays;
    playingNow = plays;

    releasePlayback();
}

void TQProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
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
    playingNow = false;
    flushRequested = true;
}
