// A genre idea's frame: the loop's feel (its grid, swing and kicks) and the
// idea's chords, drawn from the genre's progressions.

#include "genre/GenreFrame.h"

#include "Genres.h"

#include <algorithm>
#include <cmath>

namespace tq::genre
{
namespace
{

// The document seeds idea i of a set with the set's seed plus this times i.
constexpr unsigned int ideaSeedStep = 193u;
// Ideas i and i + 1 take progressions this far apart in the pool (pools of
// six to eight, so the first six ideas never repeat one).
constexpr int progressionStride = 5;

unsigned int mixed (unsigned int x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

double fractionOf (double beat)
{
    return beat - std::floor (beat);
}

// A progression with a chord from outside the key: the darker colours of a pool.
bool borrows (const Chords& chords)
{
    return std::any_of (chords.begin(), chords.end(), [] (const Chord& c) { return c.accidental != 0 || c.quality != ChordQuality::key; });
}

Chords chooseChords (const GenreStyle& style, bool minor, unsigned int seed, int recipe, const Settings& settings)
{
    if (! settings.progression.isAutomatic())
        return progressionChords (settings.progression, style.direction, settings.intent);

    const auto& pool = minor ? style.minorPool : style.majorPool;
    const unsigned int setSeed = seed - ideaSeedStep * (unsigned int) recipe;
    const int start = (int) (mixed (setSeed) % (unsigned int) pool.size());
    if (settings.intent == intentDarker)
    {
        std::vector<const Chords*> dark;
        for (const auto& p : pool)
            if (borrows (p))
                dark.push_back (&p);
        if (! dark.empty())
            return *dark[(size_t) (start + recipe) % dark.size()];
    }
    return pool[(size_t) (start + progressionStride * recipe) % pool.size()];
}

std::vector<Accent> demoAccents (const GenreStyle& style)
{
    std::vector<Accent> accents;
    for (int bar = 0; bar < 4; ++bar)
        for (const auto& hit : style.demoBar)
        {
            double beat = 4.0 * bar + hit.beat;
            const double f = fractionOf (hit.beat);
            if (! style.demoTriplets && (std::abs (f - 0.25) < 1e-6 || std::abs (f - 0.75) < 1e-6))
                beat += style.demoSwing;
            accents.push_back ({ beat, hit.strength, hit.low });
        }
    std::stable_sort (accents.begin(), accents.end(), [] (const Accent& a, const Accent& b) { return a.beat < b.beat; });
    // A hat under a kick or a snare is that drum's hit.
    std::vector<Accent> merged;
    for (const auto& a : accents)
    {
        if (! merged.empty() && std::abs (a.beat - merged.back().beat) < 0.02)
        {
            if (a.strength > merged.back().strength)
                merged.back() = a;
            continue;
        }
        merged.push_back (a);
    }
    return merged;
}

// The topline's grid and swing from the loop's light strokes (its hats):
// triplets, or sixteenths and eighths as late as the loop plays them.
void measureGrid (Feel& feel, const Rhythm& rhythm)
{
    const auto groove = grooveFeel (rhythm);
    feel.triplets = groove.inTriplets();
    if (feel.triplets || groove.strokes == 0)
        return;
    constexpr double eighth = 0.5, straight = 0.5;
    if (groove.sixteenthShare > 0.0)
        feel.swing = std::clamp (eighth * (groove.swing - straight), 0.0, 0.125); // the off-beat sixteenth's lateness in beats
    else if (groove.eighthShare > 0.0)
        feel.eighthSwing = std::clamp (groove.swing - straight, 0.0, 0.2);
    if (feel.swing < 0.015)
        feel.swing = 0.0;
    if (feel.eighthSwing < 0.02)
        feel.eighthSwing = 0.0;
}

} // namespace

Feel measureFeel (const Rhythm& rhythm, const GenreStyle& style)
{
    Feel feel;
    feel.bpm = isPlayableBpm (rhythm.sourceBpm) ? rhythm.sourceBpm : 120.0;
    if (rhythm.hits.empty())
    {
        feel.accents = demoAccents (style);
        feel.triplets = style.demoTriplets;
        feel.swing = style.demoSwing;
    }
    else
    {
        for (const auto& hit : rhythm.hits)
            if (hit.beat >= 0.0 && hit.beat < 16.0)
                feel.accents.push_back (hit);
        std::stable_sort (feel.accents.begin(), feel.accents.end(), [] (const Accent& a, const Accent& b) { return a.beat < b.beat; });
        measureGrid (feel, rhythm);
    }
    feel.kicks = bassKicks (feel.accents);
    return feel;
}

double swung (const Feel& feel, double beat)
{
    if (feel.triplets)
        return beat;
    const double f = fractionOf (beat);
    if (std::abs (f - 0.25) < 1e-6 || std::abs (f - 0.75) < 1e-6)
        return beat + feel.swing;
    if (std::abs (f - 0.5) < 1e-6)
        return beat + feel.eighthSwing;
    return beat;
}

GenreFrame genreFrame (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int recipe, int variation, const Settings& settings)
{
    GenreFrame frame;
    frame.style = &genreStyle (settings.genre);
    frame.root = std::clamp (root, 0, 11);
    frame.minor = minor;
    frame.recipe = std::clamp (recipe, 0, 7);
    frame.seed = seed;
    frame.variation = (unsigned int) variation;
    frame.intent = settings.intent;
    frame.density = std::clamp (settings.density, 0, 2);
    frame.voicing = settings.voicing;
    frame.chosenChords = ! settings.progression.isAutomatic();
    frame.chords = chooseChords (*frame.style, minor, seed, frame.recipe, settings);
    for (size_t bar = 0; bar < frame.bars.size(); ++bar)
        frame.bars[bar] = detail::chordShape (minor, frame.chords[bar]);
    frame.feel = measureFeel (rhythm, *frame.style);
    return frame;
}

detail::Frame classicView (const GenreFrame& frame)
{
    detail::Frame view;
    view.root = frame.root;
    view.minor = frame.minor;
    view.scale = detail::scaleOf (frame.minor);
    view.style = frame.style->direction;
    view.intent = frame.intent;
    view.bars = frame.bars;
    view.chosenChords = frame.chosenChords;
    view.voicing = frame.voicing;
    view.accents = frame.feel.accents;
    return view;
}

juce::Random drawFor (const GenreFrame& frame, int layer, int salt)
{
    const auto mix = (juce::int64) frame.seed * 1000003LL + (juce::int64) frame.variation * 7919LL + (juce::int64) layer * 104729LL +
                     (juce::int64) salt * 15485863LL + (juce::int64) frame.recipe * 31LL;
    return juce::Random (mix);
}

int barPitch (const GenreFrame& frame, int bar, int base, int degree)
{
    const auto& shape = frame.bars[(size_t) std::clamp (bar, 0, 3)];
    return detail::degreePitch (shape.scale, frame.root + base, degree);
}

int nearestChordDegree (const GenreFrame& frame, int bar, int degree, int towards)
{
    const auto& shape = frame.bars[(size_t) std::clamp (bar, 0, 3)];
    // The triad's tones: root, third (or suspended tone) and fifth.
    const auto inTriad = [&] (int d)
    {
        const int above = (((d - shape.degree) % 7) + 7) % 7;
        return above == 0 || above == shape.thirdStep || above == 4;
    };
    const int first = towards > 0 ? 1 : -1;
    for (int distance = 0; distance <= 3; ++distance)
    {
        if (inTriad (degree + first * distance))
            return degree + first * distance;
        if (inTriad (degree - first * distance))
            return degree - first * distance;
    }
    return degree;
}

} // namespace tq::genre
