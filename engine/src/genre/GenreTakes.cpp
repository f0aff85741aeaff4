// Another take of a genre idea: the locked layers keep every note; the
// others are written again on the idea's chords and drums, the chords and
// the bass in another of the genre's patterns, the topline drawn anew.

#include "SongTidy.h"
#include "genre/GenreFrame.h"
#include "genre/GenreIdeas.h"

#include <algorithm>

namespace tq::genre
{
namespace
{

// The variation a take's topline is drawn with: far from those APLICAR walks through.
int takeVariation (int take)
{
    return 0x10000 + 37 * take;
}

// Another recipe's part than the idea's own: offset 1...7 from it.
size_t otherPart (int recipe, int take, int stride)
{
    return (size_t) ((recipe + 1 + (take * stride) % 7) % 8);
}

} // namespace

Song takeAgain (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int take)
{
    if (take <= 0 || std::all_of (locked.begin(), locked.end(), [] (bool l) { return l; }))
        return idea;
    settings.genre = idea.genre;
    const auto frame = genreFrame (rhythm, idea.root, idea.minor, idea.seed, idea.recipe, takeVariation (take), settings);
    const auto& style = *frame.style;

    Song result = idea;
    result.notes.clear();
    // Chords, bass, motif, answer, guide: each written on what comes before.
    if (locked[(size_t) chordLayer])
        detail::keepLayer (result, idea, chordLayer);
    else
        writeGenreChords (result, frame, style.chordParts[otherPart (frame.recipe, take, 3)]);
    if (locked[(size_t) bassLayer])
        detail::keepLayer (result, idea, bassLayer);
    else
        writeGenreBass (result, frame, style.bassParts[otherPart (frame.recipe, take, 5)]);
    if (locked[(size_t) motifLayer])
        detail::keepLayer (result, idea, motifLayer);
    else
        writeGenreMotif (result, frame, drawFor (frame, motifLayer, take));
    if (locked[(size_t) answerLayer])
        detail::keepLayer (result, idea, answerLayer);
    else
        writeGenreAnswer (result, frame, drawFor (frame, answerLayer, take));
    if (locked[(size_t) guideLayer])
        detail::keepLayer (result, idea, guideLayer);
    else
        writeGenreGuide (result, frame, drawFor (frame, guideLayer, take));
    clean (result);
    return result;
}

} // namespace tq::genre
