// A genre idea's section in its part of the song (SectionRoles): its chords,
// its material from the genre composer (the same recipe and seed, the
// section's chords and density), each layer played as its role says, and
// every note kept on its bar's scale, the motif on chord tones on beats 1
// and 3.

#include "SectionHarmony.h"
#include "SectionRoles.h"
#include "SongSections.h"
#include "SongTidy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq::detail
{
namespace
{

constexpr double barBeats = 4.0;
constexpr int lowestVerseMotif = 48; // a verse line an octave down stays above the chords' floor
constexpr int highestLiftedMotif = 96;
constexpr int highestDoubledChord = 96;
constexpr int lowestDroppedChord = 40;
constexpr double heldBass = 3.5;
constexpr int risingSemitonesPerBar = 2;
constexpr int risingVelocityPerBar = 3;
constexpr int liftVelocity = 6;

// Chords that lead into a chorus, by mode: the subdominant and the sixth
// climbing to the seventh or the dominant.
const std::array<Chords, 3>& leadInChords (bool minor)
{
    static const std::array<Chords, 3> inMinor { { { 3, 3, 5, 6 }, { 5, 5, 6, 6 }, { 3, 5, 6, 6 } } };
    static const std::array<Chords, 3> inMajor { { { 3, 3, 4, 4 }, { 5, 5, 3, 4 }, { 1, 1, 3, 4 } } };
    return minor ? inMinor : inMajor;
}

Chords leadIn (const Song& idea, const Chords& own)
{
    const auto& choices = leadInChords (idea.minor);
    for (size_t i = 0; i < choices.size(); ++i)
    {
        const auto& chords = choices[(idea.seed + i) % choices.size()];
        if (chords != own)
            return chords;
    }
    return choices[0];
}

// Another progression of the genre's, neither the idea's nor the pre-chorus's.
Chords fromGenrePool (const Song& idea, const Chords& own, const Chords& before)
{
    const auto& pool = genreProgressions (idea.genre, idea.minor);
    for (size_t i = 0; i < pool.size(); ++i)
    {
        const auto& chords = pool[(idea.seed / 3 + i) % pool.size()];
        if (chords != own && chords != before)
            return chords;
    }
    return { 5, 3, 0, 6 };
}

Chords chordsOf (const Song& idea, const Settings& settings, const SectionChords& chosen, int kind)
{
    if (chosen[(size_t) kind])
        return *chosen[(size_t) kind];
    const auto own = ideaChords (idea, settings);
    switch (sectionRoles()[(size_t) kind].chords)
    {
    case ChordsFrom::leadIn:
        return leadIn (idea, own);
    case ChordsFrom::genrePool:
        return fromGenrePool (idea, own, chosen[preChorusSection] ? *chosen[preChorusSection] : leadIn (idea, own));
    case ChordsFrom::idea:
    default:
        return own;
    }
}

std::vector<Note> composedOver (const Song& idea, const Rhythm& rhythm, Settings settings, const Chords& chords, int density, int variation)
{
    settings.genre = idea.genre;
    settings.progression = chosenProgression (chords);
    settings.density = density;
    return composeInGenre (rhythm, idea.root, idea.minor, idea.seed, idea.recipe, variation, settings).notes;
}

std::vector<Note> layerOf (const std::vector<Note>& notes, int layer)
{
    std::vector<Note> picked;
    for (const auto& n : notes)
        if (n.layer == layer)
            picked.push_back (n);
    std::stable_sort (picked.begin(), picked.end(), [] (const Note& a, const Note& b) { return a.beat < b.beat; });
    return picked;
}

int level (int velocity, double factor)
{
    return std::clamp ((int) std::lround (velocity * factor), 1, 127);
}

// The four bars repeated over the section, each note where it lands.
template <typename Play>
void overSection (const std::vector<Note>& material, int bars, std::vector<Note>& out, Play&& play)
{
    const double beats = bars * barBeats;
    for (int pass = 0; ideaBeats * pass < beats; ++pass)
        for (auto note : material)
        {
            const double within = note.beat;
            note.beat += ideaBeats * pass;
            if (note.beat >= beats)
                continue;
            note.duration = std::min (note.duration, beats - note.beat);
            play (note, within, pass);
            if (note.duration > 0.0)
                out.push_back (note);
        }
}

// A line with room for a voice: a note every beat and a half at most, then
// an octave down where it stays clear of the chords' floor, else a fourth
// down (its notes on beats 1 and 3 then go to the chord tones).
void sparseAndLower (const std::vector<Note>& material, int bars, std::vector<Note>& out)
{
    constexpr double leastGap = 1.5;
    std::vector<Note> sparse;
    double lastKept = -std::numeric_limits<double>::infinity();
    for (const auto& n : material)
        if (n.beat >= lastKept + leastGap - 1e-6)
        {
            sparse.push_back (n);
            lastKept = n.beat;
        }
    const auto lowest = std::min_element (sparse.begin(), sparse.end(), [] (const Note& a, const Note& b) { return a.pitch < b.pitch; });
    const int down = lowest != sparse.end() && lowest->pitch - 12 >= lowestVerseMotif ? 12 : 5;
    overSection (sparse, bars, out, [down] (Note& n, double, int) { n.pitch -= down; });
}

// The line climbs into the chorus: each bar sits two semitones above the
// one before, whatever the line's own contour, and a little louder.
void rise (const std::vector<Note>& material, int bars, std::vector<Note>& out)
{
    std::array<double, 4> sum {}, count {};
    for (const auto& n : material)
    {
        const auto bar = (size_t) std::clamp ((int) std::floor (n.beat / barBeats), 0, 3);
        sum[bar] += n.pitch;
        ++count[bar];
    }
    const double start = count[0] > 0 ? sum[0] / count[0] : 0.0;
    overSection (material, bars, out,
                 [&] (Note& n, double within, int)
                 {
                     const int bar = (int) std::floor (n.beat / barBeats);
                     const auto own = (size_t) std::clamp ((int) std::floor (within / barBeats), 0, 3);
                     const double mean = count[own] > 0 ? sum[own] / count[own] : start;
                     n.pitch += (int) std::lround (start + risingSemitonesPerBar * bar - mean);
                     n.velocity = std::min (127, n.velocity + risingVelocityPerBar * bar);
                 });
}

void playMotif (const std::vector<Note>& material, MotifPlay how, int bars, std::vector<Note>& out)
{
    if (how == MotifPlay::sparseLower)
    {
        sparseAndLower (material, bars, out);
        return;
    }
    if (how == MotifPlay::rising)
    {
        rise (material, bars, out);
        return;
    }
    overSection (material, bars, out,
                 [how] (Note& n, double within, int)
                 {
                     if ((how == MotifPlay::hint && (within < 8.0 || ((int) within) % 4 != 0)) ||
                         (how == MotifPlay::firstHalf && within >= 8.0))
                         n.duration = 0.0;
                 });
}

// Each bar's chord as one held attack, from the chord notes starting in it,
// with its root in the pad where the part left it to the bass: a held chord
// is heard for what it is.
void holdChords (const std::vector<Note>& material, bool dropTop, int bars, const SectionHarmony& harmony, std::vector<Note>& out)
{
    const double beats = bars * barBeats;
    for (int bar = 0; bar < bars; ++bar)
    {
        std::vector<int> pitches;
        int velocity = 0;
        for (const auto& n : material)
            if ((int) std::floor (n.beat / barBeats) == bar % 4)
            {
                pitches.push_back (n.pitch);
                velocity = std::max (velocity, n.velocity);
            }
        std::sort (pitches.begin(), pitches.end());
        pitches.erase (std::unique (pitches.begin(), pitches.end()), pitches.end());
        if (dropTop && pitches.size() > 2 && pitches.back() - 12 >= lowestDroppedChord)
            pitches.back() -= 12;
        const auto& tones = harmony[(size_t) (bar % 4)].chordTones;
        const auto hasRoot = [&] { return std::any_of (pitches.begin(), pitches.end(), [&] (int p) { return p % 12 == tones.front(); }); };
        if (! pitches.empty() && ! tones.empty() && ! hasRoot())
        {
            const int lowest = *std::min_element (pitches.begin(), pitches.end());
            pitches.push_back (lowest + ((tones.front() - lowest % 12) + 12) % 12);
        }
        for (const int p : pitches)
            out.push_back ({ bar * barBeats, std::min (barBeats, beats - bar * barBeats), p, velocity, chordLayer });
    }
}

void playChords (const std::vector<Note>& material, ChordPlay how, int bars, const SectionHarmony& harmony, std::vector<Note>& out)
{
    if (how == ChordPlay::pad || how == ChordPlay::lowPad)
    {
        holdChords (material, how == ChordPlay::lowPad, bars, harmony, out);
        return;
    }
    const size_t first = out.size();
    overSection (material, bars, out, [] (Note&, double, int) {});
    if (how != ChordPlay::fuller)
        return;
    // The top voice of the attacks on beats 1 and 3 an octave up: the chorus
    // opens out without a busy part growing busier.
    std::vector<Note> doubled;
    for (size_t i = first; i < out.size(); ++i)
    {
        const auto& n = out[i];
        const bool isTop = std::none_of (out.begin() + (std::ptrdiff_t) first, out.end(),
                                         [&n] (const Note& o) { return std::abs (o.beat - n.beat) < 1e-6 && o.pitch > n.pitch; });
        if (isTop && onStrongBeat (n.beat) && n.pitch + 12 <= highestDoubledChord)
            doubled.push_back ({ n.beat, n.duration, n.pitch + 12, level (n.velocity, 0.8), chordLayer });
    }
    out.insert (out.end(), doubled.begin(), doubled.end());
}

void playBass (const std::vector<Note>& material, BassPlay how, int bars, std::vector<Note>& out)
{
    const double beats = bars * barBeats;
    if (how == BassPlay::simple)
    {
        for (int bar = 0; bar < bars; ++bar)
        {
            const auto first = std::find_if (material.begin(), material.end(),
                                             [bar] (const Note& n) { return (int) std::floor (n.beat / barBeats) == bar % 4; });
            if (first != material.end())
                out.push_back ({ bar * barBeats, std::min (heldBass, beats - bar * barBeats), first->pitch, first->velocity, bassLayer });
        }
        return;
    }
    const double silentFrom = how == BassPlay::restsAtEnd ? beats - 2.0 : beats;
    overSection (material, bars, out,
                 [silentFrom] (Note& n, double, int)
                 { n.duration = n.beat >= silentFrom ? 0.0 : std::min (n.duration, silentFrom - n.beat); });
}

// The last chorus lifts: the hook an octave up where it fits, else a new top
// line over it, a chord tone above each of its notes on beats 1 and 3.
void lift (std::vector<Note>& notes, const SectionHarmony& harmony)
{
    int highest = 0;
    for (const auto& n : notes)
        if (n.layer == motifLayer)
            highest = std::max (highest, n.pitch);
    const bool octaveFits = highest + 12 <= highestLiftedMotif;
    std::vector<Note> topLine;
    for (auto& n : notes)
    {
        n.velocity = std::min (127, n.velocity + liftVelocity);
        if (n.layer != motifLayer)
            continue;
        if (octaveFits)
            n.pitch += 12;
        else if (onStrongBeat (n.beat))
            topLine.push_back ({ n.beat, std::min (n.duration, 1.0), nearestOf (n.pitch + 4, barAt (harmony, n.beat).chordTones),
                                 level (n.velocity, 0.75), answerLayer });
    }
    notes.insert (notes.end(), topLine.begin(), topLine.end());
}

} // namespace

Song genreSection (const Song& idea, const Rhythm& rhythm, const Settings& settings, const SectionChords& chosen, const SectionPlace& place)
{
    const int kind = std::clamp (place.kind, 0, sectionKindCount - 1);
    const auto& role = sectionRoles()[(size_t) kind];
    const auto chords = chordsOf (idea, settings, chosen, kind);
    const bool ideaHarmony = chords == ideaChords (idea, settings);

    // The hook is the idea while the section plays its chords; over other
    // chords, or regenerated, the recipe's next take over the section's.
    const auto hook =
        ideaHarmony && place.revision == 0 ? idea.notes : composedOver (idea, rhythm, settings, chords, settings.density, place.revision);
    const auto motif = place.occurrence > 0 ? role.laterMotif : role.motif;
    const bool needsOwn = motif == From::own || role.chordsLayer == From::own || role.bass == From::own || role.guide == From::own;
    const auto own = needsOwn ? composedOver (idea, rhythm, settings, chords, role.density, role.ownVariation + 4 * place.revision)
                              : std::vector<Note> {};
    const auto from = [&] (From source, int layer) { return layerOf (source == From::hook ? hook : own, layer); };

    Song section = idea;
    section.notes.clear();
    section.sections.clear();
    section.sectionChords = {};
    section.beats = place.bars * barBeats;
    auto& notes = section.notes;

    if (motif != From::none)
        playMotif (from (motif, motifLayer), role.motifPlay, place.bars, notes);
    if (place.occurrence > 0) // only the motif is written yet
        for (auto& n : notes)
            n.pitch += role.laterLift;
    const auto harmony = harmonyOf (idea.root, idea.minor, chords);
    if (role.chordsLayer != From::none)
        playChords (from (role.chordsLayer, chordLayer), role.chordPlay, place.bars, harmony, notes);
    if (role.bass != From::none)
        playBass (from (role.bass, bassLayer), role.bassPlay, place.bars, notes);
    if (role.guide != From::none && role.guideLower)
        sparseAndLower (from (role.guide, guideLayer), place.bars, notes);
    else if (role.guide != From::none)
        overSection (from (role.guide, guideLayer), place.bars, notes, [] (Note&, double, int) {});
    if (role.answer != From::none && role.answerPlay != AnswerPlay::none)
    {
        const bool laterHalf = role.answerPlay == AnswerPlay::secondHalf;
        overSection (from (role.answer, answerLayer), place.bars, notes,
                     [laterHalf] (Note& n, double, int pass)
                     {
                         if (laterHalf && pass == 0)
                             n.duration = 0.0;
                     });
    }

    for (auto& n : notes)
        n.velocity = level (n.velocity, role.level);
    if (place.lastChorus)
        lift (notes, harmony);
    fitToHarmony (notes, harmony);
    clean (section);
    return section;
}

} // namespace tq::detail
