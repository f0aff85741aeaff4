/*
 * Turns a genre number into its display name and typed text back into a genre, both through one
 * shared table; an unknown number gets the first row's name, unknown text gets no genre.
 */
#include "Genres.h"

#include <array>

namespace tq
{

namespace
{

struct GenreWords
{
    Genre genre;
    const char* name; // what the window and the files say
    const char* word; // what the command line takes
};

// A missing row would still compile and leave null pointers for both loops to read.
constexpr std::array<GenreWords, numGenres> genreWords { {
    { classicGenre, "Clasico", "clasico" },
    { trapGenre, "Trap", "trap" },
    { drillGenre, "Drill", "drill" },
    { dembowGenre, "Dembow", "dembow" },
    { boomBapGenre, "Boom bap", "boombap" },
    { melodicRapGenre, "Rap melodico", "rap" },
    { latinPopGenre, "Pop latino", "pop" },
} };

} // namespace

juce::String genreName (int genre)
{
    for (const auto& g : genreWords)
        if (g.genre == genre)
            return g.name;
    return genreWords[0].name;
}

std::optional<Genre> genreFromText (const juce::String& text)
{
    const auto t = text.trim();
    for (const auto& g : genreWords)
        if (t.equalsIgnoreCase (g.word) || t.equalsIgnoreCase (g.name))
            return g.genre;
    return std::nullopt;
}

} // namespace tq
