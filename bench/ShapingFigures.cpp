// How much one idea changes with a step of evolution and with another take:
// the share of its notes that are new, over the eight ideas of a few
// rhythms. A table of figures (its own main), not a Google Benchmark.

#include "Engine.h"

#include "support/BoomBapLoop.h"
#include "support/MusicFixtures.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

namespace
{

using NoteKey = std::tuple<double, double, int, int, int>;

// The share of `before`'s notes that `after` no longer holds, or holds new.
double shareChanged (const tq::Song& before, const tq::Song& after)
{
    // Multisets, so that two identical notes count as two. Keys compare all five fields exactly: a
    // note with only its velocity altered is both gone and added.
    std::multiset<NoteKey> a, b;
    for (const auto& n : before.notes)
        a.insert ({ n.beat, n.duration, n.pitch, n.velocity, n.layer });
    for (const auto& n : after.notes)
        b.insert ({ n.beat, n.duration, n.pitch, n.velocity, n.layer });
    std::vector<NoteKey> gone, added;
    std::set_difference (a.begin(), a.end(), b.begin(), b.end(), std::back_inserter (gone));
    std::set_difference (b.begin(), b.end(), a.begin(), a.end(), std::back_inserter (added));
    // An altered note is in both lists, so the larger one counts it once: of 10 notes, 3 gone and
    // 5 added give 0.5. Additions can push the share above 1, and the floor of 1 avoids dividing
    // by zero for an idea without notes.
    return (double) std::max (gone.size(), added.size()) / (double) std::max<size_t> (before.notes.size(), 1);
}

tq::Rhythm denseRhythm()
{
    tq::Rhythm rhythm;
    for (int i = 0; i < 64; ++i)
    {
        const double beat = i * 0.25;
        // The second value runs from 0.3 to 1.0 in a fixed scattered order (i = 1 gives 37 % 11 =
        // 4, so 0.58), which keeps the figures repeatable. The third is high on every beat and on
        // a few sixteenths between.
        rhythm.hits.push_back ({ beat, 0.3f + 0.7f * (float) ((i * 37) % 11) / 10.0f, (i % 4 == 0 || i % 7 == 3) ? 0.85f : 0.15f });
        rhythm.onsets.push_back (beat);
    }
    return rhythm;
}

} // namespace

int main()
{
    const std::pair<const char*, tq::Rhythm> rhythms[] = { { "demonstration", tqtest::demoRhythm() },
                                                           { "boom-bap loop (imported)", tqtest::boomBapLoop() },
                                                           { "dense sixteenths", denseRhythm() } };
    std::printf ("Share of an idea's notes changed, over its eight ideas (mean, smallest, largest).\n\n");
    std::printf ("| rhythm | one step | eight steps | a take, motif locked | a take, nothing locked |\n| --- | --- | --- | --- | --- |\n");
    for (const auto& [name, rhythm] : rhythms)
    {
        double one = 0.0, eight = 0.0, take = 0.0, fresh = 0.0, least = 1.0, most = 0.0;
        for (int i = 0; i < 8; ++i)
        {
            // Eight different pairs, from (1, 1) to (4, 2), each with its own seed below, from 103
            // to 1454.
            const auto s = tqtest::settings (1 + i / 2, 1 + i % 2);
            const auto idea = tq::compose (rhythm, 9, true, 103u + 193u * (unsigned int) i, 0, s);
            auto evolved = tq::evolve (idea, rhythm, s, {}, 1);
            const double first = shareChanged (idea, evolved);
            one += first;
            least = std::min (least, first);
            most = std::max (most, first);
            for (int step = 2; step <= 8; ++step)
                evolved = tq::evolve (evolved, rhythm, s, {}, step);
            eight += shareChanged (idea, evolved);
            tq::LayerLocks motif {};
            motif[(size_t) tq::motifLayer] = true;
            // Both takes start from the same idea with the same take number, so the two columns
            // differ only by the motif's lock.
            take += shareChanged (idea, tq::takeAgain (idea, rhythm, s, motif, 1));
            fresh += shareChanged (idea, tq::takeAgain (idea, rhythm, s, {}, 1));
        }
        std::printf ("| %s | %.0f %% (%.0f-%.0f %%) | %.0f %% | %.0f %% | %.0f %% |\n", name, 100.0 * one / 8, 100.0 * least, 100.0 * most,
                     100.0 * eight / 8, 100.0 * take / 8, 100.0 * fresh / 8);
    }
    return 0;
}
