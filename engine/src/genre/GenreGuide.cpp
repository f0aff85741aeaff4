// The vocal guide of a genre idea: a line a voice can sing (within an octave
// and a fifth, by steps and repeated notes) on the genre's flow, a phrase of
// each two bars that ends long, chord tones where the bar's strong beats fall.

#include "genre/GenreFrame.h"

#include <algorithm>
#include <cmath>

namespace tq::genre
{
namespace
{

constexpr int sungBeats = 7; // of each two bars; the last beat breathes

int barOf (double beat)
{
    return std::clamp ((int) std::floor (beat / 4.0), 0, 3);
}

int degreeAt (const GenreFrame& frame, int pitch, bool fromAbove)
{
    // The highest degree at or below the pitch (from above: the lowest at or above).
    int d = fromAbove ? 28 : -7;
    if (fromAbove)
        while (d > -7 && barPitch (frame, 0, 48, d - 1) >= pitch)
            --d;
    else
        while (d < 28 && barPitch (frame, 0, 48, d + 1) <= pitch)
            ++d;
    return d;
}

} // namespace

void writeGenreGuide (Song& song, const GenreFrame& frame, juce::Random draw)
{
    const auto& topline = frame.style->topline;
    const auto& cells = frame.feel.triplets ? topline.guideTriplets : topline.guideSixteenths;
    // The voice's range, kept inside the bar scales' octave and a fifth.
    const int lowest = degreeAt (frame, topline.guideLowest, true) + 1;
    const int highest = degreeAt (frame, topline.guideHighest, false) - 1;
    Walker walker;
    walker.leapPercent = 0;
    walker.thirdPercent = 5;
    walker.repeatPercent = 36;
    walker.degree = nearestChordDegree (frame, 0, (lowest + highest) / 2);
    const int busier = std::min (busierFor (frame), 0);

    for (int half = 0; half < 2; ++half)
    {
        const double phrase = 8.0 * half;
        auto drawn = drawCells (cells, draw, sungBeats, busier);
        auto onsets = cellOnsets (frame.feel, drawn, phrase);
        for (int tries = 0; tries < 6 && onsets.size() < 6; ++tries)
            onsets = cellOnsets (frame.feel, drawCells (cells, draw, sungBeats, busier + 1), phrase);
        for (size_t i = 0; i < onsets.size(); ++i)
        {
            const int bar = barOf (onsets[i]);
            const bool last = i + 1 == onsets.size();
            const double barEnd = 4.0 * (bar + 1) - 0.02;
            const double next = last ? phrase + 8.0 - 0.1 : onsets[i + 1];
            const double length = std::clamp (std::min (next, barEnd) - onsets[i] - 0.03, 0.12, last ? 1.6 : 1.0);
            const double inBar = onsets[i] - 4.0 * bar;
            const bool strong = (inBar < 1e-6 || std::abs (inBar - 2.0) < 1e-6) || (inBar < 2.0 && inBar + length > 2.0);
            // On the strong beats the chord tone next to the last note: a step at most.
            const int before = walker.degree;
            int degree = i == 0 && half == 0 ? walker.degree : walker.next (draw, lowest, highest);
            if (strong || last)
            {
                const int snapped = nearestChordDegree (frame, bar, degree, walker.direction);
                degree = std::clamp (std::abs (snapped - before) <= 1 ? snapped : nearestChordDegree (frame, bar, before, walker.direction),
                                     lowest, highest);
            }
            const int home = frame.bars[3].degree + 7 * (int) std::lround ((degree - frame.bars[3].degree) / 7.0);
            if (last && half == 1 && std::abs (home - degree) <= 2 && home >= lowest && home <= highest)
                degree = home;
            walker.degree = degree;
            detail::writeNote (song, onsets[i], length, barPitch (frame, bar, 48, degree), 64 + (strong ? 6 : 0), guideLayer);
        }
    }
}

} // namespace tq::genre
