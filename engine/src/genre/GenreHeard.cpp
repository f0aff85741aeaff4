#include "Genres.h"
#include "LoopStrokes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tq
{
namespace
{

constexpr int bars = 4;
constexpr double beatsPerBar = 4.0;

// How far from a position a stroke may sit and still be on it, in beats.
constexpr double onPosition = 0.06;

// A genre is heard when its score reaches this; below it the loop is classic.
constexpr double heardAt = 0.55;

// Kicks weigh low and are loud. A loud stroke that weighs low only in part
// is a snare played with a kick, and still marks the backbeat.
constexpr float kickLow = 0.5f;
constexpr float kickStrength = 0.6f;
constexpr float mixedLow = 0.7f;

// A bar's backbeat is on 2 and 4 when both are at least this share of its
// loudest snare; on 3 alone when 3 is this many times louder than 2 and 4.
constexpr double evenBackbeat = 0.5;
constexpr double aloneOnThree = 1.3;

// How much of the dembow's score a snare on 2 and 4 over it takes to Latin pop.
constexpr double popOverDembow = 0.5;

// A trap loop's score from its rolls alone, when its snare is not heard.
constexpr double rolledTrap = 0.65;
// What rolls add to a half-time snare heard in some of the bars.
constexpr double rollsWithSnare = 0.3;

// 1 within lo...hi BPM, down to 0 over `soft` beyond either end.
double tempoFit (double bpm, double lo, double hi, double soft)
{
    if (bpm < lo)
        return std::max (0.0, 1.0 - (lo - bpm) / soft);
    if (bpm > hi)
        return std::max (0.0, 1.0 - (bpm - hi) / soft);
    return 1.0;
}

double ramp (double value, double from, double to)
{
    return std::clamp ((value - from) / (to - from), 0.0, 1.0);
}

// The strokes of the loop, and the ones that may be its snares.
struct Roles
{
    std::vector<Accent> all, kicks, snares;
};

Roles rolesOf (const std::vector<Accent>& strokes)
{
    Roles roles;
    roles.all = strokes;
    float loudest = 0.0f;
    for (const auto& s : strokes)
        loudest = std::max (loudest, s.strength);
    for (const auto& s : strokes)
    {
        const bool kick = s.low > kickLow && s.strength >= kickStrength * loudest;
        if (kick)
            roles.kicks.push_back (s);
        if (! kick || s.low < mixedLow)
            roles.snares.push_back (s);
    }
    return roles;
}

// The share of cycles (of `cycle` beats, over the four bars) with a stroke at `position`.
double presence (const std::vector<Accent>& strokes, double position, double cycle)
{
    const int cycles = (int) std::lround (bars * beatsPerBar / cycle);
    int found = 0;
    for (int c = 0; c < cycles; ++c)
    {
        const double at = c * cycle + position;
        found +=
            std::any_of (strokes.begin(), strokes.end(), [at] (const Accent& s) { return std::abs (s.beat - at) <= onPosition; }) ? 1 : 0;
    }
    return (double) found / cycles;
}

// The mean over half bars of the loudest stroke on each sixteenth of the half bar.
std::array<double, 8> halfBarProfile (const std::vector<Accent>& strokes)
{
    std::array<double, 8> profile {};
    constexpr int halfBars = bars * 2;
    for (int h = 0; h < halfBars; ++h)
        for (int k = 0; k < 8; ++k)
        {
            const double at = h * 2.0 + k * 0.25;
            double loudest = 0.0;
            for (const auto& s : strokes)
                if (std::abs (s.beat - at) <= onPosition)
                    loudest = std::max (loudest, (double) s.strength);
            profile[(size_t) k] += loudest / halfBars;
        }
    return profile;
}

// The dembow: in every half bar a stroke on each beat and the 3+3+2 answer
// at 0.75 and 1.5, louder than the other off-beat sixteenths. 0...1.
double dembowPattern (const Roles& roles)
{
    const double answered = std::min (presence (roles.all, 0.75, 2.0), presence (roles.all, 1.5, 2.0));
    const double onBeats = std::min (presence (roles.all, 0.0, 2.0), presence (roles.all, 1.0, 2.0));
    const auto p = halfBarProfile (roles.all);
    const double answer = std::min (p[3], p[6]);
    // The eighths between may ring with a rim or hats; the other sixteenths may not.
    const double others = std::max ({ p[1], p[5], p[7], 1e-3 });
    return ramp (answered, 0.6, 0.9) * ramp (onBeats, 0.4, 0.9) * ramp (answer / others, 1.2, 2.0);
}

// What was heard of the loop: the figures the genres are scored by.
struct Heard
{
    double bpm = 0.0;
    GrooveFeel feel;
    double dembow = 0.0;     // 0...1
    double backbeat = 0.0;   // the share of bars with the backbeat on 2 and 4
    double twoAndFour = 0.0; // the share of bars with a snare on 2 and 4 and none on 3
    double halfTime = 0.0;   // the share of bars with it on 3 alone
    double skip = 0.0;       // the share of bars with drill's skipped snare late in beat 4
    double hatsPerBeat = 0.0;
    bool syncopatedKick = false;
};

double loudestAt (const std::vector<Accent>& strokes, double at)
{
    double loudest = 0.0;
    for (const auto& s : strokes)
        if (std::abs (s.beat - at) <= onPosition)
            loudest = std::max (loudest, (double) s.strength);
    return loudest;
}

// Bar by bar, where the snare falls: on 2 and 4, on 3 alone, and late in 4.
void measureBackbeat (const std::vector<Accent>& snares, Heard& heard)
{
    for (int bar = 0; bar < bars; ++bar)
    {
        const double start = bar * beatsPerBar;
        const double on2 = loudestAt (snares, start + 1.0), on3 = loudestAt (snares, start + 2.0), on4 = loudestAt (snares, start + 3.0);
        const double loudest = std::max ({ on2, on3, on4 });
        if (loudest <= 0.0)
            continue;
        if (std::min (on2, on4) >= evenBackbeat * loudest)
            heard.backbeat += 1.0 / bars;
        if (std::min (on2, on4) >= aloneOnThree * on3)
            heard.twoAndFour += 1.0 / bars;
        if (on3 >= aloneOnThree * std::max (on2, on4))
        {
            heard.halfTime += 1.0 / bars;
            const double late = std::max (
                { loudestAt (snares, start + 3.5), loudestAt (snares, start + 3.0 + 2.0 / 3.0), loudestAt (snares, start + 3.75) });
            if (late > std::max (on2, on4))
                heard.skip += 1.0 / bars;
        }
    }
}

Heard hear (const Rhythm& rhythm)
{
    Heard heard;
    heard.bpm = rhythm.sourceBpm;
    const auto strokes = detail::loopStrokes (rhythm);
    heard.feel = detail::grooveFeelOf (strokes);
    const auto roles = rolesOf (strokes);
    heard.dembow = dembowPattern (roles);

    measureBackbeat (roles.snares, heard);
    heard.hatsPerBeat = heard.feel.strokes / (bars * beatsPerBar);
    heard.syncopatedKick = std::max ({ presence (roles.kicks, 1.5, beatsPerBar), presence (roles.kicks, 1.75, beatsPerBar),
                                       presence (roles.kicks, 2.5, beatsPerBar) }) >= 0.5;
    return heard;
}

struct Score
{
    Genre genre;
    double score;
    juce::String evidence;
};

juce::String bpmText (double bpm)
{
    return juce::String (std::lround (bpm)) + " BPM, ";
}

std::vector<Score> scores (const Heard& h)
{
    const auto& feel = h.feel;
    const bool rolls = feel.rollShare > 0.0;
    const bool triplets = feel.inTriplets();
    const bool sparseHats = h.hatsPerBeat < 1.0 && ! rolls;
    // Trap and its kin are heard over hats; without any, a half-time snare is a slow backbeat.
    const double hats = h.feel.strokes > 0 ? 1.0 : 0.0;
    const double swing = feel.sixteenthShare >= 0.2 ? ramp (feel.swing, 0.555, 0.6) : 0.0;
    const auto bpm = bpmText (h.bpm);

    std::vector<Score> all;
    // The pop form of the dembow lays a snare on 2 and 4 (and none on 3) under
    // the 3+3+2 answer; the reggaeton's snare plays the answer alone.
    const double popBackbeat = h.twoAndFour * tempoFit (h.bpm, 90.0, 106.0, 4.0);
    all.push_back ({ dembowGenre, h.dembow * tempoFit (h.bpm, 88.0, 100.0, 6.0) * (1.0 - popOverDembow * popBackbeat),
                     bpm + "patron dembow en el bombo y la caja" });
    all.push_back (
        { latinPopGenre, 0.85 * h.dembow * tempoFit (h.bpm, 101.0, 106.0, 4.0), bpm + "patron dembow ligero, tempo de pop latino" });
    all.push_back ({ latinPopGenre, h.dembow * popBackbeat, bpm + "patron dembow con caja en 2 y 4, de pop latino" });

    const double trapTempo = tempoFit (h.bpm, 130.0, 170.0, 8.0);
    // Rolls over a loop without a backbeat are trap though its clap is lost on the 808's tail.
    const bool noBackbeat = h.backbeat < 0.25;
    const double trapPattern = rolls && noBackbeat ? std::max (std::min (1.0, h.halfTime + rollsWithSnare), rolledTrap) : h.halfTime;
    all.push_back ({ trapGenre, hats * trapPattern * trapTempo * ((triplets || h.skip >= 0.5) ? 0.6 : 1.0) * (sparseHats ? 0.7 : 1.0),
                     bpm + (h.halfTime >= 0.5 ? juce::String ("caja en el 3 (medio tiempo)") + (rolls ? ", redobles de hi-hat" : "")
                                              : juce::String ("redobles de hi-hat sobre el 808, sin caja en 2 y 4")) });
    all.push_back ({ drillGenre, hats * h.halfTime * tempoFit (h.bpm, 138.0, 146.0, 6.0) * ((triplets || h.skip >= 0.5) ? 1.0 : 0.4),
                     bpm + "medio tiempo con caja saltada" + (triplets ? " y hi-hats en tresillo" : "") });
    all.push_back ({ melodicRapGenre, hats * h.halfTime * trapTempo * (sparseHats ? 0.9 : 0.4), bpm + "medio tiempo con hi-hats escasos" });

    const double boomBapTempo = tempoFit (h.bpm, 76.0, 98.0, 6.0);
    const double boomBapFeel = swing > 0.0 ? 0.6 + 0.4 * swing : (h.syncopatedKick ? 0.45 : 0.3);
    all.push_back ({ boomBapGenre, h.backbeat * boomBapTempo * boomBapFeel,
                     bpm + "caja en 2 y 4" +
                         (swing > 0.0 ? ", semicorcheas con swing del " + juce::String (std::lround (feel.swing * 100.0)) + " %"
                                      : juce::String (", sin swing")) });
    // Trap-soul written at its slow tempo: the backbeat on 2 and 4 under fine straight hats.
    const bool fineStraightHats = feel.sixteenthShare + feel.tripletShare >= 0.3 && swing <= 0.0;
    all.push_back ({ melodicRapGenre,
                     0.55 * h.backbeat * tempoFit (h.bpm, 70.0, 90.0, 5.0) * (fineStraightHats && (rolls || triplets) ? 1.0 : 0.0),
                     bpm + "caja en 2 y 4 con hi-hats de trap, tempo lento" });
    return all;
}

juce::String classicEvidence (const Heard& h, bool anyStrokes)
{
    if (! anyStrokes)
        return isPlayableBpm (h.bpm) ? "sin golpes que escuchar: ritmo de demostracion" : "sin tempo valido: sin genero";
    juce::String pattern = h.backbeat >= 0.75 ? "caja en 2 y 4" : h.halfTime >= 0.75 ? "caja en el 3" : "sin patron de caja claro";
    return bpmText (h.bpm) + pattern + ": sin genero urbano claro";
}

} // namespace

HeardGenre hearGenre (const Rhythm& rhythm)
{
    HeardGenre heardGenre;
    // A tempo out of the playable range (a damaged project's) says nothing of a genre.
    const bool anyStrokes = (! rhythm.hits.empty() || rhythm.audio != nullptr) && isPlayableBpm (rhythm.sourceBpm);
    const auto heard = hear (rhythm);
    double best = 0.0;
    if (anyStrokes)
        for (const auto& s : scores (heard))
            if (s.score > best)
            {
                best = s.score;
                if (s.score >= heardAt)
                {
                    heardGenre.genre = s.genre;
                    heardGenre.evidence = s.evidence;
                }
            }
    if (heardGenre.genre == classicGenre)
    {
        heardGenre.confidence = 1.0 - best;
        heardGenre.evidence = classicEvidence (heard, anyStrokes);
    }
    else
        heardGenre.confidence = std::clamp (best, 0.0, 1.0);
    return heardGenre;
}

} // namespace tq
