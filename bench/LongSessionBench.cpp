// The cost of a block over three hours of a session (tests/support/LongSession.h):
// the first ten minutes of host time against the last ten, which play alike,
// and the resident memory after the first ten minutes and at the end. A
// denormal slowdown, a list that grows or a leak shows as a ratio above 1.

#include "support/LongSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include <unistd.h>

namespace
{

double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void BM_LongSessionFirstAgainstLastTenMinutes (benchmark::State& state)
{
    using Session = tqtest::LongSession;
    constexpr std::int64_t tenMinutes = 10 * Session::blocksPerMinute;

    for (auto _ : state)
    {
        Session session;
        const auto timeBlocks = [&] (std::int64_t from, std::int64_t to)
        {
            const auto start = std::chrono::steady_clock::now();
            for (std::int64_t b = from; b < to; ++b)
                session.block (b);
            return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count() / (double) (to - from);
        };

        const double first = timeBlocks (0, tenMinutes);
        const double memoryFirst = residentMegabytes();
        for (std::int64_t b = tenMinutes; b < Session::totalBlocks - tenMinutes; ++b)
            session.block (b);
        const double last = timeBlocks (Session::totalBlocks - tenMinutes, Session::totalBlocks);

        state.counters["first_us_per_block"] = first;
        state.counters["last_us_per_block"] = last;
        state.counters["last_over_first"] = last / first;
        state.counters["rss_mb_after_10_min"] = memoryFirst;
        state.counters["rss_mb_after_3_h"] = residentMegabytes();
    }
}

BENCHMARK (BM_LongSessionFirstAgainstLastTenMinutes)->Iterations (1)->Unit (benchmark::kSecond);

} // namespace
