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

// Where a section stands in its song: its kind, length and revision, how
// many of its kind come before it, and whether it is the last chorus.
detail::SectionPlace placeOf (const std::vector<Section>& sections, size_t index)
{
    const auto& section = sections[index];
    const auto sameKind = [&section] (const Section& other) { return other.kind == section.kind; };
    const auto at = sections.begin() + (std::ptrdiff_t) index;
    detail::SectionPlace place;
    place.kind = section.kind;
    place.bars = (int) (section.beats / 4.0);
    place.revision = section.revision;
    place.occurrence = (int) std::count_if (sections.begin(), at, sameKind);
    place.lastChorus = section.kind == chorusSection && std::none_of (at + 1, sections.end(), sameKind);
    return place;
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
    notes.erase (
        std::remove_if (notes.begin(), notes.end(), [&] (const Note& n) { return n.beat >= start && n.beat < end && ! isKept (n.layer); }),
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

// The notes written anew in a section end just before the next attack of
// the same key, in the section after too, as the tidy of a whole song has
// them end; the notes of the other sections stay as they are.
void endBeforeNextAttack (Song& song, const Section& section)
{
    auto& notes = song.notes;
    const double end = section.start + section.beats;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& note = notes[i];
        if (note.beat < section.start || note.beat >= end)
            continue;
        for (size_t j = i + 1; j < notes.size(); ++j)
            if (notes[j].layer == note.layer && notes[j].pitch == note.pitch)
            {
                note.duration = std::min (note.duration, std::max (notes[j].beat - note.beat - 0.015, 0.02));
                break;
            }
    }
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

    for (const auto& row : songPlan)
    {
        Section section;
        section.name = row.name;
        section.kind = row.kind;
        section.start = song.beats;
        section.beats = row.bars * 4.0;
        song.sections.push_back (section);
        song.beats += section.beats;
    }
    for (size_t i = 0; i < song.sections.size(); ++i)
    {
        const auto version = detail::songSection (idea, rhythm, settings, idea.sectionChords, placeOf (song.sections, i));
        appendShifted (song.notes, version.notes, song.sections[i].start);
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
    const auto version =
        detail::songSection (sourceOf (song, idea), rhythm, settings, song.sectionChords, placeOf (song.sections, (size_t) index));
    replaceSectionNotes (song, section, version, kept);
    if (song.genre != classicGenre) // a classic section is regenerated as it always was
        endBeforeNextAttack (song, section);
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
        replaceSectionNotes (song, section, detail::songSection (source, rhythm, settings, song.sectionChords, placeOf (song.sections, i)),
                             {});
        endBeforeNextAttack (song, section);
    }
}

} // namespace tq
