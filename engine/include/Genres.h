#pragma once

// The genre composer: eight ideas written the way a genre's producers write
// them (its progressions, chord patterns, 808, topline), and the genre a
// drum loop sounds like. Beside the classic composer (Composing.h), which
// writes the "Clasico" ideas.

#include "Model.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tq
{

// "Clasico", "Trap", "Drill", "Dembow", "Boom bap", "Rap melodico", "Pop latino".
juce::String genreName (int genre);

// A genre from the command line or a user: its word (clasico, trap, drill,
// dembow, boombap, rap, pop) or its Spanish name, in any case; nothing for
// any other text.
std::optional<Genre> genreFromText (const juce::String& text);

// Writes idea `ideaIndex` (0...7) of the eight of `settings.genre`; with the
// classic genre it is tq::compose. Pure and deterministic: the same inputs
// give the same notes. The idea's genre and recipe are set on the song.
Song composeInGenre (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int ideaIndex, int variation,
                     Settings settings);

// The progressions a genre's producers play in a mode, as the key's degrees
// and the chords they borrow; for the classic genre the named progressions.
const std::vector<Chords>& genreProgressions (int genre, bool minor);

// The plain name of a genre idea for its button ("Trap 3: pad y 808 largo");
// the classic ideas are named by the window as before.
juce::String genreIdeaName (const Song& idea);

// The genre a drum loop sounds like, from its tempo, swing, triplets and its
// kick and snare pattern.
struct HeardGenre
{
    Genre genre = classicGenre; // classic: nothing heard with confidence
    double confidence = 0.0;    // 0...1
    juce::String evidence;      // one line for a tooltip: what was heard
};

HeardGenre hearGenre (const Rhythm& rhythm);

} // namespace tq
