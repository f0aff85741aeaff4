// Offline render speed and memory, and the cost of saving and loading a
// state with a full song. Memory is the growth of the peak resident set over
// the render (Linux: VmHWM, reset through clear_refs).

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace
{

// The caller passes the field with its colon, so the number starts right after the match: "VmRSS:
// 2048 kB" gives 2048, as stol skips the blanks and stops at the unit. Without such a line the
// result is -1.
long statusKiB (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (std::strlen (field)));
    return -1;
}

void resetPeakMemory()
{
    // The temporary stream flushes and closes at the end of this statement, so the mark is reset
    // before the caller reads its baseline.
    std::ofstream ("/proc/self/clear_refs") << "5";
}

// The arranged song at 140 BPM, every layer, ambience and drums on.
TQProcessor::RenderSpec wholeSong (TQProcessor& p)
{
    p.switches().bpm = 140.0;
    for (auto& layer : p.switches().layers)
        layer = true;
    p.document().createArrangement();
    return p.document().snapshot (true, -1);
}

void BM_RenderWholeSong (benchmark::State& state)
{
    TQProcessor p;
    const auto spec = wholeSong (p);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-bench-song.wav");
    double seconds = 0.0;
    long growthKiB = 0;
    for (auto _ : state)
    {
        resetPeakMemory();
        const long before = statusKiB ("VmRSS:");
        TQProcessor::render (spec, file);
        // The peak was reset just before, so its rise over the baseline belongs to this render;
        // the largest rise of the iterations is kept.
        growthKiB = std::max (growthKiB, statusKiB ("VmHWM:") - before);
        // 240 beats at 140 BPM last 102.86 s, with 2 s more 104.86 s per iteration. The 140 must
        // match the tempo set in wholeSong.
        seconds += 240.0 * 60.0 / 140.0 + 2.0;
    }
    file.deleteFile();
    state.counters["x_realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
    state.counters["peak_growth_MiB"] = (double) growthKiB / 1024.0;
}

void BM_StemsPackageWholeSong (benchmark::State& state)
{
    TQProcessor p;
    wholeSong (p);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-bench-stems", "", false);
    folder.createDirectory();
    for (auto _ : state)
    {
        p.beginExport (folder, true, true, -1);
        // The export goes on after beginExport returns while this thread mostly sleeps, hence
        // UseRealTime below: CPU time would miss the wait.
        while (p.isExporting())
            juce::Thread::sleep (5);
    }
    folder.deleteRecursively();
}

void BM_SaveStateWithSong (benchmark::State& state)
{
    TQProcessor p;
    wholeSong (p);
    for (auto _ : state)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}

void BM_LoadStateWithSong (benchmark::State& state)
{
    TQProcessor p;
    wholeSong (p);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // A second instance takes the state; from the second iteration on, each load replaces one
    // already loaded.
    TQProcessor other;
    for (auto _ : state)
        other.loadState (block.getData(), (int) block.getSize());
}

BENCHMARK (BM_RenderWholeSong)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_StemsPackageWholeSong)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
BENCHMARK (BM_SaveStateWithSong)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadStateWithSong)->Unit (benchmark::kMillisecond);

} // namespace
