// The song plan, and the edits of a whole song: building it from an idea,
// rewriting one of its sections, and giving a kind of section its chords.

#include "Engine.h"
#include "SongSections.h"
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

// The chorus after which the song has no other: the last round's.
bool isLastChorus (const std::vector<Section>& sections, size_t index)
{
    if (sections[index].kind != chorusSection)
        return false;
    return std::none_of (sections.begin() + (std::ptrdiff_t) index + 1, sections.end(),
                         [] (const Section& s) { return s.kind == chorusSection; });
}

bool isLastChorusOfPlan (size_t row)
{
    if (songPlan[row].kind != chorusSection)
        return false;
    return std::none_of (std::begin (songPlan) + (std::ptrdiff_t) row + 1, std::end (songPlan),
                         [] (const PlanRow& r) { return r.kind == chorusSection; });
}

// A section's notes made way for its new version: those starting inside it
// go, but for the kept layers'; a note ringing in from the section before
// keeps sounding.
void replaceSectionNotes (Song& song, const Section& section, const Song& version, const LayerLocks& kept)
{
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

// The material a song's sections are written from: the idea, in the genre
// and recipe the song was grown in.
Song sourceOf (const Song& song, const Song& idea)
{
    auto source = idea;
    source.genre = song.genre;
    source.recipe = song.recipe;
    return source;
}

} // namespace

Song arrange (const Song& idea, const Rhythm& rhythm, Settings settings)
{
    Song song = idea;
    song.notes.clear();
    song.sections.clear();
    song.beats = 0.0;

    for (size_t r = 0; r < std::size (songPlan); ++r)
    {
        const auto& row = songPlan[r];
        Section section;
        section.name = row.name;
        section.kind = row.kind;
        section.start = song.beats;
        section.beats = row.bars * 4.0;

        const detail::SectionPlace place { row.kind, row.bars, 0, isLastChorusOfPlan (r) };
        appendShifted (song.notes, detail::songSection (idea, rhythm, settings, idea.sectionChords, place).notes, section.start);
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
    const detail::SectionPlace place { section.kind, bars, section.revision, isLastChorus (song.sections, (size_t) index) };
    const auto version = detail::songSection (sourceOf (song, idea), rhythm, settings, song.sectionChords, place);
    replaceSectionNotes (song, section, version, kept);
}

void setSectionChords (Song& song, int kind, const std::optional<Chords>& chords, const Song& idea, const Rhythm& rhythm, Settings settings)
{
    if (! takesChords (kind))
        return;
    song.sectionChords[(size_t) kind] = chords;
    const auto source = sourceOf (song, idea);
    for (size_t i = 0; i < song.sections.size(); ++i)
    {
        const auto& section = song.sections[i];
        if (section.kind != kind || section.locked)
            continue;
        const detail::SectionPlace place { kind, (int) (section.beats / 4.0), section.revision, isLastChorus (song.sections, i) };
        replaceSectionNotes (song, section, detail::songSection (source, rhythm, settings, song.sectionChords, place), {});
    }
}

} // namespace tq
