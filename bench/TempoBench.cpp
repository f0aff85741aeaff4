// How long the loop tempo detector takes on a ten-second loop (four bars of
// boom-bap at 96 BPM, 44.1 kHz stereo, sixteenth hats), next to the import
// with its plain estimate on the same file. The detector reads the file
// itself, so its time includes decoding and the envelopes.

#include "Engine.h"
#include "support/DrumFiles.h"

#include <benchmark/benchmark.h>

namespace
{

const juce::File& tenSecondLoop()
{
    static const juce::TemporaryFile file (".wav");
    static const bool written = []
    {
        std::vector<tqtest::Step> bar;
        for (int i = 0; i < 16; ++i)
            bar.push_back ({ i * 0.25, i % 2 == 0 ? 0.35f : 0.25f });
        bar.push_back ({ 0.0, 0.9f, true });
        bar.push_back ({ 1.0, 0.8f });
        bar.push_back ({ 2.5, 0.9f, true });
        bar.push_back ({ 3.0, 0.8f });
        tqtest::writeWav (file.getFile(), tqtest::drumAudio (10.0, 44100.0, tqtest::playBars (bar, 96.0, 4), 2), 44100.0);
        return true;
    }();
    juce::ignoreUnused (written);
    return file.getFile();
}

void detectTempo (benchmark::State& state)
{
    const auto& file = tenSecondLoop();
    for (auto _ : state)
        benchmark::DoNotOptimize (tq::detectTempo (file).bpm);
    state.counters["bpm"] = tq::detectTempo (file).bpm;
}
BENCHMARK (detectTempo)->Unit (benchmark::kMillisecond);

void importWithPlainEstimate (benchmark::State& state)
{
    const auto& file = tenSecondLoop();
    for (auto _ : state)
        benchmark::DoNotOptimize (tq::importRhythm (file, 0.0).sourceBpm);
    state.counters["bpm"] = tq::importRhythm (file, 0.0).sourceBpm;
}
BENCHMARK (importWithPlainEstimate)->Unit (benchmark::kMillisecond);

} // namespace
