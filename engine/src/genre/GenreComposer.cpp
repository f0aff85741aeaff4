#include "Engine.h"

#include <algorithm>

namespace tq
{

// Placeholder until the genre composer lands: every genre writes the
// classic idea, marked with its genre and recipe.
Song composeInGenre (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int ideaIndex, int variation, Settings settings)
{
    auto song = compose (rhythm, root, minor, seed, variation, settings);
    if (settings.genre > classicGenre && settings.genre < numGenres)
    {
        song.genre = settings.genre;
        song.recipe = std::clamp (ideaIndex, 0, 7);
    }
    return song;
}

const std::vector<Chords>& genreProgressions (int, bool minor)
{
    return namedProgressions (minor);
}

juce::String genreIdeaName (const Song& idea)
{
    return genreName (idea.genre) + " " + juce::String (idea.recipe + 1);
}

} // namespace tq
