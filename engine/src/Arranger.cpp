// The song plan, and the two edits of a whole song: building it from an idea
// and rewriting one of its sections.

#include "Engine.h"
#include "SongTidy.h"

#include <algorithm>

namespace tq
{
namespace
{

struct PlanRow
{
    const char* name;
    int kind;
    int bars;
};

// Sixty bars: the idea is heard sparse first, grows through two verse and
// chorus rounds, breaks down in the bridge and ends on its opening bars.
// clang-format off
constexpr PlanRow songPlan[] {
    { "Intro",      introSection,     4 },
    { "Verso 1",    verseSection,     8 },
    { "Pre 1",      preChorusSection, 4 },
    { "Coro 1",     chorusSection,    8 },
    { "Verso 2",    verseSection,     8 },
    { "Pre 2",      preChorusSection, 4 },
    { "Coro 2",     chorusSection,    8 },
    { "Puente",     bridgeSection,    4 },
    { "Coro final", chorusSection,    8 },
    { "Salida",     outroSection,     4 },
};
// clang-format on

void appendShifted (std::vector<Note>& notes, const std::vector<Note>& version, double start)
{
    for (auto note : version)
    {
        note.beat += start;
        notes.push_back (note);
    }
}

} // namespace

Song arrange (const Song& idea, const Rhythm& rhythm, Settings settings)
{
    Song song = idea;
    song.notes.clear();
    song.sections.clear();
    song.beats = 0.0;

    for (const auto& row : songPlan)
    {
        Section section;
        section.name = row.name;
        section.kind = row.kind;
        section.start = song.beats;
        section.beats = row.bars * 4.0;

        appendShifted (song.notes, sectionVersion (idea, rhythm, settings, row.kind, row.bars, 0).notes, section.start);
        song.sections.push_back (section);
        song.beats += section.beats;
    }

    clean (song);
    return song;
}

void regenerateSection (Song& song, int index, const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& kept)
{
    if (index < 0 || index >= (int) song.sections.size())
        return;

    auto& section = song.sections[(size_t) index];
    if (section.locked)
        return;

    ++section.revision;
    const int bars = (int) (section.beats / 4.0);
    const auto version = sectionVersion (idea, rhythm, settings, section.kind, bars, section.revision);

    // Notes that start inside the section make way, but for the kept layers'
    // (the idea's locked ones); a note ringing in from the section before
    // keeps sounding.
    const double start = section.start;
    const double end = section.start + section.beats;
    const auto isKept = [&kept] (int layer) { return layer >= 0 && layer < numLayers && kept[(size_t) layer]; };
    auto& notes = song.notes;
    notes.erase (std::remove_if (notes.begin(), notes.end(), [&] (const Note& n) { return n.beat >= start && n.beat < end && ! isKept (n.layer); }),
                 notes.end());

    std::vector<Note> fresh;
    for (const auto& n : version.notes)
        if (! isKept (n.layer))
            fresh.push_back (n);
    appendShifted (notes, fresh, start);

    // Only a re-sort: a full tidy would also re-cut notes of the untouched
    // sections around this one.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.beat < b.beat; });
}

} // namespace tq
