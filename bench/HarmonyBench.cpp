// How long the harmony analysis of a long sample takes, beside the drum
// import of the same file: two minutes of 44.1 kHz stereo, a piano-like
// progression with a drum break over it. With the tempo stated, and with the
// tempo found as the window does for a dropped sample: the drums' detector
// hears the same pieces of the file as the analysis reads them.
// Then a whole song of ten minutes (the longest sample analysed), tempo
// stated, with the growth of the process' peak resident memory while it is
// analysed against the size of the decoded file (ten minutes of stereo
// floats), which the analysis never holds.

#include "Engine.h"
#include "ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace
{

constexpr double sampleRate = 44100.0;
constexpr double seconds = 120.0;
constexpr double songSeconds = 600.0;
constexpr double bpm = 96.0;

// A minor: i - VI - III - VII, the bass on the beats, the chord on 1 and 3.
constexpr int progression[4][4] { { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 48, 55, 60, 64 }, { 43, 55, 59, 62 } };

float noise (std::uint64_t n)
{
    std::uint64_t z = n * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (float) ((double) (z >> 11) / (double) (1ull << 53) * 2.0 - 1.0);
}

// One sample of the music at frame n: every note struck at its beat decays
// over the beat, with three partials; a kick on 1 and 3, noise on the eighths.
float musicAt (std::int64_t n)
{
    const double t = (double) n / sampleRate, beat = t * bpm / 60.0;
    const int bar = (int) (beat / 4.0) % 4;
    const double sinceBeat = (beat - std::floor (beat)) * 60.0 / bpm;
    const double sinceHalf = (beat / 2.0 - std::floor (beat / 2.0)) * 120.0 / bpm;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    double x = 0.0;
    for (int k = 0; k < 4; ++k)
    {
        const double frequency = 440.0 * std::pow (2.0, (progression[bar][k] - 69) / 12.0);
        const double since = k == 0 ? sinceBeat : sinceHalf;
        const double partials =
            std::sin (twoPi * frequency * t) + 0.5 * std::sin (twoPi * 2.0 * frequency * t) + 0.25 * std::sin (twoPi * 3.0 * frequency * t);
        x += 0.08 * partials * std::exp (-since * 2.0);
    }
    const double sinceEighth = (beat * 2.0 - std::floor (beat * 2.0)) * 30.0 / bpm;
    x += 0.2 * noise ((std::uint64_t) n) * std::exp (-sinceEighth * 40.0);
    if (std::fmod (std::floor (beat), 2.0) < 0.5)
        x += 0.6 * std::sin (twoPi * 55.0 * sinceBeat) * std::exp (-sinceBeat * 15.0);
    return (float) x;
}

void writeSample (const juce::File& file, double length)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write the benchmark's sample");
    stream.release();
    const auto frames = (std::int64_t) (length * sampleRate);
    constexpr int blockFrames = 44100;
    juce::AudioBuffer<float> block (2, blockFrames);
    for (std::int64_t start = 0; start < frames; start += blockFrames)
    {
        const auto count = (int) std::min<std::int64_t> (blockFrames, frames - start);
        for (int i = 0; i < count; ++i)
        {
            const float x = musicAt (start + i);
            block.setSample (0, i, x);
            block.setSample (1, i, 0.9f * x);
        }
        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
}

const juce::File& sampleFile()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = (writeSample (file.getFile(), seconds), true);
    juce::ignoreUnused (written);
    return file.getFile();
}

const juce::File& songFile()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = (writeSample (file.getFile(), songSeconds), true);
    juce::ignoreUnused (written);
    return file.getFile();
}

void BM_HarmonyOfA120sSample (benchmark::State& state)
{
    const auto& file = sampleFile();
    const double stated = state.range (0) == 0 ? 0.0 : bpm;
    tq::Harmony found;
    for (auto _ : state)
    {
        found = tq::analyseHarmony (file, stated);
        benchmark::DoNotOptimize (found.chords.data());
    }
    state.counters["root"] = found.key.root;
    state.counters["minor"] = found.key.minor ? 1 : 0;
    state.counters["bars"] = (double) found.chords.size();
    state.counters["bpm"] = found.bpm;
}

void BM_HarmonyOfATenMinuteSong (benchmark::State& state)
{
    const auto& file = songFile();
    const double before = tqbench::statusMegabytes ("VmRSS");
    tqbench::resetPeakResident();
    tq::Harmony found;
    for (auto _ : state)
    {
        found = tq::analyseHarmony (file, bpm);
        benchmark::DoNotOptimize (found.chords.data());
    }
    state.counters["root"] = found.key.root;
    state.counters["minor"] = found.key.minor ? 1 : 0;
    state.counters["bars"] = (double) found.chords.size();
    state.counters["peakGrowthMB"] = tqbench::statusMegabytes ("VmHWM") - before;
    state.counters["decodedMB"] = songSeconds * sampleRate * 2.0 * sizeof (float) / 1.0e6;
}

void BM_DrumImportOfTheSameSample (benchmark::State& state)
{
    const auto& file = sampleFile();
    for (auto _ : state)
    {
        const auto rhythm = tq::importRhythm (file, bpm);
        benchmark::DoNotOptimize (rhythm.hits.data());
    }
}

BENCHMARK (BM_HarmonyOfA120sSample)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_DrumImportOfTheSameSample)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_HarmonyOfATenMinuteSong)->Unit (benchmark::kMillisecond)->MinTime (2.0);

} // namespace
