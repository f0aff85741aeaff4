// The harmony a section's notes keep to.

#include "SectionHarmony.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tq::detail
{

SectionHarmony harmonyOf (int root, bool minor, const Chords& chords)
{
    SectionHarmony harmony;
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        harmony[bar].chordTones = chordPitchClasses (root, minor, chords[bar]);
        harmony[bar].scale = barScale (root, minor, chords[bar]);
    }
    return harmony;
}

const BarHarmony& barAt (const SectionHarmony& harmony, double beat)
{
    // Sections longer than four bars wrap round: beat 17 is in bar 4, which reads entry 0. Beats
    // before zero read entry 0 too.
    const int bar = std::max (0, (int) std::floor (beat / 4.0)) % 4;
    return harmony[(size_t) bar];
}

bool onStrongBeat (double beat)
{
    constexpr double sixteenth = 0.25;
    const double inBar = beat - 4.0 * std::floor (beat / 4.0);
    // Strong covers the first sixteenth of beats 1 and 3, so a slightly late note counts: 2.2
    // does, 2.25 does not.
    return inBar < sixteenth - 1e-6 || (inBar >= 2.0 - 1e-6 && inBar < 2.0 + sixteenth - 1e-6);
}

namespace
{

template <typename Classes>
int nearestIn (int pitch, const Classes& classes)
{
    if (classes.empty())
        return pitch;
    // Searches outwards with the lower candidate first, so ties go down: 61 between classes 0 and
    // 2 becomes 60. A pitch already in a class stays at distance 0.
    for (int distance = 0; distance < 12; ++distance)
        for (const int candidate : { pitch - distance, pitch + distance })
        {
            const int pc = ((candidate % 12) + 12) % 12;
            if (candidate >= 0 && candidate <= 127 && std::find (classes.begin(), classes.end(), pc) != classes.end())
                return candidate;
        }
    return pitch;
}

} // namespace

int nearestOf (int pitch, const std::vector<int>& classes)
{
    return nearestIn (pitch, classes);
}

int nearestOf (int pitch, const std::array<int, 7>& classes)
{
    return nearestIn (pitch, classes);
}

namespace
{

// The chord's tones that the chord layer sounds in a bar of the section (a
// genre's parts often leave out the composer's seventh), or all its tones
// where the layer is silent.
std::vector<int> soundingTones (const std::vector<Note>& notes, const BarHarmony& bar, int barIndex)
{
    // barIndex counts through the whole section, unwrapped, so a repeated bar is judged by the
    // chord notes it has itself.
    std::vector<int> sounding;
    for (const auto& n : notes)
        if (n.layer == chordLayer && (int) std::floor (n.beat / 4.0) == barIndex)
            if (const int pc = ((n.pitch % 12) + 12) % 12;
                std::find (bar.chordTones.begin(), bar.chordTones.end(), pc) != bar.chordTones.end() &&
                std::find (sounding.begin(), sounding.end(), pc) == sounding.end())
                sounding.push_back (pc);
    return sounding.empty() ? bar.chordTones : sounding;
}

} // namespace

void fitToHarmony (std::vector<Note>& notes, const SectionHarmony& harmony)
{
    // This pass must finish first: the next one reads the chord layer's pitches, which have to be
    // on the scale by then.
    for (auto& note : notes)
        note.pitch = nearestOf (note.pitch, barAt (harmony, note.beat).scale);
    for (auto& note : notes)
        if (note.layer == motifLayer && onStrongBeat (note.beat))
        {
            const int barIndex = (int) std::floor (note.beat / 4.0);
            // With chord tones 0, 4, 7 and 11 but only 0, 4 and 7 sounding, a motif note at 71
            // moves to 72.
            note.pitch = nearestOf (note.pitch, soundingTones (notes, barAt (harmony, note.beat), barIndex));
        }
}

} // namespace tq::detail
