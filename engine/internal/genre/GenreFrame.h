#pragma once

// Working values of one genre idea: its row, recipe, chords and the loop's
// feel (grid, swing, kicks), shared by the genre composer's part writers.
// Internal to the engine's genre composer.

#include "ChordShape.h"
#include "ComposerFrame.h"
#include "genre/GenreStyle.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tq::genre
{

// The loop's own feel, measured from its hits (or the genre's demonstration
// groove when it has none).
struct Feel
{
    bool triplets = false;       // the hats play triplets: the topline's grid is the triplet eighth
    double swing = 0.0;          // off-beat sixteenths late by this many beats
    double eighthSwing = 0.0;    // off-beat eighths late by this many beats (a loop without sixteenths)
    std::vector<Accent> accents; // every hit, in order
    std::vector<Accent> kicks;   // the kicks the 808 starts on (bassKicks), in order
    double bpm = 140.0;

    double unit() const noexcept { return triplets ? 1.0 / 3.0 : 0.25; }
};

// The loop's feel: its grid, swing and kicks.
Feel measureFeel (const Rhythm& rhythm, const GenreStyle& style);

// A straight grid position moved by the loop's swing: the off-beat
// sixteenths (and on an eighth-swung loop the off-beat eighths) come late.
double swung (const Feel& feel, double beat);

struct GenreFrame
{
    const GenreStyle* style = nullptr;
    int root = 0;
    bool minor = true;
    int recipe = 0;
    unsigned int seed = 1;      // the idea's own seed
    unsigned int variation = 0; // the motif's variation (APLICAR, a regenerated section)
    int intent = 0;
    int density = 1;
    int voicing = rootPositionVoicing;
    bool chosenChords = false;
    Chords chords {};
    std::array<detail::ChordShape, 4> bars {};
    Feel feel;
};

// The frame of idea `recipe` of a genre: its chords (the user's, or one of
// the genre's progressions drawn from the idea set's seed and the recipe)
// and the loop's feel. The variation changes no chord.
GenreFrame genreFrame (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int recipe, int variation, const Settings& settings);

// The frame as the classic helpers (evolution) read it: the bars, key and accents.
detail::Frame classicView (const GenreFrame& frame);

// A generator for one layer of one idea: the same idea, layer and salt
// always draw the same choices.
juce::Random drawFor (const GenreFrame& frame, int layer, int salt);

// The pitch of a degree of bar `bar`'s scale above the key note plus `base`.
int barPitch (const GenreFrame& frame, int bar, int base, int degree);

// The triad degree nearest a degree; a tie goes the way `towards` says
// (down for -1, up for 1), as a melody moving that way would resolve.
int nearestChordDegree (const GenreFrame& frame, int bar, int degree, int towards = -1);

// A topline's rhythm: `beats` one-beat cells drawn by their weights;
// `busier` -2...2 draws fuller or emptier cells.
std::vector<const Cell*> drawCells (const std::vector<Cell>& cells, juce::Random& draw, int beats, int busier);
// The notes those cells start, from beat `from`, swung as the loop is.
std::vector<double> cellOnsets (const Feel& feel, const std::vector<const Cell*>& cells, double from);

// A melody's next degree: mostly steps and repeated notes, a third now and
// then, a rare leap; turning back at the register's ends.
struct Walker
{
    int degree = 0;
    int direction = 1;
    int leapPercent = 6, thirdPercent = 20, repeatPercent = 24;
    int next (juce::Random& draw, int lowest, int highest);
};

// How much fuller than usual the settings ask the topline to be: -2...2.
int busierFor (const GenreFrame& frame);

// The parts' writers, each on what is written before it.
void writeGenreChords (Song& song, const GenreFrame& frame, const ChordPart& part);
void writeGenreBass (Song& song, const GenreFrame& frame, const BassPart& part);
void writeGenreMotif (Song& song, const GenreFrame& frame, juce::Random draw);
void writeGenreAnswer (Song& song, const GenreFrame& frame, juce::Random draw);
void writeGenreGuide (Song& song, const GenreFrame& frame, juce::Random draw);

} // namespace tq::genre
