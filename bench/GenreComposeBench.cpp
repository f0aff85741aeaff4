// How long the genre composer takes to write a genre's eight ideas (the
// document's rebuild in a genre), over no hits and over a trap loop with
// sixteenth hats: at most 5 ms for the eight.

#include "Engine.h"

#include "support/GenreLoops.h"

#include <benchmark/benchmark.h>

namespace
{

void eightIdeas (benchmark::State& state, const tq::Rhythm& rhythm)
{
    tq::Settings settings;
    settings.genre = (int) state.range (0);
    for (auto _ : state)
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize (tq::composeInGenre (rhythm, 0, true, 204u + 193u * (unsigned) i, i, 0, settings));
    state.SetLabel (tq::genreName ((int) state.range (0)).toStdString());
}

void BM_EightGenreIdeasNoHits (benchmark::State& state)
{
    eightIdeas (state, tq::Rhythm {});
}

void BM_EightGenreIdeasTrapLoop (benchmark::State& state)
{
    eightIdeas (state, tqtest::trapLoop());
}

BENCHMARK (BM_EightGenreIdeasNoHits)->DenseRange (tq::trapGenre, tq::latinPopGenre)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EightGenreIdeasTrapLoop)->DenseRange (tq::trapGenre, tq::latinPopGenre)->Unit (benchmark::kMicrosecond);

} // namespace
