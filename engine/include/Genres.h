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
// give the same notes. The idea's genre and recipe are set on the song, and
// its direction to the nearest classic style (its default sound).
//
// Each of the eight has its recipe: the genre's chord pattern and bass part
// for that idea, and, with the progression on automatic, one of the genre's
// progressions drawn from the idea set's seed (the seed of idea 0: the
// document passes seed + 193 * i). The variation changes the topline only.
// The layers are written on the loop's own grid and swing (its triplets or
// sixteenths) and each bar's scale (the chord's, tq::barScale).
//
// A slide of the bass (the 808's glide) is written as two overlapping notes
// of different pitch: the later starts at least a sixteenth before the
// earlier ends. An instrument with legato glide plays it as a slide.
Song composeInGenre (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int ideaIndex, int variation, Settings settings);

// The progressions a genre's producers play in a mode, as the key's degrees
// and the chords they borrow; for the classic genre the named progressions.
const std::vector<Chords>& genreProgressions (int genre, bool minor);

// The kicks a genre idea's 808 starts on, from a loop's hits (those within
// the idea, in time order): hits with kick-like low energy, not soft, and at
// least half as loud as the loudest such hit; of two closer than a sixteenth,
// the louder.
std::vector<Accent> bassKicks (const std::vector<Accent>& hits);

// The plain name of a genre idea for its button ("Trap 3: pad y 808 largo");
// the classic ideas are named by the window as before.
juce::String genreIdeaName (const Song& idea);

// The genre a drum loop sounds like, from its tempo, swing, triplets and its
// kick and snare pattern (an audio loop's strokes heard again from its audio).
struct HeardGenre
{
    Genre genre = classicGenre; // classic: nothing heard with confidence
    double confidence = 0.0;    // 0...1: how surely the loop is in that genre; for classic, how surely in none
    juce::String evidence;      // one line for a tooltip: what was heard ("94 BPM, patron dembow en el bombo y la caja")
};

HeardGenre hearGenre (const Rhythm& rhythm);

// The grid a loop's light strokes play between the beats: its hats, shakers,
// rides and ghost notes (hits with little kick-like energy, or far quieter
// than the loudest; every onset when the rhythm has no hits; an audio loop's
// strokes heard again from its audio). The genre composer writes its topline on the same
// grid. The shares are of the light strokes off the beat outside the rolls (a
// burst over the grid is not the grid; a loop of nothing but rolls is measured
// on them), by where they sit in the beat; they add up to 1 or less (the rest
// sit elsewhere).
struct GrooveFeel
{
    // On triplet positions: the eighth triplets (1/3 and 2/3 of a beat) and
    // the sixteenth triplets (1/6, 5/6). Strokes at 1/3 and 5/6 alone are
    // late sixteenths of a swung loop, not triplets: they count as triplets
    // only when the loop also plays at 1/6 or 2/3, where no sixteenth falls.
    double tripletShare = 0.0;
    // On the off-beat sixteenths (1/4 and 3/4 of a beat, or as late as the
    // loop swings them).
    double sixteenthShare = 0.0;
    // On the off-beat eighth (1/2 of a beat, or as late as it swings).
    double eighthShare = 0.0;
    // Where the off-beat sixteenth falls within its eighth: 0.5 straight,
    // about 0.6 a boom-bap swing, 0.67 a triplet shuffle, 0.75 hard (dotted).
    // A loop without sixteenths measures it on its eighths instead (where the
    // off-beat eighth falls within the beat). 0.5 when nothing swings.
    double swing = 0.5;
    // In rolls: strokes in runs of three or more evenly spaced closer than a
    // sixteenth (thirty-seconds, sixteenth triplets), as trap hats burst.
    double rollShare = 0.0;
    int strokes = 0; // the light strokes off the beat that were measured

    // The topline's grid: the loop's hats run in triplets more than in
    // sixteenths.
    bool inTriplets() const noexcept { return tripletShare >= 0.25 && tripletShare > sixteenthShare; }
};

GrooveFeel grooveFeel (const Rhythm& rhythm);

} // namespace tq
