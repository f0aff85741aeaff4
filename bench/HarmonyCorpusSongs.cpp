// The harmony corpus benchmark on whole songs: the key of every song found by
// the plug-in's own analysis of the file, and the study of what a song's
// chords say of its key.

#include "HarmonyCorpus.h"

namespace corpus
{
namespace
{

// A whole song as the producer brings it, with its key: the one that lasts
// longest, and how many keys the song has.
struct WholeSong
{
    // The MIDI file's name within the folder; the audio is looked for under the same name with the
    // ending .wav.
    juce::String file, song;
    int root = 0;
    bool minor = false;
    // Handed to the analysis as the stated tempo, unless the tempo is to be found.
    double bpm = 0.0;
    // Above 1 the song is left out of the "one key only" figures, since a single answer cannot fit
    // all of it.
    int keys = 1;
    int half = 0; // the excerpts' half: 0 learned on, 1 held out
    // The song's length, used only to set the analysis time against it.
    double seconds = 0.0;
};

// One whole song as MIDI or audio, analysed as the plug-in analyses a sample.
struct SongFound
{
    // Points into the vector of songs in wholeSongs, which must outlive the results and not grow
    // once they are being collected.
    const WholeSong* song = nullptr;
    int kind = 0; // 0 MIDI, 1 audio
    juce::String variant;
    tq::Harmony found;
    // Wall-clock time of the whole analyseHarmony call on the file, reading included.
    double milliseconds = 0.0;
};

// A study of the learned-on half of the whole songs (the held-out half is
// never heard here): what a whole song's chords say of its key beside the
// pitch classes. For each song the key score of the pitch classes alone (the
// engine's profiles, no phrase) and with the share of bars on a key's tonic
// chord, the last chord and the cadences into the tonic across the song added
// with a few weights.
void studySongs (const std::vector<WholeSong>& songs, const juce::File& folder)
{
    // What one file says for each of the 24 keys: indices 0 to 11 are the major keys by tonic, 12
    // to 23 the minor ones. A minor is therefore 9 + 12 = 21. The measures are kept apart so that
    // evaluate can weigh them anew without hearing the file again.
    struct Seen
    {
        const WholeSong* song;
        int kind;
        std::array<double, 24> base {}, tonicShare {}, last {}, cadences {}, sectionEnds {};
    };
    std::vector<Seen> seen;
    for (const auto& s : songs)
    {
        // Skipped before anything is heard, so that weights chosen from this study can still be
        // tested fairly on the other half.
        if (s.half != 0)
            continue;
        for (int kind : { 0, 1 })
        {
            const auto file = folder.getChildFile (kind == 0 ? s.file : s.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            if (! file.existsAsFile())
                continue;
            const auto heard = kind == 0 ? tq::detail::hearNotes (tq::detail::readPitchedNotes (file).notes, s.bpm, 0.0)
                                         : tq::detail::hearAudio (file, s.bpm);
            const auto chords = tq::detail::chordsOfBars (heard);
            tq::detail::FinderSettings none;
            none.firstChord = none.lastChord = none.bookends = none.minorBookends = none.cadence = 0.0;
            Seen x { &s, kind };
            tq::detail::Chroma evidence {};
            // The learned audio profiles are means of square-rooted weights, so the evidence is
            // brought to the same form. The root also keeps one strong pitch class from drowning
            // the others.
            for (size_t i = 0; i < 12; ++i)
                evidence[i] = std::sqrt (heard.whole[i]);
            for (int key = 0; key < 24; ++key)
            {
                const int root = key % 12;
                const bool minor = key >= 12;
                // Notes and audio have profiles of their own, so the file's kind chooses the pair
                // and the mode chooses within it.
                const auto& profile = minor ? (kind == 1 ? tq::detail::audioMinorProfile : tq::detail::notesMinorProfile)
                                            : (kind == 1 ? tq::detail::audioMajorProfile : tq::detail::notesMajorProfile);
                tq::detail::Chroma rotated {};
                // Here the profile is turned to the key and the evidence stays put, the reverse of
                // krumhanslKey. For root 9, step 3 lands on pitch class 0.
                for (int step = 0; step < 12; ++step)
                    rotated[(size_t) ((step + root) % 12)] = profile[(size_t) step];
                const double ma = std::accumulate (evidence.begin(), evidence.end(), 0.0) / 12,
                             mb = std::accumulate (rotated.begin(), rotated.end(), 0.0) / 12;
                double ab = 0, aa = 0, bb = 0;
                for (size_t i = 0; i < 12; ++i)
                    ab += (evidence[i] - ma) * (rotated[i] - mb), aa += (evidence[i] - ma) * (evidence[i] - ma),
                        bb += (rotated[i] - mb) * (rotated[i] - mb);
                // A correlation between -1 and 1. The other measures run from 0 to 1, so a weight
                // of 0.1 can move a key's total by at most 0.1.
                x.base[(size_t) key] = ab / std::sqrt (aa * bb);
                // Diminished chords count with the minor keys, and augmented ones, being neither
                // minor nor diminished, with the major.
                const auto tonic = [&] (const tq::detail::HeardChord& c)
                { return c.root == root && (c.quality == tq::ChordQuality::minor || c.quality == tq::ChordQuality::diminished) == minor; };
                int on = 0, cad = 0, ends = 0, endBars = 0;
                for (size_t b = 0; b < chords.size(); ++b)
                {
                    on += tonic (chords[b]) ? 1 : 0;
                    // Takes bars 3, 7, 11 and so on as the ends of four-bar groups, whatever the
                    // song's real sections are.
                    if (chords[b].bar % 4 == 3)
                        ++endBars, ends += tonic (chords[b]) ? 1 : 0;
                    // The bar numbers must follow each other: where a bar in between has no chord,
                    // its neighbours in the list are not a cadence.
                    if (b > 0 && chords[b].bar == chords[b - 1].bar + 1 && tonic (chords[b]))
                    {
                        const int step = (chords[b - 1].root - root + 12) % 12;
                        const bool maj = chords[b - 1].quality == tq::ChordQuality::major;
                        // Counts a step into the tonic from the fifth (a major chord, or any chord
                        // in a minor key), from the fourth with any quality, and from the major
                        // chord on the flat seventh. In A minor (9), E is (4 - 9 + 12) % 12 = 7, D
                        // is 5 and G is 10.
                        cad += (step == 7 && (maj || minor)) || (step == 5) || (step == 10 && maj) ? 1 : 0;
                    }
                }
                // A share of the chords named, not of all bars, so bars without a chord do not
                // lower it.
                x.tonicShare[(size_t) key] = chords.empty() ? 0.0 : (double) on / (double) chords.size();
                x.last[(size_t) key] = ! chords.empty() && tonic (chords.back()) ? 1.0 : 0.0;
                x.cadences[(size_t) key] = chords.empty() ? 0.0 : (double) cad / (double) chords.size();
                // A song too short to reach such a bar gets 0 for every key, which leaves the
                // ranking as it was.
                x.sectionEnds[(size_t) key] = endBars ? (double) ends / endBars : 0.0;
            }
            seen.push_back (x);
        }
    }
    // The mean key score over the files of one kind when each key's total is its correlation plus
    // the weighted measures. With all weights 0 it is the score of the pitch classes alone.
    const auto evaluate = [&] (double wShare, double wLast, double wCad, double wEnds, int kind)
    {
        double total = 0;
        int n = 0;
        for (const auto& x : seen)
        {
            if (x.kind != kind)
                continue;
            int best = 0;
            double bestScore = -1e9;
            // Only a strictly higher total replaces the best, so a tie goes to the lower index,
            // and to major before minor.
            for (int key = 0; key < 24; ++key)
                if (const double v = x.base[(size_t) key] + wShare * x.tonicShare[(size_t) key] + wLast * x.last[(size_t) key] +
                                     wCad * x.cadences[(size_t) key] + wEnds * x.sectionEnds[(size_t) key];
                    v > bestScore)
                    bestScore = v, best = key;
            total += mirex (best % 12, best >= 12, x.song->root, x.song->minor);
            ++n;
        }
        return n ? total / n : 0.0;
    };
    for (int kind : { 0, 1 })
    {
        std::cout << (kind == 0 ? "MIDI" : "audio") << ", learned-on half: pitch classes alone " << evaluate (0, 0, 0, 0, kind) << "\n";
        // Tries 5 x 4 x 4 x 4 = 320 combinations for each kind and prints them all without
        // choosing one. The first, all zeros, repeats the figure for the pitch classes alone.
        for (double share : { 0.0, 0.1, 0.2, 0.3, 0.5 })
            for (double last : { 0.0, 0.02, 0.05, 0.1 })
                for (double cad : { 0.0, 0.2, 0.5, 1.0 })
                    for (double ends : { 0.0, 0.05, 0.1, 0.2 })
                        std::cout << "  share " << share << " last " << last << " cadences " << cad << " section ends " << ends << ": "
                                  << evaluate (share, last, cad, ends, kind) << "\n";
    }
    // Sets the true key beside its relative, measure by measure, to show which of them could tell
    // the two apart in each file.
    for (const auto& x : seen)
    {
        const int t = x.song->root + (x.song->minor ? 12 : 0);
        // The relative's index in the 24 keys. C major (0) gives (0 + 9) % 12 + 12 = 21, A minor;
        // A minor gives (9 + 3) % 12 = 0, C major.
        const int r = x.song->minor ? (x.song->root + 3) % 12 : (x.song->root + 9) % 12 + 12;
        std::cout << x.song->file << " " << x.kind << " true: base " << juce::String (x.base[(size_t) t], 3) << " share "
                  << juce::String (x.tonicShare[(size_t) t], 2) << " last " << x.last[(size_t) t] << " cad "
                  << juce::String (x.cadences[(size_t) t], 3) << " ends " << juce::String (x.sectionEnds[(size_t) t], 2)
                  << " | relative: base " << juce::String (x.base[(size_t) r], 3) << " share " << juce::String (x.tonicShare[(size_t) r], 2)
                  << " last " << x.last[(size_t) r] << " cad " << juce::String (x.cadences[(size_t) r], 3) << " ends "
                  << juce::String (x.sectionEnds[(size_t) r], 2) << "\n";
    }
}

} // namespace

// Returns 1 when no song could be read and 0 otherwise, even if single files fail. The study takes
// the place of the usual figures and ignores the other two options.
int wholeSongs (const juce::File& folder, bool findTempo, bool listLearned, bool study)
{
    juce::StringArray lines;
    folder.getChildFile ("songs.tsv").readLines (lines);
    std::vector<WholeSong> songs;
    // Starts at 1 because the first line holds the column names. Lines with fewer than eight
    // fields, such as an empty last one, are passed over.
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto f = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (f.size() < 8)
            continue;
        songs.push_back ({ f[0], f[1], f[2].getIntValue(), f[3].getIntValue() != 0, f[4].getDoubleValue(), f[5].getIntValue(),
                           f[6].getIntValue(), f[7].getDoubleValue() });
    }
    if (songs.empty())
    {
        std::cerr << "No songs in " << folder.getFullPathName() << " (run make_excerpts.py --songs)\n";
        return 1;
    }

    if (study)
    {
        studySongs (songs, folder);
        return 0;
    }
    // Each result keeps a pointer to its song, so the songs must be complete before this point.
    std::vector<SongFound> results;
    for (const auto& s : songs)
        for (int kind : { 0, 1 })
        {
            const auto file = folder.getChildFile (kind == 0 ? s.file : s.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            // A song may have only one of its two files; the missing kind simply gets no result
            // and does not count as an error.
            if (! file.existsAsFile())
                continue;
            // The try covers a single file, so one that cannot be analysed is reported and left
            // out of every figure while the run goes on.
            try
            {
                const auto start = std::chrono::steady_clock::now();
                auto found = tq::analyseHarmony (file, findTempo ? 0.0 : s.bpm);
                // Taken before the result is stored, so the time covers the analysis alone.
                const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                // The variant is what stands between the last underscore and the dot: "mix" for a
                // name ending in "_mix.mid".
                results.push_back ({ &s, kind, s.file.fromLastOccurrenceOf ("_", false, false).upToFirstOccurrenceOf (".", false, false),
                                     std::move (found), ms });
            }
            catch (const std::exception& error)
            {
                std::cerr << file.getFileName() << ": " << error.what() << "\n";
            }
        }

    // half -1: both; variant empty: mix and piano; oneKey: only the songs that keep one key.
    const auto tally = [&] (int kind, int half, const juce::String& variant, bool oneKey)
    {
        Tally t;
        for (const auto& r : results)
        {
            const auto& s = *r.song;
            if (r.kind != kind || (half >= 0 && s.half != half) || (variant.isNotEmpty() && r.variant != variant) || (oneKey && s.keys > 1))
                continue;
            ++t.excerpts;
            t.ours += mirex (r.found.key.root, r.found.key.minor, s.root, s.minor);
            const auto relation = relationOf (r.found.key.root, r.found.key.minor, s.root, s.minor);
            ++t.relations[(size_t) relation];
            // The same rule as in the excerpts' score: a relative counts as fully right, anything
            // else as it scored.
            t.relativeKnown += relation == relative ? 1.0 : mirex (r.found.key.root, r.found.key.minor, s.root, s.minor);
        }
        return t;
    };
    // Gives "-" when nothing passed the filter, so that an empty group is not taken for a score of
    // 0. Inside this function the name hides corpus::score.
    const auto score = [] (const Tally& t)
    { return t.excerpts > 0 ? juce::String (t.key(), 3) + " (" + juce::String (t.excerpts) + ")" : juce::String ("-"); };
    const auto halves = [&] (int kind, const juce::String& variant, bool oneKey)
    {
        return "learned-on " + score (tally (kind, 0, variant, oneKey)) + ", held-out " + score (tally (kind, 1, variant, oneKey)) +
               ", all " + score (tally (kind, -1, variant, oneKey));
    };

    int changing = 0;
    // A song is listed once for each variant, so only the entries ending in "_mix.mid" are
    // counted, to count a song once.
    for (const auto& s : songs)
        changing += s.keys > 1 && s.file.endsWith ("_mix.mid") ? 1 : 0;
    std::cout << "Whole songs: the key (MIREX-weighted) of each song found by tq::analyseHarmony on the file, "
              << (findTempo ? "the tempo left to the analysis (0)" : "at the song's mean tempo") << "; (files)\n"
              << changing << " songs change key (their key is the one lasting longest)\n\n";
    for (int kind : { 0, 1 })
    {
        const juce::String name = kind == 0 ? "MIDI " : "audio";
        for (const juce::String variant : { "mix", "piano" })
            std::cout << name << " " << variant.paddedRight (' ', 6) << halves (kind, variant, false) << "\n";
        std::cout << name << " both  " << halves (kind, {}, false) << "\n";
        std::cout << "  one key only: " << halves (kind, {}, true) << "\n";
        std::cout << "  keys found:   " << tally (kind, -1, {}, false).confusion() << "\n";
        std::cout << "  learned on:   " << tally (kind, 0, {}, false).confusion() << "\n";
        std::cout << "  held out:     " << tally (kind, 1, {}, false).confusion() << "\n";
        const auto all = tally (kind, -1, {}, false), held = tally (kind, 1, {}, false);
        // The floor of 1 makes an empty group print 0 instead of dividing by zero.
        std::cout << "  relative always right: key " << juce::String (all.relativeKnown / std::max (all.excerpts, 1), 3) << ", held out "
                  << juce::String (held.relativeKnown / std::max (held.excerpts, 1), 3) << "\n\n";
    }
    for (int kind : { 0, 1 })
    {
        // Sums over the files that were analysed. The last figure divides total time by total
        // length, so long songs weigh more in it than in the mean per song.
        double ms = 0.0, seconds = 0.0, longest = 0.0;
        int n = 0;
        for (const auto& r : results)
            if (r.kind == kind)
                ms += r.milliseconds, seconds += r.song->seconds, longest = std::max (longest, r.milliseconds), ++n;
        if (n > 0)
            std::cout << (kind == 0 ? "MIDI analysis:  " : "Audio analysis: ") << juce::String (ms / n, 1) << " ms per song (songs of "
                      << juce::String (seconds / n, 0) << " s on average; longest analysis " << juce::String (longest, 1) << " ms), "
                      << juce::String (ms / seconds, 2) << " ms per second\n";
    }
    if (listLearned)
    {
        // Each song of the learned-on half: what was found beside the truth (the held-out half is never listed).
        std::cout
            << "\nlearned-on songs: song kind variant truth | found (confidence) | alternatives | tempo found | first and last chords\n";
        for (const auto& r : results)
        {
            if (r.song->half != 0)
                continue;
            // Prints the tonic as its pitch-class number, with an "m" for minor: A minor is "9m"
            // and C major "0".
            const auto key = [] (int root, bool minor) { return juce::String (root) + (minor ? "m" : ""); };
            juce::String text = r.song->song + " " + (r.kind == 0 ? "MIDI " : "audio") + " " + r.variant.paddedRight (' ', 5) + " " +
                                key (r.song->root, r.song->minor) + " | " + key (r.found.key.root, r.found.key.minor) + " (" +
                                juce::String (r.found.key.confidence, 2) + ") " +
                                juce::String (mirex (r.found.key.root, r.found.key.minor, r.song->root, r.song->minor), 1) + " |";
            for (const auto& a : r.found.alternatives)
                text << " " << key (a.root, a.minor) << " " << juce::String (a.confidence, 2);
            text << " | " << juce::String (r.found.bpm, 1) << " |";
            // An analysis may come back without chords, and front and back must not be called on
            // an empty vector.
            if (! r.found.chords.empty())
            {
                // Adds the bar to the key's form, so an A minor chord in bar 1 reads "9m@1".
                const auto name = [&] (const tq::BarChord& c) { return key (c.root, c.minor) + "@" + juce::String (c.bar); };
                text << " " << name (r.found.chords.front()) << " ... " << name (r.found.chords.back()) << " of "
                     << (int) r.found.chords.size();
            }
            std::cout << text << "\n";
        }
    }
    return 0;
}

} // namespace corpus
