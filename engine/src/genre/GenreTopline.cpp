// The topline of a genre idea: a motif on the loop's own grid (its triplets
// or sixteenths, its swing), moving by steps and repeated notes, chord tones
// on beats 1 and 3, with a hook: bars 3-4 bring back the rhythm of bars 1-2
// with a changed ending. The answer: a short phrase in the motif's gaps.

#include "genre/GenreFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tq::genre
{

std::vector<const Cell*> drawCells (const std::vector<Cell>& cells, juce::Random& draw, int beats, int busier)
{
    std::vector<int> weights;
    int total = 0;
    for (const auto& c : cells)
    {
        const int notes = (int) std::count (c.steps, c.steps + std::strlen (c.steps), 'x');
        int w = c.weight * 4;
        if (notes == 0)
            w = std::max (1, w - 3 * busier);
        else if (notes >= 2)
            w = std::max (1, w + 2 * busier * (notes - 1));
        weights.push_back (w);
        total += w;
    }
    std::vector<const Cell*> drawn;
    for (int b = 0; b < beats; ++b)
    {
        int pick = draw.nextInt (total);
        size_t i = 0;
        while (pick >= weights[i])
            pick -= weights[i++];
        drawn.push_back (&cells[i]);
    }
    return drawn;
}

std::vector<double> cellOnsets (const Feel& feel, const std::vector<const Cell*>& cells, double from)
{
    std::vector<double> onsets;
    for (size_t b = 0; b < cells.size(); ++b)
    {
        const auto* steps = cells[b]->steps;
        const double unit = 1.0 / (double) std::strlen (steps);
        for (size_t j = 0; steps[j] != 0; ++j)
            if (steps[j] == 'x')
                onsets.push_back (swung (feel, from + (double) b + unit * (double) j));
    }
    return onsets;
}

int Walker::next (juce::Random& draw, int lowest, int highest)
{
    const int roll = draw.nextInt (100);
    int move = 0;
    if (roll < repeatPercent)
        move = 0;
    else if (roll < repeatPercent + leapPercent)
        move = 3 + draw.nextInt (2);
    else if (roll < repeatPercent + leapPercent + thirdPercent)
        move = 2;
    else
        move = 1;
    if (move > 0 && draw.nextInt (100) < 35)
        direction = -direction;
    if (degree + direction * move > highest || degree + direction * move < lowest)
        direction = -direction;
    degree = std::clamp (degree + direction * move, lowest, highest);
    return degree;
}

int busierFor (const GenreFrame& frame)
{
    int busier = frame.density - 1;
    if (frame.intent == intentEnergyHook)
        ++busier;
    if (frame.intent == intentRoomForVoice)
        --busier;
    return std::clamp (busier, -2, 2);
}

namespace
{

constexpr double phraseBeats = 8.0;
constexpr int cellsPerPhrase = 6; // the motif sings six beats of each two bars; the answer has the rest
constexpr int changedFrom = 4;    // bars 3-4 take a new rhythm from this beat of the phrase on

int barOf (double beat)
{
    return std::clamp ((int) std::floor (beat / 4.0), 0, 3);
}

// The degree (above the key note + 48) whose pitch is nearest `pitch` in bar 0.
int degreeNear (const GenreFrame& frame, int pitch)
{
    int best = 0;
    for (int d = -7; d < 28; ++d)
        if (std::abs (barPitch (frame, 0, 48, d) - pitch) < std::abs (barPitch (frame, 0, 48, best) - pitch))
            best = d;
    return best;
}

// Degrees the pentatonic leaves out (the second and sixth in minor, the
// fourth and seventh in major).
bool outsidePentatonic (const GenreFrame& frame, int degree)
{
    const int step = ((degree % 7) + 7) % 7;
    return frame.minor ? (step == 1 || step == 5) : (step == 3 || step == 6);
}

// Lengths: legato to the next note, never over a bar line, the phrase's last
// note held a little.
std::vector<double> lengthsOf (const std::vector<double>& onsets, double phraseEnd)
{
    std::vector<double> lengths;
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const double barEnd = 4.0 * (barOf (onsets[i]) + 1) - 0.02;
        const bool last = i + 1 == onsets.size() || onsets[i + 1] >= phraseEnd;
        const double next = last ? std::min (onsets[i] + 1.0, phraseEnd - 1.25) : onsets[i + 1];
        lengths.push_back (std::clamp (std::min (next - onsets[i], barEnd - onsets[i]) * (last ? 1.0 : 0.9), 0.1, 1.25));
    }
    return lengths;
}

// The note sounding over beat 1 or 3 of its bar is a chord tone.
bool holdsStrongBeat (double onset, double length)
{
    for (double strong = 4.0 * barOf (onset); strong < 4.0 * barOf (onset) + 4.0; strong += 2.0)
        if (onset <= strong + 1e-6 && onset + length > strong + 1e-6)
            return true;
    return false;
}

struct Phrase
{
    std::vector<const Cell*> cells;
    std::vector<double> onsets;
};

Phrase firstPhrase (const GenreFrame& frame, const std::vector<Cell>& cells, juce::Random& draw, int busier)
{
    Phrase p;
    p.cells = drawCells (cells, draw, cellsPerPhrase, busier);
    // A motif needs a few notes to be one.
    for (int tries = 0; tries < 8 && cellOnsets (frame.feel, p.cells, 0.0).size() < 5; ++tries)
        p.cells = drawCells (cells, draw, cellsPerPhrase, busier + 1);
    p.onsets = cellOnsets (frame.feel, p.cells, 0.0);
    return p;
}

// The answering phrase: the first beats' rhythm again, a new ending.
Phrase secondPhrase (const GenreFrame& frame, const Phrase& first, const std::vector<Cell>& cells, juce::Random& draw, int busier)
{
    Phrase p;
    p.cells = first.cells;
    const bool catchy = frame.intent == intentCatchier;
    const int from = catchy ? changedFrom + 1 : changedFrom - (draw.nextInt (4) == 0 ? 1 : 0);
    for (int tries = 0; tries < 12; ++tries)
    {
        const auto ending = drawCells (cells, draw, cellsPerPhrase - from, busier);
        std::copy (ending.begin(), ending.end(), p.cells.begin() + from);
        if (! std::equal (p.cells.begin() + from, p.cells.end(), first.cells.begin() + from,
                          [] (const Cell* a, const Cell* b) { return std::strcmp (a->steps, b->steps) == 0; }))
            break;
    }
    p.onsets = cellOnsets (frame.feel, p.cells, phraseBeats);
    return p;
}

} // namespace

void writeGenreMotif (Song& song, const GenreFrame& frame, juce::Random draw)
{
    const auto& topline = frame.style->topline;
    const auto& cells = frame.feel.triplets ? topline.triplets : topline.sixteenths;
    const int busier = busierFor (frame);
    const auto first = firstPhrase (frame, cells, draw, busier);
    const auto second = secondPhrase (frame, first, cells, draw, busier);

    std::vector<double> onsets = first.onsets;
    onsets.insert (onsets.end(), second.onsets.begin(), second.onsets.end());
    if (frame.intent == intentFollowHits)
        for (auto& t : onsets)
            for (const auto& a : frame.feel.accents)
                if (std::abs (a.beat - t) < 0.13)
                {
                    t = a.beat;
                    break;
                }
    std::vector<double> lengths;
    for (const auto* phrase : { &first, &second })
    {
        const double end = phrase == &first ? phraseBeats : 2.0 * phraseBeats;
        const auto l = lengthsOf (phrase->onsets, end);
        lengths.insert (lengths.end(), l.begin(), l.end());
    }

    const int lowest = degreeNear (frame, topline.lowest), highest = degreeNear (frame, topline.highest);
    Walker walker;
    walker.degree = nearestChordDegree (frame, 0, (lowest + highest) / 2);
    std::vector<int> degrees;
    const size_t firstCount = first.onsets.size();
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const int bar = barOf (onsets[i]);
        const double inPhrase = onsets[i] - (i < firstCount ? 0.0 : phraseBeats);
        int degree;
        if (i >= firstCount && inPhrase < changedFrom && i - firstCount < firstCount)
            degree = degrees[i - firstCount]; // the hook comes back
        else
            degree = i == 0 ? walker.degree : walker.next (draw, lowest, highest);
        const bool strong = holdsStrongBeat (onsets[i], lengths[i]);
        if (strong)
        {
            // The chord tone the way the line moves; where that is a fourth
            // away, now and then the step itself passes over the beat.
            const int snapped = nearestChordDegree (frame, bar, degree, walker.direction);
            const bool far = i > 0 && std::abs (snapped - degrees.back()) > 2;
            degree = far && std::abs (degree - degrees.back()) <= 1 && draw.nextInt (3) == 0 ? degree : snapped;
        }
        else if (topline.pentatonic && outsidePentatonic (frame, degree))
            degree += walker.direction;
        // The phrases end on a chord tone: the first open, the second on the root.
        const bool lastOfFirst = i + 1 == firstCount, lastOfAll = i + 1 == onsets.size();
        // Both come from the note before by a step or a third.
        const int before = i > 0 ? degrees.back() : degree;
        if (lastOfFirst)
            degree = nearestChordDegree (frame, bar, before + walker.direction, walker.direction);
        if (lastOfAll)
        {
            const int rootDegree = frame.bars[(size_t) bar].degree;
            const int home = rootDegree + 7 * (int) std::lround ((before - rootDegree) / 7.0);
            degree = std::abs (home - before) <= 2 ? home : nearestChordDegree (frame, bar, before - walker.direction, -walker.direction);
        }
        degree = std::clamp (degree, lowest - 2, highest + 1);
        walker.degree = degree;
        degrees.push_back (degree);
        const int velocity = std::abs (onsets[i] - std::round (onsets[i])) < 0.02 ? 96 : 84;
        detail::writeNote (song, onsets[i], lengths[i], barPitch (frame, bar, 48, degree), velocity - 4 + draw.nextInt (9), motifLayer);
    }
}

void writeGenreAnswer (Song& song, const GenreFrame& frame, juce::Random draw)
{
    const bool sparse = busierFor (frame) < 0;
    for (double end : { phraseBeats, 2.0 * phraseBeats })
    {
        if (sparse && end < 2.0 * phraseBeats)
            continue;
        double free = end - phraseBeats + 2.0;
        int lastPitch = 72;
        for (const auto& n : song.notes)
            if (n.layer == motifLayer && n.beat < end)
            {
                free = std::max (free, n.beat + n.duration);
                lastPitch = n.pitch;
            }
        // A phrase of its own each time: its pace, a late start, its shape.
        const double unit = frame.feel.unit();
        double step = unit * (1.0 + draw.nextInt (3));
        const auto firstPlace = [free] (double s) { return std::ceil ((free + 0.05) / s) * s; };
        while (step > unit + 1e-9 && firstPlace (step) + step + 0.2 > end)
            step -= unit;
        double at = firstPlace (step) + step * draw.nextInt (2);
        if (at + step + 0.2 > end)
            at = firstPlace (step);
        const int bar = barOf (end - 1.0);
        const int wanted = 2 + draw.nextInt (3);
        const int shape = draw.nextInt (4);
        static constexpr int moves[4][5] = { { 0, -1, -1, -1, -1 }, { 0, 1, 1, -1, 1 }, { 0, 1, -1, -1, 1 }, { 0, 0, -1, -1, 0 } };
        // From a chord tone above the motif's end, an octave higher than it sings.
        int degree = nearestChordDegree (frame, bar, degreeNear (frame, lastPitch) + 5 + draw.nextInt (3));
        int written = 0;
        for (; written < wanted && at + 0.2 <= end; at += step, ++written)
        {
            degree += moves[shape][written];
            const bool last = written + 1 == wanted || at + step + 0.2 > end;
            const int d = last ? nearestChordDegree (frame, bar, degree) : degree;
            const double t = swung (frame.feel, at);
            const double length = std::min (step * (last ? 1.5 : 0.8), end - t - 0.02);
            detail::writeNote (song, t, length, barPitch (frame, bar, 48, d), 66 - 3 * written, answerLayer);
        }
        // Too little room for two notes: none.
        if (written == 1)
            song.notes.pop_back();
    }
}

} // namespace tq::genre
