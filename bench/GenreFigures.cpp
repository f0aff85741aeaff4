// The eight ideas of every genre, judged as a producer and a harmony teacher
// would: how different the eight are, what the 808 does, how the motif moves
// against real sung lines (POP909), and what the eight cost to write. Over the
// demonstration rhythm and every loop of a folder (the drum loop corpus).
// A table of figures (its own main), not a Google Benchmark.
//
//   tq_genre_figures [LOOP FOLDER] [--real FOLDER] [--csv]

#include "Engine.h"

#include "MelodyFigures.h"
#include "RealMelodies.h"
#include "support/MusicFixtures.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace
{

using tqfigures::MelodyCounts;
using Key = std::tuple<int, long, int>; // layer, onset in 1/96 beat, pitch

// Also the starting value of fewestProgressions: eight ideas can hold at most eight progressions,
// so the first rhythm can only lower it.
constexpr int ideasPerGenre = 8;
constexpr unsigned int firstSeed = 103u;
constexpr int keyRoot = 9; // A minor, the composer's own default
constexpr bool keyMinor = true;

// Short names of the layers for a narrow column.
constexpr std::array<const char*, tq::numLayers> layerWords { "motif", "chords", "answer", "808", "guide" };

// Writes idea i of one genre. The classic genre goes through tq::compose, with i spread over two
// settings: i / 2 gives 1 to 4 and i % 2 gives 1 or 2, so i = 5 becomes (3, 2) and the eight ideas
// have eight different pairs. The other genres hand i itself to tq::composeInGenre.
tq::Song composeIdea (const tq::Rhythm& rhythm, int genre, int i)
{
    // The seed depends on i alone, so idea i has the same seed in every genre and on every rhythm:
    // 103 for i = 0, 296 for i = 1, 1454 for i = 7.
    const auto seed = firstSeed + 193u * (unsigned int) i;
    if (genre == tq::classicGenre)
        return tq::compose (rhythm, keyRoot, keyMinor, seed, 0, tqtest::settings (1 + i / 2, 1 + i % 2));
    tq::Settings settings;
    settings.genre = genre;
    return tq::composeInGenre (rhythm, keyRoot, keyMinor, seed, i, 0, settings);
}

// Reduces notes to sortable keys so that songs can be compared. Length and velocity are left out:
// two notes that differ only in those count as the same. Onsets are rounded to 1/96 beat, so a
// triplet at 1/3 beat becomes 32 and tiny floating-point differences vanish. A negative layer
// takes the notes of all layers, and the multiset keeps doubled notes.
std::multiset<Key> keysOf (const tq::Song& song, int layer = -1)
{
    std::multiset<Key> keys;
    for (const auto& n : song.notes)
        if (layer < 0 || n.layer == layer)
            keys.insert ({ n.layer, std::lround (n.beat * 96.0), n.pitch });
    return keys;
}

// Notes in common as a share of the smaller song: with 20 and 30 notes and 15 in common it is 15 /
// 20 = 0.75, and a song wholly contained in a longer one gives 1. A doubled note counts as often
// as both songs have it. The divisor is at least 1, so an empty song gives 0. The intersection
// needs sorted input, which the multisets provide.
double sharedShare (const std::multiset<Key>& a, const std::multiset<Key>& b)
{
    std::vector<Key> common;
    std::set_intersection (a.begin(), a.end(), b.begin(), b.end(), std::back_inserter (common));
    return (double) common.size() / (double) std::max<size_t> (1, std::min (a.size(), b.size()));
}

// All that is gathered of one genre over every rhythm.
struct GenreFigures
{
    // The first is a maximum over all rhythms. The second sums one mean per rhythm and becomes a
    // mean only when rowsOf divides it by rhythms.
    double largestShared = 0.0, meanSharedSum = 0.0;
    int rhythms = 0, progressionsSum = 0, fewestProgressions = ideasPerGenre;
    std::array<int, tq::numLayers> samePairs {}; // pairs of ideas with that layer note for note the same
    int pairs = 0;
    // The 808.
    int bassNotes = 0, onKick = 0, heldToKick = 0, glides = 0, octaveJumps = 0, bassIdeas = 0;
    // Attacks over rhythms that have kicks, the divisor for onKick and heldToKick. It is smaller
    // than bassNotes, which also counts glided notes and rhythms without kicks.
    int kickBassNotes = 0;
    double bassBeats = 0.0, silentBeats = 0.0;
    int velocitiesSum = 0; // distinct velocities of each idea's 808, summed
    MelodyCounts motif;
    // One entry per rhythm, the time for all eight ideas together.
    std::vector<double> costMs;
};

// Compares every idea with every later one, which is 28 pairs for eight ideas, then counts the
// different chord progressions among them. Called once per rhythm; the results pile up in f.
void addDistinctness (const std::vector<tq::Song>& ideas, GenreFigures& f)
{
    std::vector<std::multiset<Key>> all;
    for (const auto& idea : ideas)
        all.push_back (keysOf (idea));
    double sum = 0.0;
    int pairs = 0;
    for (size_t i = 0; i < ideas.size(); ++i)
        for (size_t j = i + 1; j < ideas.size(); ++j)
        {
            const double share = sharedShare (all[i], all[j]);
            f.largestShared = std::max (f.largestShared, share);
            sum += share;
            ++pairs;
            ++f.pairs;
            for (int layer = 0; layer < tq::numLayers; ++layer)
            {
                const auto a = keysOf (ideas[i], layer), b = keysOf (ideas[j], layer);
                // Two ideas that both leave a layer empty are not counted as alike there, though
                // the pair still counts in f.pairs, the divisor of the printed share.
                if (! a.empty() && a == b)
                    ++f.samePairs[(size_t) layer];
            }
        }
    // Adds the mean of this rhythm rather than its raw sum. The divisor guard covers fewer than
    // two ideas, where there are no pairs.
    f.meanSharedSum += sum / std::max (1, pairs);

    std::set<std::string> progressions;
    for (const auto& idea : ideas)
    {
        // The progression as one string, so that a set can count the different ones. A place
        // without a chord is written as a dash, which keeps it distinct from a chord, and the
        // space after each entry stops neighbouring numerals from running together.
        std::string name;
        for (const auto& chord : tq::chordsPlayed (idea, 0.0, 4))
            name += (chord ? tq::chordNumeral (*chord, idea.minor).toStdString() : std::string ("-")) + " ";
        progressions.insert (name);
    }
    f.progressionsSum += (int) progressions.size();
    f.fewestProgressions = std::min (f.fewestProgressions, (int) progressions.size());
    ++f.rhythms;
}

// Printed below the table as it stands. Its numbers are plain text, not read from tq::bassKicks,
// so a change to the rule there has to be repeated here.
constexpr const char* kickDefinition =
    "808 kicks: the genre composer's (hits with low energy >= 0.5, strength >= 0.25 and >= half the loudest low hit's, "
    "the louder of two closer than 0.24 beat). 808 attacks: notes that do not start while the note before still sounds "
    "(a glide's second note is the same 808 bending, not a new attack).";

// Beats of the kicks the composer itself would pick, so the 808 is judged against the same kicks.
// addBass stops at the first later kick it finds, so it depends on these being in ascending order.
std::vector<double> kicksOf (const tq::Rhythm& rhythm)
{
    std::vector<double> beats;
    for (const auto& k : tq::bassKicks (rhythm.hits))
        beats.push_back (k.beat);
    return beats;
}

// What one rhythm's eight ideas of a genre did: the 808's attacks, on a kick,
// held; the motif's onsets and those on triplet positions.
struct AttackCounts
{
    int attacks = 0, onKick = 0, held = 0;
    int motifOnsets = 0, motifTriplets = 0;
};

// Measures one idea's 808 and adds the result twice: to f for the genre's column, and to perLoop
// for the table of single loops. Kick figures are gathered only if the rhythm has kicks; lengths,
// glides, jumps and silence are gathered regardless.
void addBass (const tq::Song& idea, const tq::Rhythm& rhythm, GenreFigures& f, AttackCounts& perLoop)
{
    // Each note is compared with the one before it below, so the order in time matters.
    auto bass = tqtest::layerNotes (idea, tq::bassLayer);
    std::sort (bass.begin(), bass.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
    const auto kicks = kicksOf (rhythm);
    ++f.bassIdeas;

    std::set<int> velocities;
    for (const auto& n : bass)
        velocities.insert (n.velocity);
    f.velocitiesSum += (int) velocities.size();

    // One flag per 1/96 beat over four bars of four beats, 1536 in all. Overlapping notes set the
    // same flags, so they do not count twice as sound, whereas bassBeats adds their full lengths.
    std::vector<bool> sounding (16 * 96, false);
    for (size_t i = 0; i < bass.size(); ++i)
    {
        const auto& n = bass[i];
        ++f.bassNotes;
        f.bassBeats += n.duration;
        // Clipped to the four bars: a note at beat 15.5 lasting one beat sets flags 1488 to 1535
        // and would otherwise write past the end. The limits are long because std::lround returns
        // long and std::max and std::min need both arguments of one type.
        for (long t = std::max (0L, std::lround (n.beat * 96)); t < std::min (16L * 96, std::lround ((n.beat + n.duration) * 96)); ++t)
            sounding[(size_t) t] = true;
        // After a note from beat 0 to 2, a note at 1.5 continues it, while one at 2.0 is a new
        // attack. The small tolerance keeps rounding in the sum from turning a note that merely
        // follows on into an overlap.
        const bool continuation = i > 0 && n.beat < bass[i - 1].beat + bass[i - 1].duration - 1e-6;
        if (! kicks.empty() && ! continuation)
        {
            ++f.kickBassNotes;
            ++perLoop.attacks;
            // Within 1/16 beat on either side, a quarter of a sixteenth note.
            const bool onKick = std::any_of (kicks.begin(), kicks.end(), [&] (double k) { return std::abs (k - n.beat) <= 0.0625; });
            f.onKick += onKick ? 1 : 0;
            perLoop.onKick += onKick ? 1 : 0;
            // Starts as the end of the note's bar: for beat 5.5, floor (1.375) is 1, so the target
            // is 8. The tiny addition puts a beat that rounding left just below a bar line into
            // the bar that begins there.
            double target = 4.0 * std::floor (n.beat / 4.0 + 1e-9) + 4.0;
            for (double k : kicks)
                if (k > n.beat + 0.0625)
                {
                    // The kick under the attack itself is passed over by the 1/16 beat margin. For
                    // an attack at 5.5, a next kick at 7 makes the target 7, but one at 9 leaves
                    // it at the bar's end, 8.
                    target = std::min (target, k);
                    break;
                }
            // A note may stop up to a sixteenth short of the target and still count as held.
            const bool held = n.beat + n.duration >= target - tqfigures::sixteenth;
            f.heldToKick += held ? 1 : 0;
            perLoop.held += held ? 1 : 0;
        }
        // Outside the kick test on purpose of the figures: these two are printed per idea, over
        // all rhythms. An overlap with a change of pitch is a glide; a step of 12 semitones up or
        // down is an octave jump whether or not the notes overlap, so an octave glide counts as
        // both.
        if (i > 0)
        {
            const auto& before = bass[i - 1];
            f.glides += (continuation && n.pitch != before.pitch) ? 1 : 0;
            f.octaveJumps += std::abs (n.pitch - before.pitch) == 12 ? 1 : 0;
        }
    }
    // Flags never set, turned back into beats: 384 of them are 4 beats, a quarter of the idea.
    f.silentBeats += std::count (sounding.begin(), sounding.end(), false) / 96.0;
}

// Pitch classes of the chord layer sounding at a beat, sorted and without doubles: 60, 64, 67 and
// 72 give 0, 4 and 7. A chord that starts up to 1/16 beat late is already included, while one that
// ends exactly at the beat is not. Empty if no chord sounds.
std::vector<int> chordLayerAt (const tq::Song& idea, double beat)
{
    std::set<int> classes;
    for (const auto& n : idea.notes)
        if (n.layer == tq::chordLayer && n.beat <= beat + 0.0625 && n.beat + n.duration > beat)
            classes.insert (n.pitch % 12);
    return { classes.begin(), classes.end() };
}

// Composes the eight ideas of a genre over one rhythm and feeds them to every measure. The genre's
// totals go into f; the return value holds only this rhythm's attack and triplet counts.
AttackCounts addIdeas (const tq::Rhythm& rhythm, int genre, GenreFigures& f)
{
    AttackCounts perLoop;
    const auto started = std::chrono::steady_clock::now();
    std::vector<tq::Song> ideas;
    for (int i = 0; i < ideasPerGenre; ++i)
        ideas.push_back (composeIdea (rhythm, genre, i));
    // Taken before any measuring, so the cost covers composing and storing the ideas and nothing
    // else.
    f.costMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count());

    addDistinctness (ideas, f);
    for (const auto& idea : ideas)
    {
        addBass (idea, rhythm, f, perLoop);
        // The motif is judged against its own idea's chords, looked up beat by beat through the
        // callback.
        const auto motif =
            tqfigures::phraseCounts (tqtest::layerNotes (idea, tq::motifLayer), [&] (double b) { return chordLayerAt (idea, b); });
        perLoop.motifOnsets += motif.onsets;
        perLoop.motifTriplets += motif.triplets;
        f.motif.add (motif);
    }
    return perLoop;
}

struct Row
{
    std::string name;
    std::vector<std::string> values; // one per genre, then the real melodies
};

std::string percent (double share)
{
    char text[32];
    std::snprintf (text, sizeof text, "%.0f %%", 100.0 * share);
    return text;
}

std::string number (double value, int decimals = 2)
{
    char text[32];
    std::snprintf (text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Zero when there is nothing to divide by, so a genre without such notes prints 0 instead of a
// NaN. The double parameters also keep two int counts from being divided as integers.
double ratio (double a, double b)
{
    return b > 0.0 ? a / b : 0.0;
}

// Turns the gathered sums into text. Every row has one value per genre in genre order and then one
// for the real melodies; main builds its header in the same order, so a new column must be added
// in both places.
std::vector<Row> rowsOf (const std::vector<GenreFigures>& genres, const MelodyCounts& real)
{
    std::vector<Row> rows;
    // Calls the given function on each genre to fill a row. The last value stays blank unless the
    // caller supplies one, as most figures have no counterpart in a sung line.
    const auto add = [&] (std::string name, auto value, std::string realValue = "")
    {
        Row row { std::move (name), {} };
        for (const auto& g : genres)
            row.values.push_back (value (g));
        row.values.push_back (realValue);
        rows.push_back (std::move (row));
    };
    const auto motifShare = [] (int count, int of) { return percent (ratio (count, of)); };

    add ("largest share of notes two ideas share", [] (const GenreFigures& g) { return percent (g.largestShared); });
    add ("mean share of notes two ideas share", [] (const GenreFigures& g) { return percent (ratio (g.meanSharedSum, g.rhythms)); });
    for (int layer = 0; layer < tq::numLayers; ++layer)
        add (std::string ("pairs with the same ") + layerWords[(size_t) layer] + " note for note",
             [layer] (const GenreFigures& g) { return percent (ratio (g.samePairs[(size_t) layer], g.pairs)); });
    add ("distinct progressions of 8 (mean, fewest)", [] (const GenreFigures& g)
         { return number (ratio (g.progressionsSum, g.rhythms), 1) + " (" + std::to_string (g.fewestProgressions) + ")"; });
    add ("808: mean length (beats)", [] (const GenreFigures& g) { return number (ratio (g.bassBeats, g.bassNotes)); });
    // Over the rhythms with kicks; the demonstration has none.
    const auto overKicks = [] (int count, int of) { return of > 0 ? percent (ratio (count, of)) : std::string ("n/a"); };
    // Without any attack to judge, overKicks prints n/a, since 0 % would read as an 808 that
    // missed every kick.
    add ("808: attacks starting on a kick", [&] (const GenreFigures& g) { return overKicks (g.onKick, g.kickBassNotes); });
    add ("808: attacks held to next kick or bar end", [&] (const GenreFigures& g) { return overKicks (g.heldToKick, g.kickBassNotes); });
    add ("808: glides per four bars", [] (const GenreFigures& g) { return number (ratio (g.glides, g.bassIdeas)); });
    add ("808: octave jumps per four bars", [] (const GenreFigures& g) { return number (ratio (g.octaveJumps, g.bassIdeas)); });
    add ("808: distinct velocities per idea", [] (const GenreFigures& g) { return number (ratio (g.velocitiesSum, g.bassIdeas), 1); });
    add ("808: time silent", [] (const GenreFigures& g) { return percent (ratio (g.silentBeats, 16.0 * g.bassIdeas)); });

    // Uses one function for the genres and the real melodies, so that both sides of the comparison
    // are worked out alike.
    const auto motifRows = [&] (const char* name, auto figure)
    {
        add (
            name, [&] (const GenreFigures& g) { return figure (g.motif); }, figure (real));
    };
    motifRows ("motif: notes per four bars", [] (const MelodyCounts& m) { return number (ratio (m.onsets, m.phrases), 1); });
    motifRows ("motif: mean interval (semitones)", [] (const MelodyCounts& m) { return number (ratio (m.intervalSum, m.intervals)); });
    motifRows ("motif: leaps of a fifth or more", [&] (const MelodyCounts& m) { return motifShare (m.leaps, m.intervals); });
    motifRows ("motif: repeated notes", [&] (const MelodyCounts& m) { return motifShare (m.repeats, m.intervals); });
    motifRows ("motif: gaps of a sixteenth or less", [&] (const MelodyCounts& m) { return motifShare (m.shortGaps, m.intervals); });
    motifRows ("motif: onsets on triplet positions", [&] (const MelodyCounts& m) { return motifShare (m.triplets, m.onsets); });
    // The real windows are counted without chords, so a share here would mean nothing for them.
    add (
        "motif: chord tones on beats 1 and 3",
        [&] (const GenreFigures& g) { return motifShare (g.motif.downbeatChordTones, g.motif.downbeats); }, "n/a");
    motifRows ("motif: bars 3-4 copy the rhythm of 1-2", [&] (const MelodyCounts& m) { return motifShare (m.copiedHalves, m.phrases); });
    add ("motif: interval overlap with real lines", [&] (const GenreFigures& g)
         { return percent (tqfigures::histogramIntersection (g.motif.intervalHistogram, real.intervalHistogram)); });
    add ("motif: gap overlap with real lines",
         [&] (const GenreFigures& g) { return percent (tqfigures::histogramIntersection (g.motif.gapHistogram, real.gapHistogram)); });
    add ("cost: eight ideas, mean ms",
         [] (const GenreFigures& g)
         {
             double sum = 0.0;
             for (double ms : g.costMs)
                 sum += ms;
             return number (ratio (sum, (double) g.costMs.size()), 1);
         });
    // The empty case is tested first because std::max_element would then return the end iterator,
    // which must not be dereferenced.
    add ("cost: eight ideas, max ms",
         [] (const GenreFigures& g) { return number (g.costMs.empty() ? 0.0 : *std::max_element (g.costMs.begin(), g.costMs.end()), 1); });
    return rows;
}

// What hearing a loop costs, once per rhythm: its genre and its groove feel.
struct HearingCost
{
    std::vector<double> genreMs, feelMs;
};

// Wall time of one call in milliseconds. The steady clock cannot be set back while the work runs;
// whatever the work computes is dropped.
double msOf (const std::function<void()>& work)
{
    const auto started = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - started).count();
}

// The demonstration always comes first, even without a folder. main depends on that: it warms up
// on the front entry and starts the table of loops at index 1.
std::vector<std::pair<std::string, tq::Rhythm>> rhythmsOf (const juce::File& folder)
{
    std::vector<std::pair<std::string, tq::Rhythm>> rhythms { { "demonstration", tqtest::demoRhythm() } };
    if (! folder.isDirectory())
        return rhythms;
    // Looks only in the folder itself, not in folders below it. The sort that follows gives the
    // loops the same order on every run.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.mid;*.midi");
    files.sort();
    for (const auto& file : files)
    {
        // A file whose tempo or rhythm cannot be read is named on stderr and left out, so one bad
        // loop neither ends the run nor puts text into the table on stdout.
        try
        {
            rhythms.push_back ({ file.getFileNameWithoutExtension().toStdString(), tq::importRhythm (file, tq::detectTempo (file).bpm) });
        }
        catch (const std::exception& refused)
        {
            std::fprintf (stderr, "%s: %s\n", file.getFileName().toRawUTF8(), refused.what());
        }
    }
    return rhythms;
}

} // namespace

int main (int argc, char** argv)
{
    // Without a folder argument loops stays an empty File, which is not a directory, so only the
    // demonstration is measured.
    juce::File loops, realFolder ("/work/shared/harmony-corpus");
    bool csv = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--csv")
            csv = true;
        else if (arg == "--real" && i + 1 < argc)
            realFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
            loops = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    const auto rhythms = rhythmsOf (loops);
    // One pass first, so that the first genre timed pays no warm-up.
    for (int genre = 0; genre < tq::numGenres; ++genre)
        for (int i = 0; i < ideasPerGenre; ++i)
            composeIdea (rhythms.front().second, genre, i);
    std::vector<GenreFigures> genres ((size_t) tq::numGenres);
    std::vector<std::array<AttackCounts, 2>> trapFamily; // per rhythm: the Trap and the Drill 808
    for (const auto& [name, rhythm] : rhythms)
    {
        // Added for every rhythm, so that trapFamily and rhythms share their indices; the table of
        // loops reads both with the same r.
        trapFamily.emplace_back();
        for (int genre = 0; genre < tq::numGenres; ++genre)
        {
            const auto counts = addIdeas (rhythm, genre, genres[(size_t) genre]);
            if (genre == tq::trapGenre || genre == tq::drillGenre)
                trapFamily.back()[genre == tq::trapGenre ? 0 : 1] = counts;
        }
    }

    HearingCost hearing;
    for (const auto& [name, rhythm] : rhythms)
    {
        hearing.genreMs.push_back (msOf ([&rhythm] { tq::hearGenre (rhythm); }));
        hearing.feelMs.push_back (msOf ([&rhythm] { tq::grooveFeel (rhythm); }));
    }

    MelodyCounts real;
    const auto windows = tqfigures::realMelodyWindows (realFolder);
    // No chords are known for the sung lines, so the callback returns none.
    for (const auto& window : windows)
        real.add (tqfigures::phraseCounts (window, [] (double) { return std::vector<int> {}; }));

    const auto rows = rowsOf (genres, real);
    std::vector<std::string> header { "figure" };
    for (int genre = 0; genre < tq::numGenres; ++genre)
        header.push_back (tq::genreName (genre).toStdString());
    header.push_back ("POP909");

    // Leaves before the explanatory text, so stdout holds the table alone. Row names and values
    // are quoted because some contain commas, such as the one with (mean, fewest).
    if (csv)
    {
        for (size_t i = 0; i < header.size(); ++i)
            std::printf ("%s%s", i ? "," : "", header[i].c_str());
        std::printf ("\n");
        for (const auto& row : rows)
        {
            std::printf ("\"%s\"", row.name.c_str());
            for (const auto& value : row.values)
                std::printf (",\"%s\"", value.c_str());
            std::printf ("\n");
        }
        return 0;
    }

    std::printf ("Eight ideas per genre (A minor, seeds %u + 193 i) over %zu rhythms (the demonstration%s); "
                 "POP909: %zu four-bar windows of sung lines.\n\n",
                 firstSeed, rhythms.size(), rhythms.size() > 1 ? " and every loop of the folder" : " only", windows.size());
    std::printf ("| %-44s |", header[0].c_str());
    for (size_t i = 1; i < header.size(); ++i)
        std::printf (" %-12s |", header[i].c_str());
    // The dashes cover a cell with a space on each side: 44 + 2 = 46 for the names and 12 + 2 = 14
    // for the values. Change them together with the widths in the formats.
    std::printf ("\n|%s|", std::string (46, '-').c_str());
    for (size_t i = 1; i < header.size(); ++i)
        std::printf ("%s|", std::string (14, '-').c_str());
    std::printf ("\n");
    for (const auto& row : rows)
    {
        std::printf ("| %-44s |", row.name.c_str());
        for (const auto& value : row.values)
            std::printf (" %-12s |", value.c_str());
        std::printf ("\n");
    }
    std::printf ("\n%s\n", kickDefinition);
    if (rhythms.size() > 1)
    {
        std::printf ("\nPer loop: the genre heard at the detected tempo; the Trap and Drill 808 attacks on a kick and held "
                     "to the next kick or the bar's end; the Drill motif's onsets on triplet positions (eight ideas each).\n\n");
        std::printf ("| %-28s | %-32s | %-17s | %-17s | %-14s |\n", "loop", "genre heard", "Trap on / held", "Drill on / held",
                     "Drill triplets");
        std::printf ("|%s|%s|%s|%s|%s|\n", std::string (30, '-').c_str(), std::string (34, '-').c_str(), std::string (19, '-').c_str(),
                     std::string (19, '-').c_str(), std::string (16, '-').c_str());
        // Starts at 1 to skip the demonstration, which is not a loop of the folder.
        for (size_t r = 1; r < rhythms.size(); ++r)
        {
            const auto heard = tq::hearGenre (rhythms[r].second);
            // A loop without kicks has no counted attacks and shows n/a.
            const auto cell = [] (const AttackCounts& c) {
                return c.attacks > 0 ? percent (ratio (c.onKick, c.attacks)) + " / " + percent (ratio (c.held, c.attacks))
                                     : std::string ("n/a");
            };
            const auto genreCell = tq::genreName (heard.genre).toStdString() + " " + number (heard.confidence) + " (" +
                                   number (rhythms[r].second.sourceBpm, 1) + " BPM)";
            // Index 1 is Drill and 0 is Trap, as stored while the genres were measured.
            const auto& drill = trapFamily[r][1];
            std::printf ("| %-28s | %-32s | %-17s | %-17s | %-14s |\n", rhythms[r].first.c_str(), genreCell.c_str(),
                         cell (trapFamily[r][0]).c_str(), cell (drill).c_str(),
                         percent (ratio (drill.motifTriplets, drill.motifOnsets)).c_str());
        }
    }
    // Mean and maximum in one pass; an empty list gives 0 for both.
    const auto meanAndMax = [] (const std::vector<double>& ms)
    {
        double sum = 0.0, most = 0.0;
        for (double m : ms)
            sum += m, most = std::max (most, m);
        return std::make_pair (sum / std::max<size_t> (1, ms.size()), most);
    };
    const auto [genreMean, genreMax] = meanAndMax (hearing.genreMs);
    const auto [feelMean, feelMax] = meanAndMax (hearing.feelMs);
    std::printf ("\nHearing a loop once: its genre %.2f ms mean, %.2f max; its groove feel %.2f ms mean, %.2f max.\n", genreMean, genreMax,
                 feelMean, feelMax);
    return 0;
}
