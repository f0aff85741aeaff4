// The chords the user chose for a kind of section, and which way a section
// is written: a classic idea's version of its kind, the same over chosen
// chords, or a genre section in its part of the song.

#include "SectionHarmony.h"
#include "SongSections.h"
#include "SongTidy.h"

#include <algorithm>
#include <array>

namespace tq
{
namespace
{

struct KindWord
{
    int kind;
    const char* word;  // the command line's word
    const char* other; // another word for it
};

// The kinds that take chords, by the words the song plan names them with.
constexpr std::array<KindWord, 4> kindWords { {
    { verseSection, "verso", "verso" },
    { preChorusSection, "precoro", "pre" },
    { chorusSection, "coro", "coro" },
    { bridgeSection, "puente", "puente" },
} };

// A classic idea's section over chords the user chose: the idea written
// again over them (the same seed and settings), shaped for its kind as
// always, but for the bridge, whose chords sound as chosen rather than
// moved up a colour.
Song classicOverChords (const Song& idea, const Rhythm& rhythm, const Settings& settings, const Chords& chords,
                        const detail::SectionPlace& place)
{
    auto over = settings;
    over.progression = chosenProgression (chords);
    auto source = idea;
    source.notes = compose (rhythm, idea.root, idea.minor, idea.seed, 0, over).notes;
    auto version = sectionVersion (source, rhythm, over, place.kind, place.bars, place.revision);
    if (place.kind != bridgeSection)
        return version;

    constexpr double bridgeLevel = 0.7;
    const auto material =
        place.revision > 0 ? compose (rhythm, idea.root, idea.minor, idea.seed, place.revision, over).notes : source.notes;
    auto& notes = version.notes;
    notes.erase (std::remove_if (notes.begin(), notes.end(), [] (const Note& n) { return n.layer == chordLayer; }), notes.end());
    for (int pass = 0; 4 * pass < place.bars; ++pass)
        for (auto note : material)
            if (note.layer == chordLayer && note.beat + 16.0 * pass < version.beats)
            {
                note.beat += 16.0 * pass;
                note.velocity = (int) (note.velocity * bridgeLevel);
                notes.push_back (note);
            }
    clean (version);
    return version;
}

} // namespace

bool takesChords (int kind)
{
    return std::any_of (kindWords.begin(), kindWords.end(), [kind] (const KindWord& k) { return k.kind == kind; });
}

juce::String sectionKindWord (int kind)
{
    for (const auto& k : kindWords)
        if (k.kind == kind)
            return k.word;
    return {};
}

std::optional<int> sectionKindFromWord (const juce::String& word)
{
    const auto given = word.trim();
    for (const auto& k : kindWords)
        if (given.equalsIgnoreCase (k.word) || given.equalsIgnoreCase (k.other))
            return k.kind;
    return std::nullopt;
}

namespace detail
{

Chords ideaChords (const Song& idea, const Settings& settings)
{
    auto chords = progressionChords (settings.progression, idea.direction, settings.intent);
    const auto played = chordsPlayed (idea, 0.0, 4);
    for (size_t bar = 0; bar < chords.size() && bar < played.size(); ++bar)
        if (played[bar])
            chords[bar] = inKeyTerms (*played[bar], idea.minor);
    return chords;
}

Song songSection (const Song& idea, const Rhythm& rhythm, const Settings& settings, const SectionChords& chosen, const SectionPlace& place)
{
    if (idea.genre != classicGenre)
        return genreSection (idea, rhythm, settings, chosen, place);
    if (takesChords (place.kind) && chosen[(size_t) place.kind])
        return classicOverChords (idea, rhythm, settings, *chosen[(size_t) place.kind], place);
    return sectionVersion (idea, rhythm, settings, place.kind, place.bars, place.revision);
}

} // namespace detail
} // namespace tq
