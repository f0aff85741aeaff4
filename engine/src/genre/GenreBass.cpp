// The bass layer of a genre idea: the 808 as trap and drill producers program
// it (on the kicks, held to the next, slides and octave jumps, the kicks'
// strength in its velocity), the dembow's tresillo, the boom-bap's upright
// with its approach notes and walking fill, an electric bass in eighths.
//
// A slide is written as two overlapping notes of different pitch: the later
// starts at least a sixteenth before the earlier ends (Genres.h).

#include "genre/GenreFrame.h"

#include <algorithm>
#include <cmath>

namespace tq::genre
{
namespace
{

using detail::lowerTo;
using detail::raiseTo;

constexpr double slideOverlap = 0.3; // beats the sliding note rings on under the next: more than a sixteenth
// A kick heard up to this many beats before a bar line is that bar's downbeat
// (an audio loop's kick lands a few milliseconds early): the 808 starts on the
// bar line, in the bar's chord.
constexpr double barLineEarly = 0.12;

double onGrid (const Feel& feel, double beat)
{
    if (feel.triplets)
        return std::round (beat * 3.0) / 3.0;
    return swung (feel, beat);
}

int bassPitch (const GenreFrame& frame, int bar, int degree)
{
    const auto& style = *frame.style;
    const int rootPitch = barPitch (frame, bar, 0, frame.bars[(size_t) bar].degree);
    const int register_ = lowerTo (raiseTo (rootPitch, style.bassLowest), style.bassHighest);
    return register_ + barPitch (frame, bar, 0, degree) - rootPitch;
}

int rootOf (const GenreFrame& frame, int bar)
{
    return bassPitch (frame, bar, frame.bars[(size_t) bar].degree);
}

int fifthOf (const GenreFrame& frame, int bar)
{
    return bassPitch (frame, bar, frame.bars[(size_t) bar].degree + 4);
}

// The step of this bar's scale next to the next bar's root, from below: what
// a bass player walks in on.
int approachInto (const GenreFrame& frame, int bar)
{
    const int next = (bar + 1) % 4;
    const int target = rootOf (frame, next);
    const int degree = frame.bars[(size_t) next].degree - 1;
    const int below = barPitch (frame, bar, 0, degree);
    return raiseTo (below, target - 11);
}

int kickVelocity (float strength)
{
    return std::clamp ((int) std::lround (58.0 + 62.0 * strength), 58, 122);
}

void held808 (std::vector<Note>& bass, const GenreFrame& frame, const BassPart& part)
{
    std::array<std::vector<size_t>, 4> inBar;
    for (int bar = 0; bar < 4; ++bar)
    {
        std::vector<Accent> kicks;
        for (auto k : frame.feel.kicks)
            if (k.beat >= 4.0 * bar - barLineEarly && k.beat < 4.0 * bar + 4.0 - 0.2)
            {
                k.beat = std::max (k.beat, 4.0 * bar);
                kicks.push_back (k);
            }
        // On alternate kicks: the 808 rings over the kick between.
        if (part.strongKicks)
            for (size_t i = 1; i < kicks.size(); ++i)
                kicks.erase (kicks.begin() + (std::ptrdiff_t) i);
        if (kicks.empty())
            kicks.push_back ({ 4.0 * bar, 0.8f, 1.0f });
        for (size_t i = 0; i < kicks.size(); ++i)
        {
            const double end = i + 1 < kicks.size() ? kicks[i + 1].beat : 4.0 * bar + 4.0;
            inBar[(size_t) bar].push_back (bass.size());
            bass.push_back ({ kicks[i].beat, end - kicks[i].beat, rootOf (frame, bar), kickVelocity (kicks[i].strength), bassLayer });
        }
        // The octave jump: the bar's last kick an octave up (a bar of one note lifted whole).
        if ((part.octaves >> bar & 1) != 0)
            bass[inBar[(size_t) bar].back()].pitch += 12;
    }

    const auto slide = [&] (size_t from, size_t into)
    {
        auto& a = bass[from];
        auto& b = bass[into];
        if (a.pitch == b.pitch)
            a.pitch += 12; // up an octave, and the slide brings it home
        a.duration = b.beat + slideOverlap - a.beat;
    };
    for (int bar = 0; bar < 3; ++bar)
        if ((part.slides >> bar & 1) != 0)
            slide (inBar[(size_t) bar].back(), inBar[(size_t) bar + 1].front());
    if ((part.slides >> 3 & 1) != 0 && inBar[3].size() > 1)
        slide (inBar[3][inBar[3].size() - 2], inBar[3].back());
}

void tresillo (std::vector<Note>& bass, const GenreFrame& frame)
{
    for (int bar = 0; bar < 4; ++bar)
        for (int half = 0; half < 2; ++half)
        {
            const double base = 4.0 * bar + 2.0 * half;
            bass.push_back ({ base, 0.4, rootOf (frame, bar), 100, bassLayer });
            bass.push_back ({ base + onGrid (frame.feel, 0.75), 0.4, rootOf (frame, bar), 84, bassLayer });
            bass.push_back (
                { base + onGrid (frame.feel, 1.5), 0.35, half == 1 ? fifthOf (frame, bar) : rootOf (frame, bar), 90, bassLayer });
        }
}

void pickup (std::vector<Note>& bass, const GenreFrame& frame)
{
    for (int bar = 0; bar < 4; ++bar)
    {
        const double base = 4.0 * bar;
        bass.push_back ({ base, 1.5, rootOf (frame, bar), 100, bassLayer });
        bass.push_back ({ base + onGrid (frame.feel, 1.75), 0.22, fifthOf (frame, bar), 80, bassLayer });
        bass.push_back ({ base + 2.0, 1.5, rootOf (frame, bar), 94, bassLayer });
        bass.push_back ({ base + onGrid (frame.feel, 3.75), 0.22, approachInto (frame, bar), 80, bassLayer });
    }
}

void approach (std::vector<Note>& bass, const GenreFrame& frame)
{
    for (int bar = 0; bar < 4; ++bar)
    {
        const double base = 4.0 * bar;
        // The last bar walks home: three steps down the scale into the tonic.
        const double lastOwn = bar == 3 ? 2.5 : 3.5;
        std::vector<Accent> kicks;
        for (const auto& k : frame.feel.kicks)
            if (k.beat >= base - 1e-6 && k.beat < base + lastOwn - 0.2)
                kicks.push_back (k);
        if (kicks.empty() || kicks.front().beat > base + 0.01)
            kicks.insert (kicks.begin(), { base, 0.8f, 1.0f });
        const double approachAt = base + onGrid (frame.feel, lastOwn);
        for (size_t i = 0; i < kicks.size(); ++i)
        {
            const double end = i + 1 < kicks.size() ? kicks[i + 1].beat : approachAt;
            bass.push_back ({ kicks[i].beat, std::max (end - kicks[i].beat - 0.05, 0.2), rootOf (frame, bar),
                              kickVelocity (kicks[i].strength), bassLayer });
        }
        if (bar < 3)
        {
            bass.push_back ({ approachAt, 0.4, approachInto (frame, bar), 78, bassLayer });
            continue;
        }
        const int home = frame.bars[0].degree, tonic = rootOf (frame, 0);
        for (int k = 0; k < 3; ++k)
            bass.push_back ({ base + onGrid (frame.feel, 2.5 + 0.5 * k), 0.42, raiseTo (barPitch (frame, 3, 0, home + 3 - k), tonic + 1),
                              80 - 4 * k, bassLayer });
    }
}

void walking (std::vector<Note>& bass, const GenreFrame& frame)
{
    for (int bar = 0; bar < 4; ++bar)
    {
        const int degree = frame.bars[(size_t) bar].degree;
        const int line[4] = { rootOf (frame, bar), bassPitch (frame, bar, degree + 2), bassPitch (frame, bar, degree + 4),
                              approachInto (frame, bar) };
        for (int beat = 0; beat < 4; ++beat)
            bass.push_back ({ 4.0 * bar + beat, 0.9, line[beat], beat == 0 ? 98 : 84, bassLayer });
    }
}

void eighths (std::vector<Note>& bass, const GenreFrame& frame)
{
    for (int bar = 0; bar < 4; ++bar)
    {
        const int r = rootOf (frame, bar), f = fifthOf (frame, bar);
        const int line[8] = { r, r, f, r + 12, r, r, f, r + 12 };
        for (int k = 0; k < 8; ++k)
            bass.push_back ({ 4.0 * bar + onGrid (frame.feel, 0.5 * k), 0.42, line[k], k % 2 == 0 ? 96 : 80, bassLayer });
    }
}

} // namespace

void writeGenreBass (Song& song, const GenreFrame& frame, const BassPart& part)
{
    std::vector<Note> bass;
    switch (part.pattern)
    {
    case BassPattern::held808:
        held808 (bass, frame, part);
        break;
    case BassPattern::tresillo:
        tresillo (bass, frame);
        break;
    case BassPattern::pickup:
        pickup (bass, frame);
        break;
    case BassPattern::approach:
        approach (bass, frame);
        break;
    case BassPattern::walking:
        walking (bass, frame);
        break;
    case BassPattern::eighths:
        eighths (bass, frame);
        break;
    }
    // The octave jumps of the other patterns: the bar's last note.
    if (part.pattern != BassPattern::held808)
        for (int bar = 0; bar < 4; ++bar)
            if ((part.octaves >> bar & 1) != 0)
            {
                Note* last = nullptr;
                for (auto& n : bass)
                    if (n.beat >= 4.0 * bar && n.beat < 4.0 * bar + 4.0)
                        last = &n;
                if (last != nullptr && last->pitch + 12 <= 60)
                    last->pitch += 12;
            }
    for (const auto& n : bass)
        detail::writeNote (song, n.beat, n.duration, n.pitch, n.velocity, bassLayer);
}

} // namespace tq::genre
