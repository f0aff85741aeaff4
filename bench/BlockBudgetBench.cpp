// The cost of each block of a live-playing setting, 96 kHz with 32-sample
// blocks (a budget of 333 us a block), over 30 s of host time in which the
// host plays the idea, stops for long enough that the ambience falls asleep,
// plays again, jumps, and the state is restored (a flush that empties the
// tails). Prints, for every kind of block, how many there were and the worst
// and the 99.9th-percentile block as a share of the budget. Run several times
// on a quiet machine: single blocks are at the mercy of the scheduler.

#include "PluginProcessor.h"
#include "support/PlaybackHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr double rate = 96000.0;
constexpr int blockSize = 32;
constexpr double tempo = 120.0;
constexpr double budgetMicroseconds = blockSize / rate * 1.0e6;

struct Script
{
    double at; // seconds of host time
    const char* kind;
};

} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    TQProcessor p;
    p.sync = true;
    p.effects = true;
    tqtest::TestPlayHead host;
    p.setPlayHead (&host);
    tqtest::PlaybackHarness h (p, rate, blockSize);

    juce::MemoryBlock state;
    p.getStateInformation (state);

    // What happens when: the host plays, stops long enough for the tails to
    // die and the ambience to sleep, plays again, jumps twice, the state is
    // restored while it plays, and it stops again.
    const std::vector<Script> script { { 0.0, "play" },  { 6.0, "stop" },    { 16.0, "play" }, { 20.0, "jump" },
                                       { 23.0, "jump" }, { 25.0, "restore" }, { 27.0, "stop" } };
    std::map<std::string, std::vector<double>> costs;
    double quarterNotes = 0.0;
    bool playing = false;
    size_t next = 0;
    const auto totalBlocks = (int) (30.0 * rate / blockSize);
    for (int b = 0; b < totalBlocks; ++b)
    {
        const double seconds = b * blockSize / rate;
        std::string kind = playing ? "playing" : "stopped";
        if (next < script.size() && seconds >= script[next].at)
        {
            kind = script[next].kind;
            if (kind == "play")
                playing = true;
            else if (kind == "stop")
                playing = false;
            else if (kind == "jump")
                quarterNotes += 6.3;
            else if (kind == "restore")
                p.setStateInformation (state.getData(), (int) state.getSize()), p.sync = true, playing = true;
            ++next;
        }
        host.set (playing, tempo, quarterNotes);
        const bool wasAsleep = p.ambienceAsleep();

        const auto start = std::chrono::steady_clock::now();
        h.block (blockSize);
        const double us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();

        if (! wasAsleep && p.ambienceAsleep())
            kind = "falls asleep";
        if (b == 0)
            kind = "first of all"; // the first touch of every buffer: a start-up cost, reported apart
        costs[kind].push_back (us);
        h.forget();
        if (playing)
            quarterNotes += blockSize * tempo / 60.0 / rate;
    }

    std::printf ("96 kHz, %d-sample blocks: a budget of %.0f us a block\n", blockSize, budgetMicroseconds);
    std::printf ("%-14s %8s %12s %12s %12s\n", "block", "count", "median", "99.9th", "worst");
    for (auto& [kind, us] : costs)
    {
        std::sort (us.begin(), us.end());
        const auto at = [&us] (double q) { return us[std::min (us.size() - 1, (size_t) (q * (double) us.size()))]; };
        std::printf ("%-14s %8zu %11.1f%% %11.1f%% %11.1f%%\n", kind.c_str(), us.size(), 100.0 * at (0.5) / budgetMicroseconds,
                     100.0 * at (0.999) / budgetMicroseconds, 100.0 * us.back() / budgetMicroseconds);
    }
    p.setPlayHead (nullptr);
    return 0;
}
