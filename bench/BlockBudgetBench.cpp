// The cost of each block of a live-playing setting, 96 kHz with 32-sample
// blocks (a budget of 333 us a block), over 30 s of host time in which the
// host plays the idea, stops for long enough that the ambience falls asleep,
// plays again, jumps, and the state is restored (a flush that empties the
// tails). Prints, for every kind of block, how many there were and the worst
// and the 99.9th-percentile block as a share of the budget, once as one run
// met them and once as each block's least of three runs. Run on a quiet
// machine: single blocks are at the mercy of the scheduler.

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

struct Block
{
    std::string kind;
    double us = 0.0;
};

// One run of the whole session on a fresh instance: every block's kind and cost.
std::vector<Block> runSession()
{
    TQProcessor p;
    p.switches().sync = true;
    p.switches().effects = true;
    tqtest::TestPlayHead host;
    p.setPlayHead (&host);
    tqtest::PlaybackHarness h (p, rate, blockSize);

    juce::MemoryBlock state;
    p.getStateInformation (state);

    // What happens when: the host plays, stops long enough for the tails to
    // die and the ambience to sleep, plays again, jumps twice, the state is
    // restored while it plays, and it stops again.
    const std::vector<Script> script { { 0.0, "play" },  { 6.0, "stop" },     { 16.0, "play" }, { 20.0, "jump" },
                                       { 23.0, "jump" }, { 25.0, "restore" }, { 27.0, "stop" } };
    std::vector<Block> blocks;
    double quarterNotes = 0.0;
    bool playing = false;
    size_t next = 0;
    const auto totalBlocks = (int) (30.0 * rate / blockSize);
    blocks.reserve ((size_t) totalBlocks);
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
                p.setStateInformation (state.getData(), (int) state.getSize()), p.switches().sync = true, playing = true;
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
        blocks.push_back ({ kind, us });
        h.forget();
        if (playing)
            quarterNotes += blockSize * tempo / 60.0 / rate;
    }
    p.setPlayHead (nullptr);
    return blocks;
}

void printShares (const char* title, const std::map<std::string, std::vector<double>>& costs)
{
    std::printf ("%s\n%-14s %8s %12s %12s %12s\n", title, "block", "count", "median", "99.9th", "worst");
    for (auto [kind, us] : costs)
    {
        std::sort (us.begin(), us.end());
        const auto at = [&us] (double q) { return us[std::min (us.size() - 1, (size_t) (q * (double) us.size()))]; };
        std::printf ("%-14s %8zu %11.1f%% %11.1f%% %11.1f%%\n", kind.c_str(), us.size(), 100.0 * at (0.5) / budgetMicroseconds,
                     100.0 * at (0.999) / budgetMicroseconds, 100.0 * us.back() / budgetMicroseconds);
    }
}

} // namespace

// The session runs three times. A block's own work is the same in every run,
// while the scheduler's interruptions fall on different blocks: the least of
// the three costs of each block is its work, the first run's cost what one
// run met.
int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int runs = 3;
    std::vector<std::vector<Block>> all;
    for (int r = 0; r < runs; ++r)
        all.push_back (runSession());

    std::map<std::string, std::vector<double>> firstRun, leastOfRuns;
    for (size_t b = 0; b < all[0].size(); ++b)
    {
        double least = all[0][b].us;
        for (const auto& run : all)
            least = std::min (least, run[b].us);
        firstRun[all[0][b].kind].push_back (all[0][b].us);
        leastOfRuns[all[0][b].kind].push_back (least);
    }
    std::printf ("96 kHz, %d-sample blocks: a budget of %.0f us a block\n\n", blockSize, budgetMicroseconds);
    printShares ("One run, as measured:", firstRun);
    std::printf ("\n");
    printShares ("Each block's least of three runs (its own work, without the scheduler's interruptions):", leastOfRuns);
    return 0;
}
