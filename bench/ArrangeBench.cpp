// The song edits that run under the processor's state lock: arranging an
// idea, regenerating one section, and moving eight ideas and the song to
// another key. Each must stay far below a few audio blocks.

#include "Engine.h"

#include "support/MusicFixtures.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{

using tqtest::demoRhythm;

// The processor's settings for its first idea, with the given intent.
tq::Settings songSettings (int intent)
{
    return { 1, 1, intent == 5 ? 2 : 1, intent };
}

tq::Song firstIdea (int intent)
{
    return tq::compose (demoRhythm(), 0, true, 204, 0, songSettings (intent));
}

void arrangeIdea (benchmark::State& state, int intent)
{
    const auto rhythm = demoRhythm();
    const auto idea = firstIdea (intent);
    const auto s = songSettings (intent);
    for (auto _ : state)
        benchmark::DoNotOptimize (tq::arrange (idea, rhythm, s));
}

void BM_ArrangeIdea (benchmark::State& state)
{
    arrangeIdea (state, 0);
}
void BM_ArrangeIdeaWithChorusHook (benchmark::State& state)
{
    arrangeIdea (state, 5);
}

// What regenerating the current section costs the processor: a fresh idea
// from the song's seed, then the section rewritten with its next revision.
// The chorus is the longest section; each round is a new revision.
void BM_RegenerateChorus (benchmark::State& state)
{
    const auto rhythm = demoRhythm();
    const auto s = songSettings (5);
    auto song = tq::arrange (firstIdea (5), rhythm, s);
    for (auto _ : state)
    {
        const auto fresh = tq::compose (rhythm, song.root, song.minor, song.seed, 0, s);
        tq::regenerateSection (song, 6, fresh, rhythm, s);
        benchmark::DoNotOptimize (song.notes.data());
    }
    state.counters["notes"] = (double) song.notes.size();
}

// The section rewrite alone, given the fresh idea.
void BM_RegenerateSectionOnly (benchmark::State& state)
{
    const auto rhythm = demoRhythm();
    const auto s = songSettings (5);
    const auto idea = firstIdea (5);
    auto song = tq::arrange (idea, rhythm, s);
    for (auto _ : state)
    {
        tq::regenerateSection (song, 6, idea, rhythm, s);
        benchmark::DoNotOptimize (song.notes.data());
    }
}

// A key change of everything: eight ideas and the arranged song, alternating
// between two keys so that every round moves every note.
void BM_TransposeEightIdeasAndSong (benchmark::State& state)
{
    const auto rhythm = demoRhythm();
    std::array<tq::Song, 8> ideas;
    for (int i = 0; i < 8; ++i)
        ideas[(size_t) i] = tq::compose (rhythm, 0, true, 204u + 193u * (unsigned) i, 0, { 1 + i / 2, 1 + i % 2, 1, 0 });
    auto song = tq::arrange (ideas[0], rhythm, songSettings (5));

    bool flip = false;
    for (auto _ : state)
    {
        flip = ! flip;
        const int root = flip ? 7 : 0;
        const bool minor = ! flip;
        for (auto& idea : ideas)
            tq::transpose (idea, root, minor);
        tq::transpose (song, root, minor);
        benchmark::DoNotOptimize (song.notes.data());
    }
    state.counters["notes"] = (double) song.notes.size();
}

BENCHMARK (BM_ArrangeIdea)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ArrangeIdeaWithChorusHook)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RegenerateChorus)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RegenerateSectionOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransposeEightIdeasAndSong)->Unit (benchmark::kMicrosecond);

} // namespace
