// How far the chord layer's voices move at each chord change, with the
// composer's shapes from the root and with the led voicing, over every named
// progression in all twelve keys: a table of figures (its own main), not a
// Google Benchmark.

#include "Engine.h"

#include "support/MusicFixtures.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

// The chord layer's notes at each bar's start, lowest first.
std::vector<std::vector<int>> voicings (const tq::Song& idea)
{
    std::vector<std::vector<int>> bars (4);
    for (const auto& n : idea.notes)
        if (n.layer == tq::chordLayer && std::abs (std::fmod (n.beat, 4.0) - 0.02) < 1e-9)
            bars[(size_t) (n.beat / 4.0)].push_back (n.pitch);
    return bars;
}

struct Movement
{
    double mean = 0.0; // semitones per change, all voices together
    int most = 0;      // the largest change
};

Movement movement (const tq::Chords& chords, bool minor, int voicing)
{
    auto settings = tqtest::settings (1, 0);
    settings.progression = tq::chosenProgression (chords);
    settings.voicing = voicing;
    int sum = 0, changes = 0, most = 0;
    for (int key = 0; key < 12; ++key)
    {
        const auto bars = voicings (tq::compose (tqtest::demoRhythm(), key, minor, 204, 0, settings));
        for (size_t bar = 1; bar < bars.size(); ++bar)
        {
            const int moved = tq::voiceMovement (bars[bar - 1], bars[bar]);
            sum += moved;
            most = std::max (most, moved);
            ++changes;
        }
    }
    return { (double) sum / changes, most };
}

} // namespace

int main()
{
    std::printf ("Semitones the chord layer's voices move per chord change (all voices together),\n"
                 "mean and largest over the three changes of each progression in all twelve keys.\n\n");
    std::printf ("| progression | mode | from the root: mean | largest | led: mean | largest |\n| --- | --- | --- | --- | --- | --- |\n");
    double rootSum = 0.0, ledSum = 0.0;
    int rows = 0;
    for (bool minor : { true, false })
        for (const auto& chords : tq::namedProgressions (minor))
        {
            const auto fromRoot = movement (chords, minor, tq::rootPositionVoicing);
            const auto led = movement (chords, minor, tq::ledVoicing);
            std::printf ("| %s | %s | %.1f | %d | %.1f | %d |\n", tq::progressionName (chords, minor).toRawUTF8(),
                         minor ? "menor" : "mayor", fromRoot.mean, fromRoot.most, led.mean, led.most);
            rootSum += fromRoot.mean;
            ledSum += led.mean;
            ++rows;
        }
    std::printf ("\nAll progressions: %.1f semitones per change from the root, %.1f led.\n", rootSum / rows, ledSum / rows);
    return 0;
}
