// The genre composer: idea `recipe` of a genre's eight, each with the chord
// part, bass part and progression of its recipe and a topline of its own;
// the genre's progressions; the idea's button name.

#include "Engine.h"
#include "SongTidy.h"
#include "genre/GenreFrame.h"
#include "genre/GenreIdeas.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Builds a genre idea by resolving one frame (chords, bars, drum feel) and letting the chord,
// bass, motif, answer and guide writers add to the same song from it. The range test below guards
// the style lookups in composing, listing progressions and naming; a classic or out-of-range genre
// takes the classic path there. The song keeps its seed, recipe, root and genre, so the last two
// functions can rebuild its frame or chords later.
bool isGenre (int genre)
{
    return genre > classicGenre && genre < numGenres;
}

// How well the motif sits on the drums: the share of its notes on a hit.
double fitOf (const Song& song, const genre::Feel& feel)
{
    int notes = 0, onHits = 0;
    for (const auto& n : song.notes)
    {
        if (n.layer != motifLayer)
            continue;
        ++notes;
        if (std::any_of (feel.accents.begin(), feel.accents.end(), [&] (const Accent& a) { return std::abs (a.beat - n.beat) < 0.06; }))
            ++onHits;
    }
    // Runs from 60 with no note on a hit to 98 with all of them; 6 of 8 gives 60 + 38 * 0.75 =
    // 88.5. The max keeps a song without motif notes at 60 instead of dividing by zero.
    return std::clamp (60.0 + 38.0 * onHits / std::max (notes, 1), 0.0, 100.0);
}

// What the idea's name calls its bass part.
const char* bassWords (const genre::BassPart& part)
{
    switch (part.pattern)
    {
    case genre::BassPattern::held808:
        // Slides are tested first, so a part with both slides and octaves is named for its glide.
        return part.slides != 0 ? "808 con glide" : part.octaves != 0 ? "808 con saltos" : "808 largo";
    case genre::BassPattern::tresillo:
        return "bajo en tresillo";
    case genre::BassPattern::pickup:
        return "bajo con anacrusa";
    case genre::BassPattern::approach:
        return "bajo de aproximacion";
    case genre::BassPattern::walking:
        return "bajo caminante";
    case genre::BassPattern::eighths:
        return "bajo en corcheas";
    }
    return "bajo";
}

} // namespace

Song composeInGenre (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int ideaIndex, int variation, Settings settings)
{
    if (! isGenre (settings.genre))
        return compose (rhythm, root, minor, seed, variation, settings);

    const auto frame = genre::genreFrame (rhythm, root, minor, seed, ideaIndex, variation, settings);
    const auto& style = *frame.style;
    Song song;
    // Root and recipe come from the frame, which has clamped them to 0..11 and 0..7, so the stored
    // values rebuild the same frame.
    song.root = frame.root;
    song.minor = minor;
    song.seed = seed;
    song.beats = ideaBeats;
    song.direction = style.direction;
    song.genre = settings.genre;
    song.recipe = frame.recipe;

    genre::writeGenreChords (song, frame, style.chordParts[(size_t) frame.recipe]);
    genre::writeGenreBass (song, frame, style.bassParts[(size_t) frame.recipe]);
    // Each topline layer gets a generator seeded with its own layer number, so draws made for one
    // don't shift another.
    genre::writeGenreMotif (song, frame, genre::drawFor (frame, motifLayer, 0));
    genre::writeGenreAnswer (song, frame, genre::drawFor (frame, answerLayer, 0));
    genre::writeGenreGuide (song, frame, genre::drawFor (frame, guideLayer, 0));
    song.fit = fitOf (song, frame.feel);
    clean (song);
    return song;
}

const std::vector<Chords>& genreProgressions (int genre, bool minor)
{
    if (! isGenre (genre))
        return namedProgressions (minor);
    const auto& style = genre::genreStyle (genre);
    return minor ? style.minorPool : style.majorPool;
}

juce::String genreIdeaName (const Song& idea)
{
    if (! isGenre (idea.genre))
        return genreName (idea.genre) + " " + juce::String (idea.recipe + 1);
    const auto& style = genre::genreStyle (idea.genre);
    // Clamped because it indexes the style's eight recipes; the name counts from 1.
    const auto recipe = (size_t) std::clamp (idea.recipe, 0, 7);
    return genreName (idea.genre) + " " + juce::String (recipe + 1) + ": " + style.chordParts[recipe].word + " y " +
           bassWords (style.bassParts[recipe]);
}

namespace genre
{

bool isGenreIdea (const Song& idea) noexcept
{
    return isGenre (idea.genre);
}

detail::Frame ideaFrameOf (const Song& idea, const Rhythm& rhythm, Settings settings)
{
    settings.genre = idea.genre;
    // Variation 0 loses nothing: it only feeds drawFor, and this view holds no random draws.
    return classicView (genreFrame (rhythm, idea.root, idea.minor, idea.seed, idea.recipe, 0, settings));
}

Chords ideaChords (const Song& idea, Settings settings)
{
    settings.genre = idea.genre;
    // An empty rhythm will do, since the chords depend on seed, recipe, mode and settings, not on
    // the drums.
    return genreFrame (Rhythm {}, idea.root, idea.minor, idea.seed, idea.recipe, 0, settings).chords;
}

} // namespace genre

} // namespace tq
