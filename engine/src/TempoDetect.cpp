#include "DrumAudioFile.h"
#include "ImportRefusals.h"
#include "LoopStart.h"
#include "RhythmImport.h"
#include "TempoListeners.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{
namespace detail
{
namespace
{

constexpr double slowestLoop = 60.0;
constexpr double fastestLoop = 200.0;
constexpr double longestLoop = 120.0; // seconds: the longest loop the drum import takes

double foldIntoRange (double bpm)
{
    while (bpm < slowestLoop)
        bpm *= 2.0;
    while (bpm > fastestLoop)
        bpm /= 2.0;
    return bpm;
}

// Where the first stroke starts, to the sample: the first sample near the
// first attack's block that reaches `share` of the loudest one around it (a
// fifth: where it is plainly heard; a small share: where it leaves the silence).
double firstSound (juce::AudioFormatReader& reader, int frames, double attackTime, int hop, float share = 0.2f)
{
    const auto block = (int) std::llround (attackTime * reader.sampleRate);
    const int from = std::max (0, block - hop);
    const int count = std::min (3 * hop, frames - from);
    juce::AudioBuffer<float> around ((int) std::min (reader.numChannels, 2u), count);
    around.clear();
    if (! reader.read (around.getArrayOfWritePointers(), around.getNumChannels(), from, count))
        return attackTime;
    silenceNonFinite (around, count);

    const auto loudness = [&] (int i)
    {
        float sum = 0.0f;
        for (int c = 0; c < around.getNumChannels(); ++c)
            sum += std::abs (around.getSample (c, i));
        return sum;
    };
    float loudest = 0.0f;
    for (int i = 0; i < count; ++i)
        loudest = std::max (loudest, loudness (i));
    for (int i = 0; i < count; ++i)
        if (loudness (i) >= share * loudest && loudest > 0.0f)
            return (double) (from + i) / reader.sampleRate;
    return attackTime;
}

LoopTempo midiTempo (const juce::File& file)
{
    // The MIDI reader leaves the tempo alone when the file has no tempo event.
    Rhythm rhythm;
    rhythm.sourceBpm = 0.0;
    readMidiRhythm (file, 0.0, rhythm);
    finishHits (rhythm);

    LoopTempo tempo;
    tempo.rule = rhythm.sourceBpm > 0.0 ? TempoRule::metadata : TempoRule::defaultTempo;
    tempo.bpm = rhythm.sourceBpm > 0.0 ? rhythm.sourceBpm : Rhythm().sourceBpm;
    tempo.bars = rhythm.beats / 4.0;
    return tempo;
}

//==============================================================================
// The loop-length rule.

// How well the attacks sit on the grid of sixteenths at `bpm`, counted from
// `origin`, louder strokes weighing more: 1 when every attack lies on it. A
// stroke on a sixteenth triplet counts 0.7: a swung groove still fits its own
// tempo, while a reading that holds a straight groove only on triplets (100
// BPM read as 166.7) falls behind the straight one.
double gridFit (const std::vector<Attack>& attacks, double origin, double bpm)
{
    double fit = 0.0, weight = 0.0;
    for (const auto& attack : attacks)
    {
        const double sixteenths = (attack.time - origin) * bpm / 15.0;
        const double straightOff = sixteenths - std::round (sixteenths);
        double onGrid = std::exp (-32.0 * straightOff * straightOff);
        // A stroke this close to a sixteenth fits better than any triplet could.
        if (onGrid < 0.7)
        {
            const double triplets = 1.5 * sixteenths;
            const double tripletOff = triplets - std::round (triplets);
            onGrid = std::max (onGrid, 0.7 * std::exp (-32.0 * tripletOff * tripletOff));
        }
        fit += attack.strength * onGrid;
        weight += attack.strength;
    }
    return weight > 0.0 ? fit / weight : 0.0;
}

struct Best
{
    double bpm = 0.0;
    double score = -1.0e9;
};

// The highest score over [low, high]: steps of 0.1 %, then of 0.01 % around
// the best step. A grid fit peak is about 1 % wide for a one-bar loop.
template <typename Score>
Best bestIn (double low, double high, const Score& score)
{
    Best best;
    const auto scan = [&] (double from, double to, double ratio)
    {
        for (double bpm = from; bpm <= to; bpm *= ratio)
            if (const double s = score (bpm); s > best.score)
                best = { bpm, s };
    };
    scan (low, high, 1.001);
    scan (std::max (low, best.bpm / 1.001), std::min (high, best.bpm * 1.001), 1.0001);
    return best;
}

// Where the backbeat falls at `bpm`: +1 when the snares and claps (the
// loudest strokes with less low end than the kicks) all sit on the beat, -1
// when all sit on the off-beat eighths, 0 when they are split or there are
// none. Read at half speed, a backbeat lands on the off-beats; kicks say
// little, as they sit on the beat at either speed.
double backbeat (const std::vector<Attack>& attacks, double origin, double bpm)
{
    // A snare or a clap carries clearly less of its level below 180 Hz than
    // the deepest stroke of the loop, though under a ringing kick or a room
    // it may carry half of it or more.
    float deepest = 0.0f;
    for (const auto& attack : attacks)
        deepest = std::max (deepest, attack.low);
    const auto snareLike = [&] (const Attack& a) { return a.low < 0.75f * deepest; };
    float loudest = 0.0f;
    for (const auto& attack : attacks)
        if (snareLike (attack))
            loudest = std::max (loudest, attack.strength);

    double on = 0.0, off = 0.0;
    for (const auto& attack : attacks)
    {
        const double sixteenths = (attack.time - origin) * bpm / 15.0;
        const auto nearest = std::llround (sixteenths);
        if (! snareLike (attack) || attack.strength < 0.5f * loudest || std::abs (sixteenths - (double) nearest) > 0.3)
            continue;
        if (nearest % 4 == 0)
            on += attack.strength;
        else if (nearest % 4 == 2)
            off += attack.strength;
    }
    return on + off > 0.0 ? (on - off) / (on + off) : 0.0;
}

// The share of the strokes (flickers aside) that the slower reading would put
// on thirty-second notes, halfway between its sixteenths.
double onThirtySeconds (const std::vector<Attack>& attacks, double origin, double slower)
{
    int between = 0, counted = 0;
    for (const auto& attack : attacks)
    {
        if (attack.strength < 0.05f)
            continue;
        ++counted;
        const double sixteenths = (attack.time - origin) * slower / 15.0;
        if (std::abs (std::abs (sixteenths - std::round (sixteenths)) - 0.5) < 0.15)
            ++between;
    }
    return counted > 0 ? (double) between / counted : 0.0;
}

// Of a tempo and the one an octave below, both fitting the loop: the faster
// when the slower needs thirty-seconds for more than one stroke in twelve (a
// trap loop's hat rolls in sixteenths, its clap on three reading as a
// half-time backbeat); else the slower when its backbeat is clearly on the
// beat, the faster when its own is and the slower one's is not; else the one
// nearer the middle of the range.
bool slowerReads (const std::vector<Attack>& attacks, double origin, double faster, double slower)
{
    constexpr double clearly = 1.0 / 3.0; // two thirds of the backbeat on one side
    if (onThirtySeconds (attacks, origin, slower) > 1.0 / 12.0)
        return false;
    if (backbeat (attacks, origin, slower) > clearly)
        return true;
    if (backbeat (attacks, origin, faster) > clearly)
        return false;
    return std::abs (std::log2 (slower / 100.0)) < std::abs (std::log2 (faster / 100.0));
}

// The attacks without a deep drum's swells. A deep drum, an 808 above all, may swell
// again as it rings: its envelope rises once more a fraction of a second after
// the stroke with nothing new above the low end. A listener hears that as the
// same stroke, and off the grid it would pull the tempo away, so a deep attack
// much softer than a deep stroke just before it is taken as that stroke's ring.
std::vector<Attack> withoutSwells (const std::vector<Attack>& attacks)
{
    constexpr float deep = 0.8f;
    constexpr double ringing = 0.3;
    std::vector<Attack> strokes;
    for (const auto& attack : attacks)
    {
        const bool swell = attack.low >= deep && std::any_of (strokes.begin(), strokes.end(),
                                                              [&] (const Attack& before) {
                                                                  return before.low >= deep && attack.time - before.time <= ringing &&
                                                                         attack.strength < 0.5f * before.strength;
                                                              });
        if (! swell)
            strokes.push_back (attack);
    }
    return strokes.size() >= 2 ? strokes : attacks;
}

struct Candidate
{
    double bpm = 0.0;
    double fit = 0.0;
    double score = 0.0; // the fit, less what the length is off whole bars
    int bars = 0;
};

// Tempi at which the audio from `origin` spans whole bars and the attacks fit
// the grid nearly as well as at any tempo: at most one per bar count, the
// fastest first.
std::vector<Candidate> wholeBarTempi (const std::vector<Attack>& attacks, double origin, double seconds, double ringsOn)
{
    // A loop may be cut a little short of its bars, or ring on past them for
    // `ringsOn` seconds (in seconds, as a ring does, so that a tempo and its
    // octave are judged alike); it must outlast its last stroke.
    constexpr double cutShort = 0.1;
    const double length = seconds - origin;
    // The last stroke the loop must hold. A flicker thirty times softer than
    // the loudest block, such as a ring's own wobble, is no stroke to hold.
    const auto last = std::find_if (attacks.rbegin(), attacks.rend(), [] (const Attack& a) { return a.strength >= 0.05f; });
    const double lastStroke = (last != attacks.rend() ? last->time : attacks.back().time) - origin;

    const auto fit = [&] (double bpm) { return gridFit (attacks, origin, bpm); };
    const double bestFit = bestIn (slowestLoop, fastestLoop, fit).score;

    std::vector<Candidate> candidates;
    for (const int bars : { 8, 4, 2, 1 })
    {
        const double beats = 4.0 * bars;
        const double low = std::max (slowestLoop, beats * 60.0 / (length + cutShort));
        const double high = std::min (fastestLoop, beats * 60.0 / std::max (length - ringsOn, lastStroke + 0.03));
        if (low > high)
            continue;

        const auto score = [&] (double bpm) { return fit (bpm) - 0.2 * std::abs (length - beats * 60.0 / bpm); };
        double bpm = bestIn (low, high, score).bpm;

        // The attacks, on 5 ms blocks, place the tempo within a few tenths of
        // a BPM. A loop cut exactly at the bar line gives it precisely; else a
        // whole tempo that fits as well is the likelier one.
        for (const double likelier : { beats * 60.0 / length, std::round (bpm) })
            if (likelier >= low && likelier <= high && fit (likelier) >= 0.97 * fit (bpm))
            {
                bpm = likelier;
                break;
            }

        if (const double f = fit (bpm); f >= 0.5 && f >= 0.88 * bestFit)
            candidates.push_back ({ bpm, f, score (bpm), bars });
    }
    return candidates;
}

// Of the candidates (the fastest first), the most likely tempo of the loop.
// The best scoring one and its octaves that fit about as well are a choice
// between the pulse and its double: step down from the fastest of them while
// the reading an octave slower is the better.
const Candidate& likeliest (const std::vector<Candidate>& candidates, const std::vector<Attack>& attacks, double origin)
{
    const auto& best =
        *std::max_element (candidates.begin(), candidates.end(), [] (const auto& a, const auto& b) { return a.score < b.score; });
    std::vector<const Candidate*> octaves;
    for (const auto& c : candidates)
    {
        const double octavesAway = std::log2 (c.bpm / best.bpm);
        if (std::abs (octavesAway - std::round (octavesAway)) < 0.03 && c.fit >= 0.93 * best.fit)
            octaves.push_back (&c);
    }

    const auto* chosen = octaves.front();
    for (size_t i = 1; i < octaves.size() && octaves[i]->bars * 2 == chosen->bars; ++i)
    {
        if (! slowerReads (attacks, origin, chosen->bpm, octaves[i]->bpm))
            break;
        chosen = octaves[i];
    }
    return *chosen;
}

// How long the end of the file may ring on past the loop's bars: half a
// second, as a short ring does, or the whole stretch at the end that stays
// 40 dB under the loudest block. A drum's ring fades into that stretch without
// a new stroke, so the bar line may lie anywhere in it; a loop cut at its bar
// line still sounds at its end.
constexpr double shortestRing = 0.5;

double ringingTail (const Envelopes& envelopes, double peak, int hop, double sampleRate)
{
    const auto loud = std::find_if (envelopes.level.rbegin(), envelopes.level.rend(), [&] (double level) { return level >= 0.01 * peak; });
    const auto quietBlocks = std::distance (envelopes.level.rbegin(), loud);
    return std::max (shortestRing, (double) quietBlocks * hop / sampleRate);
}

// The tempo from the strokes heard in the loop (at least two); when no whole
// bars fit them, the import's plain estimate from its own attacks.
LoopTempo tempoOfRingingLoop (const std::vector<Attack>& heard, const std::vector<Attack>& importAttacks, double seconds, double leadIn,
                              double ringsOn)
{
    jassert (heard.size() >= 2 && importAttacks.size() >= 2);
    LoopTempo tempo;
    tempo.leadIn = leadIn;

    // Counted from the first stroke, past any silence before it; then, for a
    // loop that starts on a rest, from the start of the file.
    std::vector<double> origins { leadIn };
    if (leadIn > 0.01)
        origins.push_back (0.0);

    const auto strokes = withoutSwells (heard);
    for (const double origin : origins)
    {
        const auto candidates = wholeBarTempi (strokes, origin, seconds, ringsOn);
        if (candidates.empty())
            continue;

        const auto& chosen = likeliest (candidates, strokes, origin);
        double runnerUpScore = -1.0;
        for (const auto& c : candidates)
            if (&c != &chosen && c.fit >= 0.93 * chosen.fit && c.score > runnerUpScore)
            {
                tempo.runnerUp = c.bpm;
                runnerUpScore = c.score;
            }

        // Within a twentieth of a BPM, a producer's loop is at a whole tempo.
        tempo.bpm = std::abs (chosen.bpm - std::round (chosen.bpm)) < 0.05 ? std::round (chosen.bpm) : chosen.bpm;
        tempo.rule = TempoRule::loopLength;
        tempo.bars = chosen.bars;
        tempo.leadIn = origin;
        return tempo;
    }

    tempo.bpm = estimateTempo (importAttacks);
    tempo.rule = TempoRule::estimate;
    tempo.bars = (seconds - tempo.leadIn) * tempo.bpm / 240.0;
    return tempo;
}

LoopTempo audioTempo (const juce::File& file)
{
    // The import's own attacks give where the loop starts, the plain
    // estimate, and whether the import would place any stroke. The tempo
    // itself is read from the strokes heard band by band, which also hold the
    // hats under a ringing 808 and the ghosts.
    auto heard = hearAudio (file);
    return tempoOfHeardAudio (heard.audio, heard.audio.frames, heard.hop, heard.envelopes, heard.reading, heard.strokes);
}

} // namespace

LoopTempo tempoOfHeardAudio (DrumAudio& audio, juce::int64 heardFrames, int hop, const Envelopes& envelopes, const AttackReading& reading,
                             const std::vector<Attack>& strokes)
{
    auto* reader = audio.reader.get();
    const auto frames = (int) heardFrames;
    const double seconds = frames / reader->sampleRate;
    const auto& [peak, attacks] = reading;

    const double leadIn = firstSound (*reader, frames, attacks.front().time, hop);
    LoopTempo tempo;
    // A loop's beat count in the metadata spans the whole file.
    const double fileSeconds = (double) audio.frames / reader->sampleRate;
    if (const double stated = metadataTempo (reader->metadataValues, fileSeconds - leadIn); stated > 0.0)
        tempo = { stated, TempoRule::metadata, 0.0, (seconds - leadIn) * stated / 240.0, leadIn };
    else
        tempo = tempoOfRingingLoop (strokes.size() >= 2 ? strokes : attacks, attacks, seconds, leadIn,
                                    ringingTail (envelopes, peak, hop, reader->sampleRate));

    // The import at this tempo would find no stroke inside its loop.
    if (attacks.front().time * tempo.bpm / 60.0 >= loopBeats (seconds, tempo.bpm))
        refuseImport (importMessage::noHits);
    return tempo;
}

TempoListener::TempoListener (double rate, int numChannels, juce::int64 fileFrames) :
    sampleRate (rate), hop (envelopeHop (rate)), frames (std::min (fileFrames, (juce::int64) std::floor (rate * longestLoop))),
    envelopes (rate, hop, numChannels, frames), strokes (rate, frames)
{
}

void TempoListener::listen (const juce::AudioBuffer<float>& piece, int count)
{
    const auto wanted = (int) std::clamp<juce::int64> (frames - heard, 0, count);
    if (wanted == 0)
        return;
    envelopes.listen (piece, wanted);
    strokes.listen (piece, wanted);
    heard += wanted;
}

LoopTempo TempoListener::tempo (DrumAudio& audio)
{
    if (frames < 512 || heard < frames)
        refuseImport (importMessage::badAudio);
    const auto heardEnvelopes = envelopes.envelopes();
    const auto reading = readAttacks (heardEnvelopes, hop, sampleRate);
    return tempoOfHeardAudio (audio, frames, hop, heardEnvelopes, reading, strokes.strokes());
}

double metadataTempo (const juce::StringPairArray& metadata, double loopSeconds)
{
    if (metadata[juce::WavAudioFormat::acidOneShot] == "1" || metadata[juce::AiffAudioFormat::appleOneShot] == "1")
        return 0.0;

    const auto usable = [] (double bpm) { return isPlayableBpm (bpm); };
    if (const double tempo = metadata[juce::WavAudioFormat::acidTempo].getDoubleValue(); usable (tempo))
        return foldIntoRange (tempo);

    for (const auto* key : { juce::WavAudioFormat::acidBeats, juce::AiffAudioFormat::appleBeats })
        if (const int beats = metadata[key].getIntValue(); beats > 0 && loopSeconds > 0.0)
            if (const double tempo = beats * 60.0 / loopSeconds; usable (tempo))
                return foldIntoRange (tempo);
    return 0.0;
}

double loopStart (juce::AudioFormatReader& reader, int frames, const std::vector<Attack>& attacks, int hop, double bpm)
{
    // The loop is cut at the last silent sample before its first stroke, so
    // that the stroke plays whole.
    constexpr float leavesSilence = 0.002f; // 54 dB under the stroke
    const double leadIn = firstSound (reader, frames, attacks.front().time, hop, leavesSilence) - 1.0 / reader.sampleRate;
    if (leadIn < shortestLeadIn)
        return 0.0;

    // A loop whose first stroke falls after a rest (a hat on the "and") and a
    // loop exported with silence before its downbeat sound alike at their
    // start; the first is cut at its bar lines, the second runs on its own
    // bars from its first stroke. The attacks' 5 ms blocks lift the fit from
    // the stroke a little, hence the allowance.
    constexpr double fitAllowance = 0.05;
    const double seconds = frames / reader.sampleRate;
    const auto offWholeBars = [&] (double origin)
    {
        const double beats = (seconds - origin) * bpm / 60.0;
        return std::abs (beats - 4.0 * std::round (beats / 4.0));
    };
    const bool startsOnRest =
        gridFit (attacks, 0.0, bpm) >= gridFit (attacks, leadIn, bpm) - fitAllowance && offWholeBars (0.0) < offWholeBars (leadIn);
    return startsOnRest ? 0.0 : leadIn;
}

} // namespace detail

LoopTempo detectTempo (const juce::File& file)
{
    detail::refuseUnusableFile (file);
    return file.hasFileExtension ("mid;midi") ? detail::midiTempo (file) : detail::audioTempo (file);
}

} // namespace tq
