// What the harmony analysis hears in audio: a chroma of the sample's steady
// partials, its tuning set aside and its drums left out.
//
// The sound is brought down to about 11 kHz (the partials that name the
// notes lie below 2 kHz) and cut into frames of 4096 points. A median across
// time keeps what lasts (notes), a median across frequency what is broad
// (drum hits); each bin keeps its harmonic share. The peaks of what remains
// are the partials. Their mean distance from the equal-tempered grid is the
// sample's tuning (a circular mean, so a sample a quarter tone sharp does not
// split between two notes); each peak then adds to its nearest pitch class,
// less the further it lies between two.

#include "DrumAudioFile.h"
#include "HarmonyFinder.h"
#include "RhythmImport.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace tq::detail
{
namespace
{

constexpr double analysisRate = 11025.0; // Hz: the rate the sound is brought down to, about
constexpr double passBand = 0.87;        // of the reduced rate's Nyquist frequency: the low-pass edge
constexpr int tapsPerStep = 24;          // low-pass taps for each step of the reduction
constexpr int fftOrder = 12;             // 4096 points: 2.7 Hz a bin at 11025 Hz
constexpr int frameSize = 1 << fftOrder;
constexpr int hop = frameSize / 4;
constexpr double highestPartial = 2002.0; // Hz
constexpr int timeMedian = 9;             // frames: what lasts this long is a note
constexpr int frequencyMedian = 17;       // bins: what spreads this wide is a hit
constexpr double tuningFloor = 0.01;      // of the frame's loudest bin: peaks that set the tuning
constexpr double chromaFloor = 0.003;     // of the frame's loudest bin: peaks that are heard
constexpr double tuningLow = 80.0, trebleLow = 55.0, bassLow = 40.0, bassHigh = 200.0; // Hz
constexpr double loudnessGain = 100.0;                                                 // how much the log compression lifts quiet partials

std::vector<float> monoSamples (DrumAudio& audio)
{
    const int channels = std::max (1, std::min<int> ((int) audio.reader->numChannels, 2));
    constexpr int block = 65536;
    juce::AudioBuffer<float> piece (channels, block);
    std::vector<float> mono;
    mono.reserve ((size_t) audio.frames);
    for (juce::int64 start = 0; start < audio.frames; start += block)
    {
        const int count = (int) std::min<juce::int64> (block, audio.frames - start);
        if (! readDrumAudio (audio, piece.getArrayOfWritePointers(), channels, start, count))
            refuseImport (importMessage::badAudio);
        silenceNonFinite (piece, count);
        for (int i = 0; i < count; ++i)
        {
            float total = 0.0f;
            for (int c = 0; c < channels; ++c)
                total += piece.getSample (c, i);
            mono.push_back (total / (float) channels);
        }
    }
    return mono;
}

// Low-pass (a windowed sinc) and keep every `step`-th sample.
std::vector<float> reduced (const std::vector<float>& x, int step)
{
    if (step <= 1)
        return x;
    const int taps = tapsPerStep * step;
    const double cutoff = passBand / step; // of the input's Nyquist frequency
    std::vector<float> h ((size_t) taps);
    double total = 0.0;
    for (int k = 0; k < taps; ++k)
    {
        const double m = k - (taps - 1) / 2.0;
        const double sinc = std::abs (m) < 1.0e-9
                                ? 1.0
                                : std::sin (juce::MathConstants<double>::pi * cutoff * m) / (juce::MathConstants<double>::pi * cutoff * m);
        const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (k + 1) / (taps + 1));
        h[(size_t) k] = (float) (sinc * window);
        total += sinc * window;
    }
    for (auto& tap : h)
        tap = (float) (tap / total);

    const auto length = (int) x.size();
    std::vector<float> y ((size_t) (length / step + 1));
    for (size_t j = 0; j < y.size(); ++j)
    {
        const int centre = (int) j * step + taps / 2;
        float acc = 0.0f;
        const int kFirst = std::max (0, centre - length + 1), kLast = std::min (taps - 1, centre);
        for (int k = kFirst; k <= kLast; ++k)
            acc += h[(size_t) k] * x[(size_t) (centre - k)];
        y[j] = acc;
    }
    return y;
}

// The median of nine values by a fixed network of compare-and-swaps.
float medianOfNine (std::array<float, 9> v)
{
    const auto order = [&v] (int a, int b)
    {
        if (v[(size_t) b] < v[(size_t) a])
            std::swap (v[(size_t) a], v[(size_t) b]);
    };
    order (1, 2), order (4, 5), order (7, 8), order (0, 1), order (3, 4), order (6, 7), order (1, 2), order (4, 5), order (7, 8);
    order (0, 3), order (5, 8), order (4, 7), order (3, 6), order (1, 4), order (2, 5), order (4, 7), order (4, 2), order (6, 4);
    order (4, 2);
    return v[4];
}

template <size_t n>
float medianOf (std::array<float, n> values)
{
    const auto middle = values.begin() + n / 2;
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

// The magnitude spectrogram, frame by frame, bins 0...highestBin. A real
// frame of N points is taken as N/2 complex points (even samples real, odd
// ones imaginary), transformed at half the size, and the bins wanted are
// untangled from that: half the work of a complex transform of N points.
std::vector<std::vector<float>> spectrogram (const std::vector<float>& y, int highestBin)
{
    constexpr int half = frameSize / 2;
    juce::dsp::FFT fft (fftOrder - 1);
    std::vector<float> window ((size_t) frameSize);
    for (int n = 0; n < frameSize; ++n)
        window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / frameSize));
    std::vector<std::complex<float>> twiddle ((size_t) highestBin + 1);
    for (int k = 0; k <= highestBin; ++k)
        twiddle[(size_t) k] = std::polar (1.0f, (float) (-2.0 * juce::MathConstants<double>::pi * k / frameSize));

    // Frame i is centred on sample i * hop.
    const int numFrames = 1 + (int) y.size() / hop;
    std::vector<std::vector<float>> frames ((size_t) numFrames, std::vector<float> ((size_t) highestBin + 1));
    std::vector<std::complex<float>> packed ((size_t) half), spectrum ((size_t) half);
    for (int i = 0; i < numFrames; ++i)
    {
        for (int m = 0; m < half; ++m)
        {
            float pair[2] {};
            for (int j = 0; j < 2; ++j)
                if (const int n = 2 * m + j, at = i * hop + n - frameSize / 2; at >= 0 && at < (int) y.size())
                    pair[j] = y[(size_t) at] * window[(size_t) n];
            packed[(size_t) m] = { pair[0], pair[1] };
        }
        fft.perform (packed.data(), spectrum.data(), false);
        auto& magnitudes = frames[(size_t) i];
        for (int k = 0; k <= highestBin; ++k)
        {
            const auto z = spectrum[(size_t) k], mirror = std::conj (spectrum[(size_t) ((half - k) % half)]);
            const auto even = 0.5f * (z + mirror), odd = std::complex<float> (0.0f, -0.5f) * (z - mirror);
            magnitudes[(size_t) k] = std::abs (even + twiddle[(size_t) k] * odd);
        }
    }
    return frames;
}

// Each bin's harmonic share: its median over neighbouring frames against its
// median over neighbouring bins.
void keepHarmonicPart (std::vector<std::vector<float>>& frames)
{
    const int numFrames = (int) frames.size();
    if (numFrames == 0)
        return;
    const int bins = (int) frames[0].size();
    static_assert (timeMedian == 9, "the time median is a network for nine values");
    std::vector<std::vector<float>> harmonic (frames.size(), std::vector<float> ((size_t) bins));
    std::array<const float*, timeMedian> around {};
    std::array<float, timeMedian> lastingValues {};
    std::array<float, frequencyMedian> broadValues {};
    for (int i = 0; i < numFrames; ++i)
    {
        for (int d = 0; d < timeMedian; ++d)
            around[(size_t) d] = frames[(size_t) std::clamp (i + d - timeMedian / 2, 0, numFrames - 1)].data();
        const auto& frame = frames[(size_t) i];
        for (int k = 0; k < bins; ++k)
        {
            for (int d = 0; d < timeMedian; ++d)
                lastingValues[(size_t) d] = around[(size_t) d][k];
            const float lasting = medianOfNine (lastingValues);
            for (int d = 0; d < frequencyMedian; ++d)
                broadValues[(size_t) d] = frame[(size_t) std::clamp (k + d - frequencyMedian / 2, 0, bins - 1)];
            const float broad = medianOf (broadValues);
            const float h2 = lasting * lasting;
            harmonic[(size_t) i][(size_t) k] = frame[(size_t) k] * h2 / (h2 + broad * broad + 1.0e-12f);
        }
    }
    frames = std::move (harmonic);
}

struct Peak
{
    double frequency = 0.0;
    double magnitude = 0.0;
};

// The peaks of one frame between two bins, above `floor` times its loudest
// bin, at their interpolated frequency and height.
void peaksOf (const std::vector<float>& s, int lowBin, int highBin, double floor, double rate, std::vector<Peak>& peaks)
{
    peaks.clear();
    const float loudest = *std::max_element (s.begin(), s.end());
    const int last = std::min (highBin, (int) s.size() - 2);
    for (int k = std::max (lowBin, 1); k <= last; ++k)
    {
        const float m = s[(size_t) k];
        if (! (m > s[(size_t) k - 1] && m >= s[(size_t) k + 1] && m > floor * loudest))
            continue;
        const double a = std::log (s[(size_t) k - 1] + 1.0e-12), b = std::log (m + 1.0e-12), g = std::log (s[(size_t) k + 1] + 1.0e-12);
        const double denominator = a - 2.0 * b + g;
        const double d = std::abs (denominator) > 1.0e-12 ? std::clamp (0.5 * (a - g) / denominator, -0.5, 0.5) : 0.0;
        peaks.push_back ({ (k + d) * rate / frameSize, std::exp (b - 0.25 * (a - g) * d) });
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

} // namespace

HeardHarmony hearAudio (const juce::File& file, double bpm)
{
    refuseUnusableFile (file);
    auto audio = openUsableAudio (file);
    const double sampleRate = audio.reader->sampleRate;
    const auto mono = monoSamples (audio);
    const double seconds = (double) mono.size() / sampleRate;

    HeardHarmony heard;
    heard.fromAudio = true;
    if (bpm <= 0.0)
    {
        // The drums' tempo detector finds the beat of a melodic loop too; a
        // pad without clear attacks has none, and then no bars are counted.
        try
        {
            const auto tempo = detectTempo (file);
            bpm = tempo.bpm;
            heard.firstBar = tempo.leadIn;
        }
        catch (const std::exception&)
        {
            bpm = 0.0;
        }
    }
    heard.bpm = bpm;

    const int step = std::max (1, (int) std::floor (sampleRate / analysisRate));
    const double rate = sampleRate / step;
    auto frames = spectrogram (reduced (mono, step), std::min (frameSize / 2 - 1, binOf (highestPartial, rate)));
    keepHarmonicPart (frames);
    const int highestBin = (int) frames.front().size() - 1;

    // The tuning, from the clear peaks of every frame.
    std::vector<Peak> peaks;
    double x = 0.0, y = 0.0;
    for (const auto& s : frames)
    {
        peaksOf (s, binOf (tuningLow, rate), highestBin - 1, tuningFloor, rate, peaks);
        for (const auto& p : peaks)
        {
            const double angle = 2.0 * juce::MathConstants<double>::pi * pitchOf (p.frequency);
            x += p.magnitude * std::cos (angle);
            y += p.magnitude * std::sin (angle);
        }
    }
    const double tuning = x * x + y * y > 0.0 ? std::atan2 (y, x) / (2.0 * juce::MathConstants<double>::pi) : 0.0;

    double loudest = 0.0;
    for (const auto& s : frames)
        loudest = std::max (loudest, (double) *std::max_element (s.begin(), s.end()));
    if (! (loudest > 0.0))
        return heard; // silence: nothing is heard

    const double barSeconds = bpm > 0.0 ? 240.0 / bpm : 0.0;
    if (barSeconds > 0.0 && seconds > heard.firstBar)
    {
        const double wholeBars = std::round ((seconds - heard.firstBar) / barSeconds);
        const int bars = (int) std::clamp (wholeBars, 1.0, (double) maxHarmonyBars);
        heard.bars.assign ((size_t) bars, Chroma {});
        heard.barBass.assign ((size_t) bars, Chroma {});
    }

    const auto addPeaks = [&] (Chroma& into, Chroma* bar)
    {
        for (const auto& p : peaks)
        {
            const double q = pitchOf (p.frequency) - tuning;
            const double nearest = std::round (q);
            const double closeness = std::cos (juce::MathConstants<double>::pi * (q - nearest));
            const double value = closeness * closeness * std::log1p (loudnessGain * p.magnitude / loudest);
            const auto pitchClass = (size_t) ((((long) nearest) % 12 + 12) % 12);
            into[pitchClass] += value;
            if (bar != nullptr)
                (*bar)[pitchClass] += value;
        }
    };
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const double time = (double) i * hop / rate;
        const int bar = barSeconds > 0.0 ? barAt (time, heard.firstBar, barSeconds) : -1;
        const bool inBar = bar >= 0 && bar < (int) heard.bars.size();
        peaksOf (frames[i], binOf (trebleLow, rate), highestBin - 1, chromaFloor, rate, peaks);
        addPeaks (heard.whole, inBar ? &heard.bars[(size_t) bar] : nullptr);
        peaksOf (frames[i], binOf (bassLow, rate), std::min (highestBin - 1, binOf (bassHigh, rate)), chromaFloor, rate, peaks);
        addPeaks (heard.bass, inBar ? &heard.barBass[(size_t) bar] : nullptr);
    }
    return heard;
}

} // namespace tq::detail
