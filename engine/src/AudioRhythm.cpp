#include "DrumAudioFile.h"
#include "ImportRefusals.h"
#include "LoopStart.h"
#include "LoopStrokes.h"
#include "RhythmImport.h"
#include "TempoListeners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace tq::detail
{
namespace
{

// Samples in the first `beats` of the file at `bpm`, never more than it has.
int keptFrames (double sampleRate, double beats, double bpm, int frames)
{
    const auto wanted = std::llround (sampleRate * beats * 60.0 / bpm);
    return (int) std::clamp<long long> (wanted, 0, frames);
}

using Pair = double __attribute__ ((vector_size (16)));

// |x|, lane by lane: the sign bits cleared.
inline Pair magnitude (Pair x) noexcept
{
    using Bits = long long __attribute__ ((vector_size (16)));
    constexpr long long noSign = 0x7fffffffffffffffLL;
    return (Pair) ((Bits) x & Bits { noSign, noSign });
}

inline double magnitude (double x) noexcept
{
    return std::abs (x);
}

// Adds one block of samples to the envelopes: mean absolute level of the
// signal and of its one-pole low-pass, whose state runs on across blocks.
// Stereo runs as a pair of doubles, one lane a channel. The low-pass
// y = (1 - s) y + s x is stepped two samples at a time,
// y[n] = a^2 y[n-2] + s (x[n] + a x[n-1]) with a = 1 - s, so that two
// chains of it overlap.
template <size_t numChannels>
void addBlock (const float* const* channels, int start, int count, double smoothing, std::array<double, 2>& lowPass, Envelopes& envelopes)
{
    using Lane = std::conditional_t<numChannels == 2, Pair, double>;
    const auto input = [channels] (int i) -> Lane
    {
        if constexpr (numChannels == 2)
            return Pair { channels[0][i], channels[1][i] };
        else
            return (double) channels[0][i];
    };

    const double a = 1.0 - smoothing, a2 = a * a;
    Lane before;
    if constexpr (numChannels == 2)
        before = Pair { lowPass[0], lowPass[1] };
    else
        before = lowPass[0];

    Lane sum {}, lowSum {}, sumOdd {}, lowSumOdd {};
    const int end = start + count;
    Lane u = smoothing * input (start);
    Lane last = a * before + u;
    sum += magnitude (input (start));
    lowSum += magnitude (last);

    Lane previous = before; // y[n-2] for the first pair
    int i = start + 1;
    for (; i + 1 < end; i += 2)
    {
        const Lane x0 = input (i), x1 = input (i + 1);
        const Lane u0 = smoothing * x0, u1 = smoothing * x1;
        const Lane y0 = a2 * previous + (u0 + a * u);
        const Lane y1 = a2 * last + (u1 + a * u0);
        sum += magnitude (x0);
        sumOdd += magnitude (x1);
        lowSum += magnitude (y0);
        lowSumOdd += magnitude (y1);
        previous = y0;
        last = y1;
        u = u1;
    }
    if (i < end)
    {
        const Lane x = input (i);
        last = a * last + smoothing * x;
        sum += magnitude (x);
        lowSum += magnitude (last);
    }
    sum += sumOdd;
    lowSum += lowSumOdd;

    double total = 0.0, lowTotal = 0.0;
    for (size_t c = 0; c < numChannels; ++c)
    {
        if constexpr (numChannels == 2)
        {
            total += sum[c];
            lowTotal += lowSum[c];
            lowPass[c] = last[c];
        }
        else
        {
            total = sum;
            lowTotal = lowSum;
            lowPass[0] = last;
        }
    }
    const double samples = (double) numChannels * count;
    envelopes.level.push_back (total / samples);
    envelopes.low.push_back (lowTotal / samples);
}

} // namespace

// A damaged float file may hold infinities or NaNs; they are silence here, so
// neither the analysis nor the playback of the kept loop ever sees them.
void silenceNonFinite (juce::AudioBuffer<float>& buffer, int count)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

// Reads the file once, in pieces: builds the envelopes of `hop`-sample blocks
// and copies the file's first samples into `head` as far as it reaches.
Envelopes readEnvelopes (DrumAudio& audio, int frames, int hop, juce::AudioBuffer<float>& head, StrokeListener* listener)
{
    auto& reader = *audio.reader;
    const int numChannels = head.getNumChannels();
    EnvelopeListener envelopes (reader.sampleRate, hop, numChannels, frames);

    // Whole blocks per piece, so that no block straddles two reads.
    const int pieceFrames = std::min (frames, hop * std::max (1, 65536 / hop));
    juce::AudioBuffer<float> piece (numChannels, pieceFrames);

    for (int start = 0; start < frames; start += pieceFrames)
    {
        const int count = std::min (pieceFrames, frames - start);

        if (! readDrumAudio (audio, piece.getArrayOfWritePointers(), numChannels, start, count))
            refuseImport (importMessage::badAudio);
        if (reader.usesFloatingPointData)
            silenceNonFinite (piece, count);

        if (start < head.getNumSamples())
            for (int c = 0; c < numChannels; ++c)
                head.copyFrom (c, start, piece, c, 0, std::min (count, head.getNumSamples() - start));
        if (listener != nullptr)
            listener->listen (piece, count);
        envelopes.listen (piece, count);
    }
    return envelopes.envelopes();
}

EnvelopeListener::EnvelopeListener (double sampleRate, int blockSize, int channels, juce::int64 frames) :
    hop (blockSize), numChannels (std::clamp (channels, 1, 2)),
    smoothing (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 180.0 / sampleRate)), partial (numChannels, blockSize)
{
    const auto blocks = (size_t) ((frames + hop - 1) / hop);
    built.level.reserve (blocks);
    built.low.reserve (blocks);
}

void EnvelopeListener::addBlocks (const float* const* channels, int start, int count)
{
    for (int b = start; b < start + count; b += hop)
    {
        const int n = std::min (hop, start + count - b);
        if (numChannels == 1)
            addBlock<1> (channels, b, n, smoothing, lowPass, built);
        else
            addBlock<2> (channels, b, n, smoothing, lowPass, built);
    }
}

void EnvelopeListener::listen (const juce::AudioBuffer<float>& piece, int count)
{
    int used = 0;
    if (inPartial > 0)
    {
        // The rest of the block the last piece ended in.
        used = std::min (count, hop - inPartial);
        for (int c = 0; c < numChannels; ++c)
            partial.copyFrom (c, inPartial, piece, std::min (c, piece.getNumChannels() - 1), 0, used);
        inPartial += used;
        if (inPartial < hop)
            return;
        addBlocks (partial.getArrayOfReadPointers(), 0, hop);
        inPartial = 0;
    }
    const int whole = (count - used) / hop * hop;
    std::array<const float*, 2> channels { piece.getReadPointer (0), piece.getReadPointer (std::min (1, piece.getNumChannels() - 1)) };
    addBlocks (channels.data(), used, whole);
    used += whole;
    if (used < count)
    {
        for (int c = 0; c < numChannels; ++c)
            partial.copyFrom (c, 0, piece, std::min (c, piece.getNumChannels() - 1), used, count - used);
        inPartial = count - used;
    }
}

Envelopes EnvelopeListener::envelopes()
{
    if (inPartial > 0)
        addBlocks (partial.getArrayOfReadPointers(), 0, inPartial);
    inPartial = 0;
    return std::move (built);
}

DrumAudio openUsableAudio (const juce::File& file)
{
    auto opened = openDrumAudio (file);
    const auto* reader = opened.reader.get();
    if (reader == nullptr || opened.frames < 512 || reader->sampleRate * 120.0 < (double) opened.frames)
        refuseImport (importMessage::badAudio);
    return opened;
}

int envelopeHop (double sampleRate)
{
    // 5 ms blocks: fine enough to place a stroke within a 64th at 180 BPM.
    return std::max (1, (int) (sampleRate * 0.005));
}

AttackReading readAttacks (const Envelopes& envelopes, int hop, double sampleRate)
{
    AttackReading reading;
    reading.peak = *std::max_element (envelopes.level.begin(), envelopes.level.end());
    if (reading.peak < 0.0001)
        refuseImport (importMessage::silent);
    reading.attacks = findAttacks (envelopes, reading.peak, hop, sampleRate);
    if (reading.attacks.size() < 2)
        refuseImport (importMessage::fewAttacks);
    return reading;
}

void readAudioRhythm (const juce::File& file, double bpm, Rhythm& rhythm)
{
    auto opened = openUsableAudio (file);
    const auto* reader = opened.reader.get();

    const auto frames = (int) opened.frames;
    const double sampleRate = reader->sampleRate;
    rhythm.sampleRate = sampleRate;
    rhythm.seconds = frames / sampleRate;

    // A stated tempo fixes the loop before reading; an estimate lies within
    // 70...180, so its loop never needs more than 16 beats at 70.
    const bool tempoStated = bpm > 0.0;
    const double statedTempo = tempoStated ? clampBpm (bpm) : 0.0;
    const int framesToHold = tempoStated ? keptFrames (sampleRate, loopBeats (rhythm.seconds, statedTempo), statedTempo, frames)
                                         : keptFrames (sampleRate, ideaBeats, 70.0, frames);

    const int numChannels = (int) std::min (reader->numChannels, 2u);
    auto head = std::make_shared<juce::AudioBuffer<float>> (numChannels, framesToHold);

    const int hop = envelopeHop (sampleRate);
    const auto envelopes = readEnvelopes (opened, frames, hop, *head);

    const auto [peak, attacks] = readAttacks (envelopes, hop, sampleRate);

    rhythm.sourceBpm = tempoStated ? statedTempo : estimateTempo (attacks);
    rhythm.beats = loopBeats (rhythm.seconds, rhythm.sourceBpm);

    // The loop is heard from its first bar: past the silence before its first
    // stroke, if it was exported with one. A file silent for longer than its
    // loop holds no loop at its start, and is refused as the tempo detector
    // refuses it.
    const bool strokeInLoop = attacks.front().time * rhythm.sourceBpm / 60.0 < rhythm.beats;
    const double start = strokeInLoop ? loopStart (*opened.reader, frames, attacks, hop, rhythm.sourceBpm) : 0.0;

    // Only the first loop stays for playback, a whole loop even where the
    // file ends before it, so that the loop keeps its length in beats.
    const int keep = keptFrames (sampleRate, rhythm.beats, rhythm.sourceBpm, frames);
    if (start > 0.0)
    {
        head->setSize (numChannels, keep, false, true, false);
        if (! readDrumAudio (opened, head->getArrayOfWritePointers(), numChannels, std::llround (start * sampleRate), keep))
            refuseImport (importMessage::badAudio);
        silenceNonFinite (*head, keep);
    }
    else if (keep < head->getNumSamples())
        head->setSize (numChannels, keep, true, false, false);
    jassert (head->getNumSamples() == keep);
    opened.reader.reset();
    rhythm.audio = std::move (head);

    // The loop's attacks, repeated to fill the four bars. The first attack's
    // block may begin a moment before the stroke it holds.
    const double beats = rhythm.beats;
    for (int k = 0; k * beats < ideaBeats; ++k)
    {
        const double rep = k * beats;
        for (const auto& attack : attacks)
        {
            const double beat = std::max (0.0, attack.time - start) * rhythm.sourceBpm / 60.0;
            if (beat >= beats)
                break;
            if (rep + beat < ideaBeats)
                rhythm.hits.push_back ({ rep + beat, attack.strength, attack.low });
        }
    }

    rhythm.audioStrokes = std::make_shared<const std::vector<Accent>> (hearAudioStrokes (rhythm));

    rhythm.description =
        "WAV real: primeros " + juce::String (beats / 4.0, 2) + " compases a " + juce::String (rhythm.sourceBpm, 1) + " BPM";
    rhythm.leadIn = start;
    if (start > 0.0)
        rhythm.description << " desde el primer golpe (silencio inicial: " << juce::String (start, 3) << " s)";
}

} // namespace tq::detail
