// Real-time playback: the audio thread's clock, note scheduling, the voice,
// ambience, drums and soft clip. Nothing here locks or allocates once
// prepareToPlay has run (the host's MIDI buffer aside, which hosts reserve).

#include "PluginProcessor.h"
#include "SoftClip.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    case 0:
        return 0.28f;
    case 4:
        return 0.35f;
    case 5:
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
    synth.setCurrentPlaybackSampleRate (sampleRate);
    ambience.prepare (sampleRate);
    playhead = 0.0;
    rewindRequested = true;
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

// Silences every channel: the voice at once (a flush) or with its release (a
// stop), and sixteen all-notes-off ahead of the block's incoming MIDI.
void TQProcessor::cutNotes (juce::MidiBuffer& midi, bool hardCut)
{
    synth.allNotesOff (0, ! hardCut);
    flushMidi.clear();
    for (int channel = 1; channel <= numMidiChannels; ++channel)
        flushMidi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
    flushMidi.addEvents (midi, 0, -1, 0);
    midi.swapWith (flushMidi);
}

void TQProcessor::scheduleNotes (const PlaybackData& data, juce::MidiBuffer& midi, double head, double beatsPerSample, int numSamples,
                                 bool wraps, bool catchUp)
{
    const double start = data.start;
    const double length = data.length;
    const double loopSamples = length / beatsPerSample;

    // The loop wraps in this block (or wrapped less than half a sample before
    // it): cut the layers first, so that notes starting at the wrap sound after
    // the cut.
    if (wraps)
    {
        int offset = offsetInBlock ((length - head) / beatsPerSample, numSamples);
        if (offset < 0 && wasPlaying && ! catchUp)
            offset = offsetInBlock (-head / beatsPerSample, numSamples);
        if (offset >= 0)
            for (int channel = 1; channel <= tq::numLayers; ++channel)
                midi.addEvent (juce::MidiMessage::allNotesOff (channel), offset);
    }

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

    for (const auto& note : data.song.notes)
    {
        if (note.layer < 0 || note.layer >= tq::numLayers || ! layers[(size_t) note.layer].load())
            continue;
        if (! catchUp && ! near (note.beat - start) && ! near (note.beat + note.duration - start))
            continue;

        const int channel = note.layer + 1;
        const auto velocity = (juce::uint8) note.velocity;
        const double relStart = note.beat - start;
        const double relEnd = note.beat + note.duration - start;

        if (catchUp && relStart < head && head < relEnd && relStart < length && relEnd > 0.0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, velocity), 0);

        if (const int on = eventOffset (relStart); on >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note.pitch, velocity), on);
        if (const int off = eventOffset (relEnd); off >= 0)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note.pitch), off);
    }
}

void TQProcessor::mixDrums (const PlaybackData& data, juce::AudioBuffer<float>& buffer, double head, double beatsPerSample,
                            bool wraps) const noexcept
{
    const auto& audio = *data.rhythm.audio;
    const int frames = audio.getNumSamples();
    const double loopBeats = data.rhythm.beats;
    if (frames <= 0 || audio.getNumChannels() <= 0 || ! (loopBeats > 0.0) || buffer.getNumChannels() < 2)
        return;

    const auto* sourceLeft = audio.getReadPointer (0);
    const auto* sourceRight = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    double passStart = std::numeric_limits<double>::infinity();
    DrumLevel section;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        double p = head + i * beatsPerSample;
        if (! wraps && p >= data.length)
            break;
        if (p >= data.length)
            p = std::fmod (p, data.length);

        const double beat = data.start + p;
        if (! (beat >= section.from && beat < section.to))
            section = drumLevelAround (data.song, beat);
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
    pushPreset();

    bool plays = playing.load();
    double tempo = bpm.load();
    double head = playhead;

    const PlaybackData* data = acquirePlayback();
    const double start = data != nullptr ? data->start : 0.0;
    const double length = data != nullptr ? data->length : 16.0;

    const bool synced = sync.load();
    if (synced)
    {
        plays = false;
        if (auto* hostHead = getPlayHead())
        {
            if (const auto hostPosition = hostHead->getPosition())
            {
                plays = hostPosition->getIsPlaying();
                if (const auto hostBpm = hostPosition->getBpm())
                    tempo = *hostBpm;
                if (const auto quarterNotes = hostPosition->getPpqPosition())
                    head = std::fmod (std::max (*quarterNotes - start, 0.0), length);
            }
        }
    }

    const double beatsPerSample = juce::jlimit (20.0, 300.0, tempo) / 60.0 / sampleRate;

    // A host that jumps (not one that simply loops the range) restarts the notes.
    bool hostJump = false;
    if (synced && wasPlaying && plays)
    {
        const double moved = std::abs (head - playhead);
        hostJump = moved > 0.05 && std::abs (moved - length) > 0.05;
    }
    const bool flush = flushRequested.exchange (false) || hostJump;

    if (flush || (! plays && wasPlaying) || data == nullptr)
    {
        cutNotes (midi, flush);
        if (flush)
        {
            ambience.reset();
            if (rewindRequested.exchange (false) && ! synced)
                head = 0.0;
        }
    }

    const bool wraps = loop.load() || synced;
    const bool scheduled = plays && data != nullptr;
    if (scheduled)
        scheduleNotes (*data, midi, head, beatsPerSample, numSamples, wraps, flush);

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

    if (const float level = gain.load(); ! silent || ! std::isfinite (level))
        buffer.applyGain (level);

    if (drums.load() && scheduled && data->rhythm.audio != nullptr)
    {
        mixDrums (*data, buffer, head, beatsPerSample, wraps);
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
        const double next = head + numSamples * beatsPerSample;
        if (wraps || next < length)
        {
            playhead = std::fmod (next, length);
        }
        else
        {
            playing = false; // a one-shot range has ended
            playhead = length;
        }
    }
    position = start + playhead;
    wasPlaying = plays;

    releasePlayback();
}
