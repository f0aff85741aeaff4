// How long a drum import takes end to end, and how much memory it needs: a
// two-minute, 48 kHz, 24-bit stereo WAV of dense drums, read, enveloped, its
// attacks found, its tempo estimated (no tempo stated) and its hits tiled.
// The counters report the process' peak resident memory while importing (its
// whole footprint, not only the import's share) against the size of the
// decoded audio (two minutes of stereo floats).

#include "Engine.h"
#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr double seconds = 120.0;
constexpr double bpm = 172.0;

// Noise that depends only on the stroke and the sample, so that a stroke reads
// the same whichever block of the file it is written in.
float noise (std::uint64_t stroke, std::uint64_t sample)
{
    std::uint64_t z = stroke * 0x9e3779b97f4a7c15ull + sample + 0x632be59bd9b4e019ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (float) ((double) (z >> 11) / (double) (1ull << 53) * 2.0 - 1.0);
}

struct Stroke
{
    std::int64_t start;
    int kind; // 0 kick, 1 snare, 2 hat, 3 ghost snare
    float gain;
    float pan;
};

// Sixteenth hats throughout, kicks and snares of a busy break, ghost notes.
std::vector<Stroke> denseBreak()
{
    std::vector<Stroke> strokes;
    const double sixteenth = 15.0 / bpm;
    const int kicks[] = { 0, 6, 10, 11 };
    for (int i = 0; i * sixteenth < seconds; ++i)
    {
        const auto start = (std::int64_t) std::llround (i * sixteenth * sampleRate);
        const int step = i % 16;
        strokes.push_back ({ start, 2, step % 2 == 0 ? 0.35f : 0.22f, 0.3f });
        for (int k : kicks)
            if (step == k)
                strokes.push_back ({ start, 0, 0.9f, 0.0f });
        if (step == 4 || step == 12)
            strokes.push_back ({ start, 1, 0.8f, -0.1f });
        else if (step == 7 || step == 15)
            strokes.push_back ({ start, 3, 0.3f, -0.1f });
    }
    return strokes;
}

float strokeSample (const Stroke& s, std::uint64_t index, std::int64_t n)
{
    const double t = (double) n / sampleRate;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    switch (s.kind)
    {
    case 0: // a falling sine
        return (float) (s.gain * std::exp (-t / 0.09) * std::sin (twoPi * (45.0 * t + 60.0 * 0.03 * (1.0 - std::exp (-t / 0.03)))));
    case 1:
    case 3: // tone and noise
        return (float) (s.gain * std::exp (-t / 0.06) * (0.5 * std::sin (twoPi * 185.0 * t) + 0.6 * noise (index, (std::uint64_t) n)));
    default: // bright noise
        return (float) (s.gain * std::exp (-t / 0.015) * (noise (index, (std::uint64_t) n) - noise (index, (std::uint64_t) n + 1)) * 0.5);
    }
}

// Writes the file block by block, so that making it never holds the whole audio.
void writeDenseDrums (const juce::File& file)
{
    const auto strokes = denseBreak();
    const auto frames = (std::int64_t) (seconds * sampleRate);
    const std::int64_t strokeLength = (std::int64_t) (0.6 * sampleRate);

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write the benchmark's drum file");
    stream.release();

    constexpr int blockFrames = 48000;
    juce::AudioBuffer<float> block (2, blockFrames);
    size_t first = 0;
    for (std::int64_t start = 0; start < frames; start += blockFrames)
    {
        const auto count = (int) std::min<std::int64_t> (blockFrames, frames - start);
        block.clear();
        while (first < strokes.size() && strokes[first].start + strokeLength < start)
            ++first;
        for (size_t s = first; s < strokes.size() && strokes[s].start < start + count; ++s)
        {
            const auto& stroke = strokes[s];
            const auto from = std::max (start, stroke.start);
            const auto to = std::min (start + count, stroke.start + strokeLength);
            for (auto i = from; i < to; ++i)
            {
                const float x = strokeSample (stroke, s, i - stroke.start);
                block.addSample (0, (int) (i - start), x * (1.0f - stroke.pan));
                block.addSample (1, (int) (i - start), x * (1.0f + stroke.pan));
            }
        }
        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
}

const juce::File& denseDrumFile()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = (writeDenseDrums (file.getFile()), true);
    juce::ignoreUnused (written);
    return file.getFile();
}

void BM_ImportDenseDrums120s (benchmark::State& state)
{
    const auto& file = denseDrumFile();
    const double before = tqbench::statusMegabytes ("VmRSS");
    tqbench::resetPeakResident();

    double tempo = 0.0;
    for (auto _ : state)
    {
        const auto rhythm = tq::importRhythm (file, 0.0);
        tempo = rhythm.sourceBpm;
        benchmark::DoNotOptimize (rhythm.hits.data());
    }

    const double decoded = seconds * sampleRate * 2.0 * sizeof (float) / 1.0e6;
    const double peak = tqbench::statusMegabytes ("VmHWM");
    state.counters["tempo"] = tempo;
    state.counters["decodedMB"] = decoded;
    state.counters["rssBeforeMB"] = before;
    state.counters["peakRssMB"] = peak;
    state.counters["peakOverDecoded"] = peak / decoded;
}

BENCHMARK (BM_ImportDenseDrums120s)->Unit (benchmark::kMillisecond)->MinTime (2.0);

} // namespace
