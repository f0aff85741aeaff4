// Resident memory of the instrument: one instance, and sixteen in one process
// (a session with many loaded), each prepared at 48 kHz / 512 and having
// played a few blocks so that its buffers are really in memory. Figures are
// the growth of the process' resident set (Linux VmRSS) over what it held
// before the first instance, measured in a fresh child process each.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

double residentMiB()
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

std::unique_ptr<TQProcessor> playingInstance()
{
    auto p = std::make_unique<TQProcessor>();
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    p->switches().playing = true;
    for (int i = 0; i < 100; ++i)
    {
        midi.clear();
        p->processBlock (buffer, midi);
    }
    p->switches().playing = false;
    return p;
}

// Measured in a child process, so that memory an earlier measurement freed
// (which the allocator keeps) never hides the growth of this one.
double growthInChild (size_t count)
{
    int pipe[2];
    if (::pipe (pipe) != 0)
        return -1.0;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close (pipe[0]);
        const double before = residentMiB();
        std::vector<std::unique_ptr<TQProcessor>> instances;
        for (size_t i = 0; i < count; ++i)
            instances.push_back (playingInstance());
        const double growth = residentMiB() - before;
        [[maybe_unused]] const auto written = ::write (pipe[1], &growth, sizeof (growth));
        ::_exit (0);
    }
    ::close (pipe[1]);
    double growth = -1.0;
    if (::read (pipe[0], &growth, sizeof (growth)) != (ssize_t) sizeof (growth))
        growth = -1.0;
    ::close (pipe[0]);
    ::waitpid (child, nullptr, 0);
    return growth;
}

void BM_ResidentMemory (benchmark::State& state)
{
    const auto count = (size_t) state.range (0);
    double growth = 0.0;
    for (auto _ : state)
        growth = growthInChild (count);
    state.counters["rss_MiB"] = growth;
    state.counters["rss_per_instance_MiB"] = growth / (double) count;
}

BENCHMARK (BM_ResidentMemory)->Arg (1)->Arg (16)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace
