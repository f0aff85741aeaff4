// What the harmony analysis hears in audio: a chroma of the sample's steady
// partials, its tuning set aside and its drums left out.
//
// The file is read once, in pieces, and never held whole: each piece is mixed
// to mono and brought down to about 11 kHz (the partials that name the notes
// lie below 2 kHz) as it arrives, and cut into frames of 4096 points. A median
// across time keeps what lasts (notes), a median across frequency what is
// broad (drum hits); each bin keeps its harmonic share. Only the peaks of what
// remains, the partials, are kept. Their mean distance from the
// equal-tempered grid is the sample's tuning (a circular mean, so a sample a
// quarter tone sharp does not split between two notes); each peak then adds
// to its nearest pitch class, less the further it lies between two. For the
// key, a peak counts only by what rises above the heights expected of the
// 3rd, 5th, 6th and 7th harmonics of the lower peaks of the same frame: a
// note's own 3rd harmonic (a fifth above) would otherwise pull the key a
// fifth away.

#include "ColumnMedians.h"
#include "DrumAudioFile.h"
#include "HarmonyFinder.h"
#include "ImportRefusals.h"
#include "MagnitudeFrames.h"
#include "SoundReducer.h"
#include "TempoListeners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tq::detail
{
namespace
{

constexpr double analysisRate = 11025.0;     // Hz: the rate the sound is brought down to, about
constexpr int frameSize = spectrumFrameSize; // 2.7 Hz a bin at 11025 Hz
constexpr int hop = frameSize / 4;
constexpr double highestPartial = 2002.0; // Hz
constexpr int timeMedian = 9;             // frames: what lasts this long is a note
constexpr int frequencyMedian = 17;       // bins: what spreads this wide is a hit
constexpr double tuningFloor = 0.01;      // of the frame's loudest bin: peaks that set the tuning
constexpr double chromaFloor = 0.003;     // of the frame's loudest bin: peaks that are heard
constexpr double tuningLow = 80.0, trebleLow = 55.0, bassLow = 40.0, bassHigh = 200.0; // Hz
constexpr double loudnessGain = 100.0;                                                 // how much the log compression lifts quiet partials
constexpr double longestSample = 600.0;                                                // seconds: a whole song

// A partial heard in one frame: its pitch (MIDI note numbers, before the
// tuning is set aside), its height and the bin it peaked in.
struct Partial
{
    float pitch = 0.0f;
    float magnitude = 0.0f;
    int bin = 0;
};

// Magnitude frames are held with this many copies of their first and last
// bin on either side, and room past the end for a whole column of lanes.
constexpr int edge = frequencyMedian / 2;
size_t heldFrameSize (int bins)
{
    return (size_t) (edge + (bins + (int) lanes - 1) / (int) lanes * (int) lanes + edge);
}

// Repeats a held frame's first and last bin over its edges.
void repeatEdges (std::vector<float>& held, int bins)
{
    std::fill (held.begin(), held.begin() + edge, held[(size_t) edge]);
    std::fill (held.begin() + edge + bins, held.end(), held[(size_t) (edge + bins - 1)]);
}

// Each bin's harmonic share in the middle one of nine held frames (bin 0 of
// each at the pointer): its median over those frames against its median over
// the 17 bins around it in its own frame.
void harmonicPart (const std::array<const float*, timeMedian>& around, int bins, std::vector<float>& out)
{
    const float* frame = around[timeMedian / 2];
    out.resize ((size_t) bins);
    std::array<std::array<float, lanes>, timeMedian> lasting;
    std::array<std::array<float, lanes>, frequencyMedian> broad;
    constexpr int width = (int) lanes;
    for (int first = 0; first < bins; first += width)
    {
        const int count = std::min (width, bins - first);
        for (int d = 0; d < timeMedian; ++d)
            std::copy_n (around[(size_t) d] + first, width, lasting[(size_t) d].begin());
        for (int d = 0; d < frequencyMedian; ++d)
            std::copy_n (frame + first + d - frequencyMedian / 2, width, broad[(size_t) d].begin());
        mediansOfColumns<timeMedian> (lasting);
        mediansOfColumns<frequencyMedian> (broad);
        for (int i = 0; i < count; ++i)
        {
            const float h = lasting[timeMedian / 2][(size_t) i], p = broad[frequencyMedian / 2][(size_t) i];
            const float h2 = h * h;
            out[(size_t) (first + i)] = frame[first + i] * h2 / (h2 + p * p + 1.0e-12f);
        }
    }
}

double pitchOf (double frequency)
{
    return 69.0 + 12.0 * std::log2 (frequency / 440.0);
}

int binOf (double frequency, double rate)
{
    return (int) std::ceil (frequency * frameSize / rate);
}

// Everything heard of one file, frame by frame: the partials, and what the
// tuning is measured from.
struct Partials
{
    std::vector<Partial> partials;
    std::vector<std::uint32_t> frameStart; // frame i's partials: frameStart[i] ... frameStart[i + 1]
    double tuningX = 0.0, tuningY = 0.0;   // the tuning's circular sum
    double loudest = 0.0;                  // the loudest harmonic bin of the whole sample
    double rate = 0.0;                     // of the reduced sound
};

// The peaks of a harmonic frame between bins lowBin and highBin, above the
// chroma floor times its loudest bin, at their interpolated frequency and height.
void keepPeaks (const std::vector<float>& s, int lowBin, int highBin, int tuningBin, Partials& heard)
{
    const float loudest = *std::max_element (s.begin(), s.end());
    heard.loudest = std::max (heard.loudest, (double) loudest);
    const int last = std::min (highBin, (int) s.size() - 2);
    for (int k = std::max (lowBin, 1); k <= last; ++k)
    {
        const float m = s[(size_t) k];
        if (! (m > s[(size_t) k - 1] && m >= s[(size_t) k + 1] && m > chromaFloor * loudest))
            continue;
        const double a = std::log (s[(size_t) k - 1] + 1.0e-12), b = std::log (m + 1.0e-12), g = std::log (s[(size_t) k + 1] + 1.0e-12);
        const double denominator = a - 2.0 * b + g;
        const double d = std::abs (denominator) > 1.0e-12 ? std::clamp (0.5 * (a - g) / denominator, -0.5, 0.5) : 0.0;
        const double pitch = pitchOf ((k + d) * heard.rate / frameSize);
        const double magnitude = std::exp (b - 0.25 * (a - g) * d);
        heard.partials.push_back ({ (float) pitch, (float) magnitude, k });
        if (k >= tuningBin && m > tuningFloor * loudest)
        {
            const double angle = 2.0 * juce::MathConstants<double>::pi * pitch;
            heard.tuningX += magnitude * std::cos (angle);
            heard.tuningY += magnitude * std::sin (angle);
        }
    }
}

// Reads the file in pieces and keeps the partials of every frame; a tempo
// listener hears the same pieces.
Partials hearPartials (DrumAudio& audio, TempoListener* tempo)
{
    const double sampleRate = audio.reader->sampleRate;
    const int step = std::max (1, (int) std::floor (sampleRate / analysisRate));
    Partials heard;
    heard.rate = sampleRate / step;
    const int highestBin = std::min (frameSize / 2 - 1, binOf (highestPartial, heard.rate));
    const int bins = highestBin + 1;
    const int lowBin = binOf (bassLow, heard.rate), tuningBin = binOf (tuningLow, heard.rate);

    Reducer reducer (step, audio.frames);
    const auto numFrames = 1 + reducer.numOutputs() / hop;
    heard.frameStart.reserve ((size_t) numFrames + 1);
    MagnitudeFrames magnitudeFrames (highestBin);

    // The reduced sound from sample firstReduced on; the frames reach half a
    // frame before the first sample and past the last, where it is silent.
    std::vector<float> reducedSound ((size_t) frameSize / 2, 0.0f);
    juce::int64 firstReduced = -frameSize / 2;
    // The last nine magnitude frames, frame j in slot j % 9.
    std::vector<std::vector<float>> recent ((size_t) timeMedian, std::vector<float> (heldFrameSize (bins)));
    std::vector<float> harmonic;
    juce::int64 nextFrame = 0, nextHarmonic = 0;

    const auto harmonicFrames = [&] (juce::int64 upTo)
    {
        // Frame i needs frames i - 4 ... i + 4, the first and last repeated past the ends.
        for (; nextHarmonic < upTo; ++nextHarmonic)
        {
            std::array<const float*, timeMedian> around {};
            for (int d = 0; d < timeMedian; ++d)
            {
                const auto j = std::clamp<juce::int64> (nextHarmonic + d - timeMedian / 2, 0, numFrames - 1);
                around[(size_t) d] = recent[(size_t) (j % timeMedian)].data() + edge;
            }
            harmonicPart (around, bins, harmonic);
            heard.frameStart.push_back ((std::uint32_t) heard.partials.size());
            keepPeaks (harmonic, lowBin, highestBin - 1, tuningBin, heard);
        }
    };
    const auto spectra = [&] (bool ended)
    {
        for (; nextFrame < numFrames; ++nextFrame)
        {
            const juce::int64 from = nextFrame * hop - frameSize / 2;
            if (! ended && from + frameSize > firstReduced + (juce::int64) reducedSound.size())
                break;
            auto& held = recent[(size_t) (nextFrame % timeMedian)];
            magnitudeFrames.frame (reducedSound.data() + (from - firstReduced), held.data() + edge);
            repeatEdges (held, bins);
            harmonicFrames (nextFrame - timeMedian / 2 + 1);
        }
        const juce::int64 keepFrom = nextFrame * hop - frameSize / 2;
        if (const auto done = keepFrom - firstReduced; done > 65536)
        {
            reducedSound.erase (reducedSound.begin(), reducedSound.begin() + (long) done);
            firstReduced = keepFrom;
        }
    };

    const int channels = std::max (1, std::min<int> ((int) audio.reader->numChannels, 2));
    // Whole envelope blocks of the tempo detector's in a piece, as its own reading takes them.
    const int tempoBlock = envelopeHop (sampleRate);
    const int block = tempoBlock * std::max (1, 65536 / tempoBlock);
    juce::AudioBuffer<float> piece (channels, block);
    std::vector<float> mono ((size_t) block);
    for (juce::int64 start = 0; start < audio.frames; start += block)
    {
        const int count = (int) std::min<juce::int64> (block, audio.frames - start);
        if (! readDrumAudio (audio, piece.getArrayOfWritePointers(), channels, start, count))
            refuseImport (unusableSample);
        silenceNonFinite (piece, count);
        if (tempo != nullptr)
            tempo->listen (piece, count);
        const float* left = piece.getReadPointer (0);
        const float* right = piece.getReadPointer (channels - 1);
        for (int i = 0; i < count; ++i)
            mono[(size_t) i] = channels == 2 ? (left[i] + right[i]) / 2.0f : left[i];
        reducer.take (mono.data(), count, reducedSound);
        spectra (false);
    }
    reducer.finish (reducedSound);
    reducedSound.resize (reducedSound.size() + (size_t) frameSize + (size_t) hop, 0.0f);
    spectra (true);
    harmonicFrames (numFrames);
    heard.frameStart.push_back ((std::uint32_t) heard.partials.size());
    return heard;
}

// Opens an audio sample, refusing what is not audio, is empty or lasts
// longer than a whole song.
DrumAudio openSample (const juce::File& file)
{
    auto opened = openDrumAudio (file);
    const auto* reader = opened.reader.get();
    if (reader == nullptr || opened.frames < 1 || reader->sampleRate * longestSample < (double) opened.frames)
        refuseImport (unusableSample);
    return opened;
}

} // namespace

HeardHarmony hearAudio (const juce::File& file, double bpm, const HearingSettings& settings)
{
    refuseUnusableSample (file);
    auto audio = openSample (file);
    const double seconds = (double) audio.frames / audio.reader->sampleRate;
    // The drums' tempo detector finds the beat of a melodic loop too, and of
    // a whole song from its first two minutes; it hears the pieces as they
    // are read. A pad without clear attacks has none, and then no bars are counted.
    std::optional<TempoListener> tempoListener;
    if (bpm <= 0.0)
        tempoListener.emplace (audio.reader->sampleRate, std::min<int> ((int) audio.reader->numChannels, 2), audio.frames);
    const auto heardPartials = hearPartials (audio, tempoListener ? &*tempoListener : nullptr);

    HeardHarmony heard;
    heard.fromAudio = true;
    if (tempoListener)
    {
        try
        {
            const auto tempo = tempoListener->tempo (audio);
            bpm = tempo.bpm;
            heard.firstBar = tempo.leadIn;
        }
        catch (const std::exception&)
        {
            bpm = 0.0;
        }
    }
    heard.bpm = bpm;

    const double loudest = heardPartials.loudest;
    if (! (loudest > 0.0))
        return heard; // silence: nothing is heard
    const double tuning = heardPartials.tuningX * heardPartials.tuningX + heardPartials.tuningY * heardPartials.tuningY > 0.0
                              ? std::atan2 (heardPartials.tuningY, heardPartials.tuningX) / (2.0 * juce::MathConstants<double>::pi)
                              : 0.0;

    const double barSeconds = bpm > 0.0 ? 240.0 / bpm : 0.0;
    if (barSeconds > 0.0 && seconds > heard.firstBar)
    {
        const double wholeBars = std::round ((seconds - heard.firstBar) / barSeconds);
        const int bars = (int) std::clamp (wholeBars, 1.0, (double) maxHarmonyBars);
        heard.bars.assign ((size_t) bars, Chroma {});
        heard.barBass.assign ((size_t) bars, Chroma {});
    }

    const double rate = heardPartials.rate;
    const int trebleBin = binOf (trebleLow, rate), bassBin = binOf (bassHigh, rate);
    // Where the n-th harmonic of a partial lies above it, in steps of
    // 1/stepsPerSemitone semitone, and how high it is expected against it.
    // Each partial, from the lowest up, reads what the lower ones' harmonics
    // expect at its place and leaves its own harmonics' expected heights
    // above it.
    constexpr int stepsPerSemitone = 20;
    constexpr double lowestPitch = 20.0, highestPitch = 140.0; // MIDI note numbers: below 40 Hz to above 2 kHz's 8th harmonic
    struct Overtone
    {
        int above;
        float level;
    };
    std::vector<Overtone> overtones;
    for (int n = 2; n <= settings.maxOvertone && settings.overtoneLevel > 0.0; ++n)
        if (settings.octaveOvertones || (n & (n - 1)) != 0)
            overtones.push_back ({ (int) std::lround (12.0 * std::log2 ((double) n) * stepsPerSemitone),
                                   (float) (settings.overtoneLevel * std::pow ((double) n, -settings.overtoneFalloff)) });
    const int reach = (int) std::lround (settings.overtoneTolerance * stepsPerSemitone);
    std::vector<float> expected ((size_t) ((highestPitch - lowestPitch) * stepsPerSemitone) + 1, 0.0f);
    const auto stepOf = [&] (double pitch)
    { return (int) std::clamp (std::lround ((pitch - lowestPitch) * stepsPerSemitone), 0L, (long) expected.size() - 1); };

    std::vector<float> own; // each partial's height less what the lower partials' overtones explain
    const auto numFrames = heardPartials.frameStart.size() - 1;
    for (size_t i = 0; i < numFrames; ++i)
    {
        const double time = (double) i * hop / rate;
        const int bar = barSeconds > 0.0 ? barAt (time, heard.firstBar, barSeconds) : -1;
        const bool inBar = bar >= 0 && bar < (int) heard.bars.size();
        const auto first = heardPartials.frameStart[i], end = heardPartials.frameStart[i + 1];
        own.resize (end - first);
        if (overtones.empty())
            for (auto p = first; p < end; ++p)
                own[p - first] = heardPartials.partials[p].magnitude;
        else
        {
            std::fill (expected.begin(), expected.end(), 0.0f);
            for (auto p = first; p < end; ++p)
            {
                const int at = stepOf (heardPartials.partials[p].pitch);
                float explained = 0.0f;
                for (int k = std::max (0, at - reach); k <= std::min ((int) expected.size() - 1, at + reach); ++k)
                    explained += expected[(size_t) k];
                const float mine = std::max (0.0f, heardPartials.partials[p].magnitude - explained);
                own[p - first] = mine;
                for (const auto& overtone : overtones)
                    if (at + overtone.above < (int) expected.size())
                        expected[(size_t) (at + overtone.above)] += overtone.level * mine;
            }
        }
        for (auto p = first; p < end; ++p)
        {
            const auto& partial = heardPartials.partials[p];
            const double q = partial.pitch - tuning;
            const double nearest = std::round (q);
            const double closeness = std::cos (juce::MathConstants<double>::pi * (q - nearest));
            const double value = closeness * closeness * std::log1p (loudnessGain * partial.magnitude / loudest);
            const auto pitchClass = (size_t) ((((long) nearest) % 12 + 12) % 12);
            if (partial.bin >= trebleBin)
            {
                heard.whole[pitchClass] += closeness * closeness * std::log1p (loudnessGain * own[p - first] / loudest);
                if (inBar)
                    heard.bars[(size_t) bar][pitchClass] += value;
            }
            if (partial.bin <= bassBin)
            {
                heard.bass[pitchClass] += value;
                if (inBar)
                    heard.barBass[(size_t) bar][pitchClass] += value;
            }
        }
    }
    return heard;
}

} // namespace tq::detail
