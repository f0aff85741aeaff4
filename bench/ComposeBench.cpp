// How long composing takes: one idea, the eight ideas of a rebuild, and the
// processor command that rebuilds and publishes them under its lock.

#include "PluginProcessor.h"

#include "support/MusicFixtures.h"

#include <benchmark/benchmark.h>

namespace
{

using tqtest::demoRhythm;

// A busy four-bar loop: a hit on every sixteenth, kicks and accents varying.
tq::Rhythm denseRhythm()
{
    tq::Rhythm rhythm;
    for (int i = 0; i < 64; ++i)
    {
        const double beat = i * 0.25;
        const float strength = 0.3f + 0.7f * (float) ((i * 37) % 11) / 10.0f;
        const float low = (i % 4 == 0 || i % 7 == 3) ? 0.85f : 0.15f;
        rhythm.hits.push_back ({ beat, strength, low });
        rhythm.onsets.push_back (beat);
    }
    return rhythm;
}

void composeOne (benchmark::State& state, const tq::Rhythm& rhythm)
{
    unsigned int seed = 204;
    for (auto _ : state)
        benchmark::DoNotOptimize (tq::compose (rhythm, 0, true, seed++, 0, { 1, 1, 1, 0 }));
}

// The eight compose calls of the processor's rebuild, with its automatic choices.
void composeEight (benchmark::State& state, const tq::Rhythm& rhythm)
{
    for (auto _ : state)
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize (tq::compose (rhythm, 0, true, 204u + 193u * (unsigned) i, 0, { 1 + i / 2, 1 + i % 2, 1, 0 }));
}

void BM_ComposeDemo (benchmark::State& state)
{
    composeOne (state, demoRhythm());
}
void BM_ComposeDense64 (benchmark::State& state)
{
    composeOne (state, denseRhythm());
}
void BM_RebuildEightDemo (benchmark::State& state)
{
    composeEight (state, demoRhythm());
}
void BM_RebuildEightDense64 (benchmark::State& state)
{
    composeEight (state, denseRhythm());
}

void BM_SetMusicalSettingsCommand (benchmark::State& state)
{
    TQProcessor processor;
    const tq::Settings s;
    for (auto _ : state)
        processor.document().setMusicalSettings (s);
}

BENCHMARK (BM_ComposeDemo)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ComposeDense64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RebuildEightDemo)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RebuildEightDense64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SetMusicalSettingsCommand)->Unit (benchmark::kMicrosecond);

} // namespace
