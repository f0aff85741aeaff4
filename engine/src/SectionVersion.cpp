// One section of a song as a version of the idea: its four bars repeated, then
// each layer thinned, re-voiced or re-levelled for the kind of section.

#include "ChordShape.h"
#include "Engine.h"
#include "KeyScale.h"
#include "SongTidy.h"
#include "genre/GenreIdeas.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tq
{
namespace
{

// Where a source note lands and what the section rules need to know about it.
struct Placement
{
    double m = 0.0;                // beat within the idea
    int pass = 0;                  // which repetition of the idea's four bars
    int steps = 1;                 // degrees a pre-chorus motif climbs in this pass
    double room = 0.0;             // beats left in the section from the note's start
    const detail::KeyDegrees& key; // the scale of the note's bar
};

// The integer part of a beat position, toward zero.
int wholePart (double x)
{
    return (int) x;
}

// The note starts in half-beat slot 0, 3, 6, ... of the idea: a sparse,
// syncopated subset of a busy motif.
bool onEveryThirdHalfBeat (double m)
{
    return wholePart (2.0 * m) % 3 == 0;
}

// A quieter section: the product is truncated toward zero in double precision.
Note scaled (Note note, double factor)
{
    note.velocity = (int) (note.velocity * factor);
    return note;
}

std::optional<Note> introNote (Note note, const Placement& at)
{
    switch (note.layer)
    {
    case motifLayer:
        // Only the downbeats of the idea's third and fourth bars: a hint of the motif.
        if (at.m >= 8.0 && wholePart (at.m) % 4 == 0)
            return scaled (note, 0.72);
        return std::nullopt;
    case chordLayer:
        // Chords held on as a pad into the next bar.
        note.duration = std::min (at.room, 5.8);
        return scaled (note, 0.72);
    case answerLayer:
    case bassLayer:
    case guideLayer:
        return std::nullopt;
    default:
        return note;
    }
}

std::optional<Note> verseNote (Note note, const Placement& at)
{
    switch (note.layer)
    {
    case motifLayer:
        if (! onEveryThirdHalfBeat (at.m))
            return std::nullopt;
        break;
    case answerLayer:
        // The answer phrase waits for the verse's second half.
        if (at.pass == 0)
            return std::nullopt;
        break;
    case chordLayer:
    case bassLayer:
    case guideLayer:
        break;
    default:
        return note;
    }
    return scaled (note, 0.82);
}

std::optional<Note> preChorusNote (Note note, const Placement& at)
{
    if (note.layer == motifLayer)
    {
        // The motif climbs by scale steps and a little louder into the chorus.
        note.pitch = at.key.step (note.pitch, at.steps);
        note.velocity = std::min (note.velocity, 96) + 4;
    }
    else if (note.layer == bassLayer && at.m >= 12.0)
    {
        return std::nullopt; // the bass drops out for the last bar before the chorus
    }
    return note;
}

std::optional<Note> chorusNote (Note note)
{
    if (note.layer == motifLayer)
        note.velocity = std::min (note.velocity, 103) + 7;
    else if (note.layer == answerLayer)
        note.velocity = std::min (note.velocity, 76) + 14;
    return note;
}

std::optional<Note> bridgeNote (Note note, const Placement& at)
{
    switch (note.layer)
    {
    case motifLayer:
        if (at.m >= 8.0 && onEveryThirdHalfBeat (at.m))
            return scaled (note, 0.7);
        return std::nullopt;
    case chordLayer:
        // The same chords two steps higher: a change of colour away from the hook.
        note.pitch = at.key.step (note.pitch, 2);
        return scaled (note, 0.7);
    case answerLayer:
    case bassLayer:
        return std::nullopt;
    case guideLayer:
        return scaled (note, 0.7);
    default:
        return note;
    }
}

std::optional<Note> outroNote (Note note, const Placement& at)
{
    switch (note.layer)
    {
    case motifLayer:
        if (at.m < 8.0)
            return scaled (note, 0.65);
        return std::nullopt;
    case chordLayer:
        return scaled (note, 0.65);
    case answerLayer:
    case bassLayer:
    case guideLayer:
        return std::nullopt;
    default:
        return note;
    }
}

// The note as the section plays it, or nothing when the section leaves it out.
std::optional<Note> shapeForKind (int kind, const Note& note, const Placement& at)
{
    switch (kind)
    {
    case introSection:
        return introNote (note, at);
    case verseSection:
        return verseNote (note, at);
    case preChorusSection:
        return preChorusNote (note, at);
    case chorusSection:
        return chorusNote (note);
    case bridgeSection:
        return bridgeNote (note, at);
    case outroSection:
        return outroNote (note, at);
    default:
        return note;
    }
}

// Short answer notes one octave above the bar's chord tones, in the slots the
// motif leaves free. A covered slot still uses up its chord tone, so the hook
// keeps its shape when the motif interrupts it.
void addChorusHook (Song& section, const std::vector<Note>& source, int bars)
{
    static constexpr double slots[4] { 0.5, 1.75, 2.5, 3.5 };

    for (int b = 0; b < bars; ++b)
    {
        std::vector<int> tones;
        for (const auto& note : source)
            if (note.layer == chordLayer && wholePart (note.beat / 4.0) == b % 4)
                tones.push_back (note.pitch);
        std::sort (tones.begin(), tones.end());
        tones.erase (std::unique (tones.begin(), tones.end()), tones.end());
        if (tones.empty())
            continue;

        size_t k = 0;
        for (int j = 0; j < 4; ++j)
        {
            const double o = 4.0 * b + slots[j];
            const bool blocked =
                std::any_of (section.notes.begin(), section.notes.end(),
                             [o] (const Note& n) { return n.layer == motifLayer && n.beat < o + 0.22 && n.beat + n.duration > o - 0.1; });
            if (! blocked)
                section.notes.push_back ({ o, 0.18, tones[k] + 12, j % 2 == 1 ? 64 : 58, answerLayer });
            k = (k + 1) % tones.size();
        }
    }
}

} // namespace

Song sectionVersion (const Song& idea, const Rhythm& rhythm, Settings settings, int kind, int bars, int revision)
{
    Song section = idea;
    section.notes.clear();
    section.sections.clear();
    section.beats = bars * 4.0;

    // A regenerated section asks the composer for another variation of the
    // same idea: same seed and key, the revision as the variation number.
    std::vector<Note> fresh;
    const bool genreIdea = genre::isGenreIdea (idea);
    if (revision > 0 && genreIdea)
    {
        auto inGenre = settings;
        inGenre.genre = idea.genre;
        fresh = composeInGenre (rhythm, idea.root, idea.minor, idea.seed, idea.recipe, revision, inGenre).notes;
    }
    else if (revision > 0)
    {
        fresh = compose (rhythm, idea.root, idea.minor, idea.seed, revision, settings).notes;
    }
    const auto& source = revision > 0 ? fresh : idea.notes;

    // Notes move by the steps of their bar's scale, so a chord from outside
    // the key keeps its altered notes in every section.
    const auto chords =
        genreIdea ? genre::ideaChords (idea, settings) : progressionChords (settings.progression, idea.direction, settings.intent);
    std::vector<detail::KeyDegrees> barKeys;
    for (const auto& chord : chords)
        barKeys.emplace_back (idea.root, detail::chordShape (idea.minor, chord).scale);
    for (int pass = 0; 4 * pass < bars; ++pass)
    {
        for (const auto& note : source)
        {
            const double t = note.beat + ideaBeats * pass;
            if (t >= section.beats)
                continue;

            const auto bar = (size_t) std::clamp ((int) (note.beat / 4.0), 0, 3);
            const Placement at { note.beat, pass, pass == 0 ? 1 : 2, section.beats - t, barKeys[bar] };
            if (auto shaped = shapeForKind (kind, note, at))
            {
                shaped->beat = t;
                shaped->duration = std::min (shaped->duration, section.beats - t);
                section.notes.push_back (*shaped);
            }
        }
    }

    if (kind == chorusSection && settings.intent == intentEnergyHook)
        addChorusHook (section, source, bars);

    clean (section);
    return section;
}

} // namespace tq
