// The key and chord finder on excerpts of real pop songs with known answers,
// beside the classic key-profile correlation (Krumhansl-Schmuckler) on the
// same pitch classes: the MIREX-weighted key score (same key 1, a fifth away
// 0.5, relative 0.3, parallel 0.2) for MIDI and audio, and the share of bars
// whose chord matches the label: its root and major/minor, its root and
// quality (major, minor, diminished, augmented), and its root, quality and
// seventh. The songs are split in halves by their order (the profiles and the
// finder's weights were learned on the odd ones): figures are given for each
// half and for all, and for the plain finder (triads, no phrase) beside it.
// Usage: tq_harmony_corpus_bench EXCERPTS_FOLDER [--tune] (the folder written
// by tools/harmony-corpus/make_excerpts.py --audio --drums). --tune searches
// the finder's weights on the odd half only and prints the best;
// --tune-hearing how much the audio chroma takes for overtones, hearing the
// odd half again for each choice; --learn prints the audio key profiles
// learned from the odd half as it is heard now; --dump FILE writes what was
// heard of every excerpt (its labels, the whole and bass weights and each
// bar's), one line each, to study the finder outside the engine.
// Beside the figures it prints how far the key could go at most: the score
// were the choice between a key and its relative always right (most of
// what is lost), and how many excerpts' own labelled chords never sound the
// labelled key's tonic chord (four bars of a verse may stay on the
// relative's chords while the song is labelled in the other).
// Given a folder of whole songs (make_excerpts.py --songs, its songs.tsv;
// --songs forces it), it finds each song's key with the plug-in's analysis of
// the file, as a producer bringing a complete song would, at the song's mean
// tempo (--find-tempo: 0, the analysis finds it), and prints the key score
// per half, for all songs and for those that keep one key, what the keys
// found are to the true ones, and the time the analysis takes per song;
// --list adds a line for every song of the learned-on half; --study weighs
// what a whole song's chords say of its key on the learned-on half only.

#include "Engine.h"
#include "internal/HarmonyFinder.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <numeric>

namespace
{

struct Excerpt
{
    juce::String file, song;
    int root = 0;
    bool minor = false;
    double bpm = 0.0;
    juce::StringArray bars; // the labels, e.g. "Bb:min7"
};

// A bar's label: root, quality and seventh (-1 when the label names a
// seventh the finder has no word for, such as the diminished seventh).
struct Label
{
    int root = 0;
    bool minor = false;
    tq::ChordQuality quality = tq::ChordQuality::major;
    int colour = (int) tq::ChordColour::triad;
};

// The label's root and chord; nothing for "N" and the suspended chords,
// which are neither major nor minor.
std::optional<Label> readLabel (const juce::String& label)
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (! label.contains (":"))
        return std::nullopt;
    auto root = label.upToFirstOccurrenceOf (":", false, false);
    const auto quality = label.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false);
    if (quality.startsWith ("sus"))
        return std::nullopt;
    int shift = 0;
    if (root.endsWith ("b"))
        shift = -1, root = root.dropLastCharacters (1);
    else if (root.endsWith ("#"))
        shift = 1, root = root.dropLastCharacters (1);
    const int index = names.indexOf (root);
    if (index < 0)
        return std::nullopt;
    Label read;
    read.root = (index + shift + 12) % 12;
    read.minor = quality.startsWith ("min") || quality.startsWith ("dim") || quality.startsWith ("hdim");
    read.quality = quality.startsWith ("hdim") || quality.startsWith ("dim") ? tq::ChordQuality::diminished
                   : quality.startsWith ("aug")                              ? tq::ChordQuality::augmented
                   : read.minor                                              ? tq::ChordQuality::minor
                                                                             : tq::ChordQuality::major;
    auto extension = quality;
    for (const char* prefix : { "hdim", "minmaj", "min", "maj", "dim", "aug" })
        if (extension.startsWith (prefix))
        {
            extension = extension.substring ((int) std::strlen (prefix));
            break;
        }
    if (quality == "dim7")
        read.colour = -1;
    else if (quality.startsWith ("maj7") || quality.startsWith ("maj9") || quality.startsWith ("minmaj7"))
        read.colour = (int) tq::ChordColour::majorSeventh;
    else if (extension.startsWith ("7") || extension.startsWith ("9") || extension.startsWith ("11") || extension.startsWith ("13"))
        read.colour = (int) tq::ChordColour::seventh;
    return read;
}

double mirex (int root, bool minor, int trueRoot, bool trueMinor)
{
    if (root == trueRoot && minor == trueMinor)
        return 1.0;
    if (minor == trueMinor && ((root - trueRoot + 12) % 12 == 7 || (trueRoot - root + 12) % 12 == 7))
        return 0.5;
    if (minor != trueMinor)
    {
        // The relative: the minor tonic three semitones below the major one.
        const int majorRoot = minor ? trueRoot : root, minorRoot = minor ? root : trueRoot;
        if ((majorRoot - minorRoot + 12) % 12 == 3)
            return 0.3;
        if (root == trueRoot)
            return 0.2;
    }
    return 0.0;
}

// The classic method: the raw pitch-class weights against Krumhansl and
// Kessler's probe-tone profiles, by correlation.
std::pair<int, bool> krumhanslKey (const tq::detail::Chroma& heard)
{
    static constexpr std::array<double, 12> major { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    static constexpr std::array<double, 12> minor { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
    const auto correlation = [] (const auto& a, const std::array<double, 12>& b, int rotation)
    {
        const double ma = std::accumulate (a.begin(), a.end(), 0.0) / 12.0, mb = std::accumulate (b.begin(), b.end(), 0.0) / 12.0;
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = 0; i < 12; ++i)
        {
            const double x = a[(size_t) ((i + rotation) % 12)] - ma, y = b[(size_t) i] - mb;
            ab += x * y, aa += x * x, bb += y * y;
        }
        return aa > 0.0 ? ab / std::sqrt (aa * bb) : -1.0;
    };
    std::pair<int, bool> best { 0, false };
    double bestScore = -2.0;
    for (bool isMinor : { false, true })
        for (int root = 0; root < 12; ++root)
            if (const double s = correlation (heard, isMinor ? minor : major, root); s > bestScore)
                bestScore = s, best = { root, isMinor };
    return best;
}

// How a key found stands to the true one: the same, a fifth away in the same
// mode, the relative, the parallel, or anything else.
enum Relation
{
    same,
    fifth,
    relative,
    parallel,
    other,
    numRelations
};

Relation relationOf (int root, bool minor, int trueRoot, bool trueMinor)
{
    const int step = (root - trueRoot + 12) % 12;
    if (minor == trueMinor)
        return step == 0 ? same : step == 5 || step == 7 ? fifth : other;
    if (step == 0)
        return parallel;
    // The minor tonic lies three semitones under the major one.
    return step == (minor ? 9 : 3) ? relative : other;
}

struct Tally
{
    double ours = 0.0, classic = 0.0;
    double relativeKnown = 0.0; // the key score were the choice between a key and its relative always right
    int excerpts = 0, bars = 0, barsRight = 0, qualityRight = 0, coloured = 0, colourRight = 0;
    int withoutTonic = 0, relativeTonicOnly = 0; // excerpts whose labelled chords lack the key's tonic chord; and hold the relative's
    std::array<int, numRelations> relations {};

    void add (const Tally& o)
    {
        ours += o.ours, classic += o.classic, excerpts += o.excerpts, bars += o.bars, barsRight += o.barsRight;
        relativeKnown += o.relativeKnown, withoutTonic += o.withoutTonic, relativeTonicOnly += o.relativeTonicOnly;
        qualityRight += o.qualityRight, coloured += o.coloured, colourRight += o.colourRight;
        for (size_t r = 0; r < relations.size(); ++r)
            relations[r] += o.relations[r];
    }
    // The share of the excerpts whose key was found as each relation to the true one.
    juce::String confusion() const
    {
        const auto share = [&] (Relation r) { return juce::String ((double) relations[(size_t) r] / std::max (excerpts, 1), 3); };
        return "same " + share (same) + ", fifth " + share (fifth) + ", relative " + share (relative) + ", parallel " + share (parallel)
               + ", other " + share (other);
    }
    double key() const { return excerpts > 0 ? ours / excerpts : 0.0; }
    double quality() const { return (double) qualityRight / std::max (bars, 1); }
    juce::String line() const
    {
        if (excerpts == 0)
            return "-";
        return juce::String (ours / excerpts, 3) + "   " + juce::String (classic / excerpts, 3) + "   " +
               juce::String ((double) barsRight / std::max (bars, 1), 3) + "   " + juce::String (quality(), 3) + "   " +
               juce::String ((double) colourRight / std::max (coloured, 1), 3) + "   (" + juce::String (excerpts) + " excerpts)";
    }
};

// One excerpt as MIDI or audio, heard once.
struct Heard
{
    const Excerpt* excerpt = nullptr;
    int kind = 0; // 0 MIDI, 1 audio
    int half = 0; // 0 the half the finder was tuned on, 1 held out
    juce::String variant;
    tq::detail::HeardHarmony heard;
};

// Tallies by (kind, half, variant).
using Tallies = std::map<std::tuple<int, int, juce::String>, Tally>;

Tallies score (const std::vector<Heard>& all, const tq::detail::FinderSettings& settings, bool tunedHalfOnly = false)
{
    Tallies tallies;
    for (const auto& h : all)
    {
        if (tunedHalfOnly && h.half != 0)
            continue;
        const auto& e = *h.excerpt;
        const auto found = tq::detail::nameHarmony (h.heard, settings);
        const auto classic = krumhanslKey (h.heard.whole);
        auto& t = tallies[{ h.kind, h.half, h.variant }];
        ++t.excerpts;
        t.ours += mirex (found.key.root, found.key.minor, e.root, e.minor);
        t.classic += mirex (classic.first, classic.second, e.root, e.minor);
        const auto relation = relationOf (found.key.root, found.key.minor, e.root, e.minor);
        ++t.relations[(size_t) relation];
        t.relativeKnown += relation == relative ? 1.0 : mirex (found.key.root, found.key.minor, e.root, e.minor);
        bool tonic = false, relativeTonic = false;
        const int relativeRoot = (e.root + (e.minor ? 3 : 9)) % 12;
        for (const auto& text : e.bars)
            if (const auto label = readLabel (text))
            {
                tonic = tonic || (label->root == e.root && label->minor == e.minor);
                relativeTonic = relativeTonic || (label->root == relativeRoot && label->minor != e.minor);
            }
        t.withoutTonic += tonic ? 0 : 1;
        t.relativeTonicOnly += ! tonic && relativeTonic ? 1 : 0;
        for (int bar = 0; bar < 4; ++bar)
            if (const auto label = readLabel (e.bars[bar]))
            {
                ++t.bars;
                const bool counted = label->colour >= 0;
                t.coloured += counted ? 1 : 0;
                for (const auto& c : found.chords)
                    if (c.bar == bar + 1 && c.root == label->root)
                    {
                        t.barsRight += c.minor == label->minor ? 1 : 0;
                        t.qualityRight += c.quality == label->quality ? 1 : 0;
                        t.colourRight += counted && c.quality == label->quality && (int) c.colour == label->colour ? 1 : 0;
                    }
            }
    }
    return tallies;
}

// The mix and piano variants of a kind, over both halves or one.
Tally summed (const Tallies& tallies, int kind, int half = -1)
{
    Tally all;
    for (const auto& [where, t] : tallies)
        if (std::get<0> (where) == kind && (half < 0 || std::get<1> (where) == half) && std::get<2> (where) != "drums")
            all.add (t);
    return all;
}

// The plain finder: the major and minor triads only, and no phrase.
tq::detail::FinderSettings plainFinder()
{
    tq::detail::FinderSettings plain;
    plain.diminishedMargin = plain.augmentedMargin = plain.seventhMargin = plain.majorSeventhMargin = 1.0e9;
    plain.firstChord = plain.lastChord = plain.bookends = plain.minorBookends = plain.cadence = 0.0;
    return plain;
}

// Searches the finder's weights on the tuned half: first the chord margins
// for the share of bars named with their quality and seventh, then the
// phrase weights for the key score, MIDI and audio together.
void tune (const std::vector<Heard>& all)
{
    auto settings = tq::detail::FinderSettings {};
    const auto chordScore = [&] (const tq::detail::FinderSettings& s)
    {
        const auto t = score (all, s, true);
        Tally both = summed (t, 0);
        both.add (summed (t, 1));
        return std::tuple { both.quality(), both.quality(),
                            (double) both.barsRight / std::max (both.bars, 1) };
    };
    double best = -1.0;
    for (double dim : { 0.0, 0.02, 0.04, 0.08, 1.0e9 })
        for (double aug : { 0.04, 0.08, 0.16, 1.0e9 })
            for (double seventh : { 0.0, 0.02, 0.04, 0.08, 1.0e9 })
                for (double major7 : { 0.0, 0.02, 0.04, 0.08, 1.0e9 })
                {
                    const double clear = 0.8;
                    auto s = settings;
                    s.diminishedMargin = dim, s.augmentedMargin = aug, s.seventhMargin = seventh, s.majorSeventhMargin = major7;
                    s.clearSeventh = clear;
                    const auto [value, quality, rootAndThird] = chordScore (s);
                    if (value > best)
                    {
                        best = value;
                        settings = s;
                        std::cout << "chords: dim " << dim << " aug " << aug << " 7 " << seventh << " maj7 " << major7 << " clear " << clear << ": quality "
                                  << quality << ", root and third " << rootAndThird << ", quality + seventh " << value << "\n";
                    }
                }
    // How often a seventh named is labelled one, and a labelled one named,
    // with sevenths helping to find the root.
    for (double clear : { 0.4, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.5 })
    {
        auto s = settings;
        s.clearSeventh = clear;
        s.seventhMargin = std::min (s.seventhMargin, 0.04);
        s.majorSeventhMargin = std::min (s.majorSeventhMargin, 0.04);
        int named = 0, namedRight = 0, labelled = 0, found = 0;
        for (const auto& h : all)
        {
            if (h.half != 0)
                continue;
            const auto harmony = tq::detail::nameHarmony (h.heard, s);
            for (int bar = 0; bar < 4; ++bar)
                if (const auto label = readLabel (h.excerpt->bars[bar]))
                    for (const auto& c : harmony.chords)
                        if (c.bar == bar + 1)
                        {
                            const bool namedSeventh = c.colour != tq::ChordColour::triad, labelSeventh = label->colour > 0 && label->colour != (int) tq::ChordColour::triad;
                            named += namedSeventh ? 1 : 0;
                            labelled += labelSeventh ? 1 : 0;
                            const bool right = namedSeventh && c.root == label->root && (int) c.colour == label->colour;
                            namedRight += right ? 1 : 0;
                            found += right && labelSeventh ? 1 : 0;
                        }
        }
        const auto [value, quality, rootAndThird] = chordScore (s);
        std::cout << "sevenths, clear " << clear << ": named " << named << " (right " << namedRight << "), labelled " << labelled
                  << " (found " << found << "); quality + seventh " << value << "\n";
    }

    best = -1.0;
    const auto chosenChords = settings;
    for (double first : { 0.0, 0.025, 0.05 })
        for (double last : { 0.0, 0.025, 0.05 })
            for (double bookends : { 0.0, 0.05, 0.1, 0.2, 0.3, 0.4 })
                for (double minorBookends : { 0.0, 0.05, 0.1, 0.2, 0.3 })
                for (double cadence : { 0.0, 0.025, 0.05, 0.1 })
                {
                    auto s = chosenChords;
                    s.firstChord = first, s.lastChord = last, s.bookends = bookends, s.minorBookends = minorBookends, s.cadence = cadence;
                    const auto t = score (all, s, true);
                    const double value = summed (t, 0).key() + summed (t, 1).key();
                    std::cout << "phrase: first " << first << " last " << last << " both " << bookends << " minor " << minorBookends << " cadence " << cadence
                              << ": key MIDI " << summed (t, 0).key() << ", audio " << summed (t, 1).key()
                              << (value > best + 1.0e-9 ? "  best so far" : "") << "\n";
                    best = std::max (best, value);
                }
}

// The audio key profiles learned from what was heard on the tuned half (mix
// and piano): the mean of each excerpt's square-rooted weights as shares,
// turned to its tonic, scaled to a largest value of 1.
std::pair<tq::detail::Chroma, tq::detail::Chroma> learnProfiles (const std::vector<Heard>& all, int kind)
{
    std::array<tq::detail::Chroma, 2> mean {};
    for (const auto& h : all)
    {
        if (h.kind != kind || h.half != 0 || h.variant == "drums")
            continue;
        tq::detail::Chroma v {};
        double total = 0.0;
        for (size_t i = 0; i < 12; ++i)
            total += v[i] = std::sqrt (h.heard.whole[i]);
        if (! (total > 0.0))
            continue;
        for (int step = 0; step < 12; ++step)
            mean[h.excerpt->minor ? 1 : 0][(size_t) step] += v[(size_t) ((h.excerpt->root + step) % 12)] / total;
    }
    for (auto& profile : mean)
    {
        const double top = *std::max_element (profile.begin(), profile.end());
        for (double& x : profile)
            x = top > 0.0 ? x / top : 0.0;
    }
    return { mean[0], mean[1] };
}

juce::String profileText (const tq::detail::Chroma& profile)
{
    juce::String text;
    for (double x : profile)
        text << juce::String (x, 4) << ", ";
    return text.dropLastCharacters (2);
}

// Searches how much of each partial the audio chroma takes for an overtone
// of a lower one, hearing the tuned half's audio again for each choice, with
// key profiles learned again from what it heard.
void tuneHearing (const std::vector<Excerpt>& excerpts, const juce::File& folder, const std::map<juce::String, int>& songIndex)
{
    std::vector<tq::detail::HearingSettings> choices;
    {
        tq::detail::HearingSettings none;
        none.overtoneLevel = 0.0;
        choices.push_back (none);
    }
    for (double level : { 0.2, 0.3, 0.4, 0.5 })
        for (double falloff : { 0.0, 0.5 })
            for (double tolerance : { 0.2, 0.3, 0.45 })
                for (bool octaves : { false, true })
                {
                    tq::detail::HearingSettings s;
                    s.overtoneLevel = level, s.overtoneFalloff = falloff, s.overtoneTolerance = tolerance, s.octaveOvertones = octaves;
                    choices.push_back (s);
                }
    for (const auto& hearing : choices)
    {
        std::vector<Heard> heard;
        for (const auto& e : excerpts)
        {
            const auto variant = e.file.fromLastOccurrenceOf ("_", false, false).upToFirstOccurrenceOf (".", false, false);
            if (songIndex.at (e.song) % 2 != 0 || variant == "drums")
                continue;
            const auto file = folder.getChildFile (e.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            if (file.existsAsFile())
                heard.push_back ({ &e, 1, 0, variant, tq::detail::hearAudio (file, e.bpm, hearing) });
        }
        const auto [major, minor] = learnProfiles (heard, 1);
        tq::detail::FinderSettings s;
        s.audioMajor = major, s.audioMinor = minor;
        const auto t = summed (score (heard, s), 1);
        std::cout << "hearing: level " << hearing.overtoneLevel << " falloff " << hearing.overtoneFalloff << " tolerance " << hearing.overtoneTolerance
                  << " octaves " << (hearing.octaveOvertones ? 1 : 0) << ": key " << t.key() << "; " << t.confusion() << "\n";
    }
}


// A whole song as the producer brings it, with its key: the one that lasts
// longest, and how many keys the song has.
struct WholeSong
{
    juce::String file, song;
    int root = 0;
    bool minor = false;
    double bpm = 0.0;
    int keys = 1;
    int half = 0; // the excerpts' half: 0 learned on, 1 held out
    double seconds = 0.0;
};

// One whole song as MIDI or audio, analysed as the plug-in analyses a sample.
struct SongFound
{
    const WholeSong* song = nullptr;
    int kind = 0; // 0 MIDI, 1 audio
    juce::String variant;
    tq::Harmony found;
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
    struct Seen
    {
        const WholeSong* song;
        int kind;
        std::array<double, 24> base {}, tonicShare {}, last {}, cadences {}, sectionEnds {};
    };
    std::vector<Seen> seen;
    for (const auto& s : songs)
    {
        if (s.half != 0)
            continue;
        for (int kind : { 0, 1 })
        {
            const auto file = folder.getChildFile (kind == 0 ? s.file : s.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            if (! file.existsAsFile())
                continue;
            const auto heard = kind == 0 ? tq::detail::hearNotes (tq::detail::readPitchedNotes (file).notes, s.bpm, 0.0) : tq::detail::hearAudio (file, s.bpm);
            const auto chords = tq::detail::chordsOfBars (heard);
            tq::detail::FinderSettings none;
            none.firstChord = none.lastChord = none.bookends = none.minorBookends = none.cadence = 0.0;
            Seen x { &s, kind };
            tq::detail::Chroma evidence {};
            for (size_t i = 0; i < 12; ++i)
                evidence[i] = std::sqrt (heard.whole[i]);
            for (int key = 0; key < 24; ++key)
            {
                const int root = key % 12;
                const bool minor = key >= 12;
                const auto& profile = minor ? (kind == 1 ? tq::detail::audioMinorProfile : tq::detail::notesMinorProfile)
                                            : (kind == 1 ? tq::detail::audioMajorProfile : tq::detail::notesMajorProfile);
                tq::detail::Chroma rotated {};
                for (int step = 0; step < 12; ++step)
                    rotated[(size_t) ((step + root) % 12)] = profile[(size_t) step];
                const double ma = std::accumulate (evidence.begin(), evidence.end(), 0.0) / 12, mb = std::accumulate (rotated.begin(), rotated.end(), 0.0) / 12;
                double ab = 0, aa = 0, bb = 0;
                for (size_t i = 0; i < 12; ++i)
                    ab += (evidence[i] - ma) * (rotated[i] - mb), aa += (evidence[i] - ma) * (evidence[i] - ma), bb += (rotated[i] - mb) * (rotated[i] - mb);
                x.base[(size_t) key] = ab / std::sqrt (aa * bb);
                const auto tonic = [&] (const tq::detail::HeardChord& c)
                { return c.root == root && (c.quality == tq::ChordQuality::minor || c.quality == tq::ChordQuality::diminished) == minor; };
                int on = 0, cad = 0, ends = 0, endBars = 0;
                for (size_t b = 0; b < chords.size(); ++b)
                {
                    on += tonic (chords[b]) ? 1 : 0;
                    if (chords[b].bar % 4 == 3)
                        ++endBars, ends += tonic (chords[b]) ? 1 : 0;
                    if (b > 0 && chords[b].bar == chords[b - 1].bar + 1 && tonic (chords[b]))
                    {
                        const int step = (chords[b - 1].root - root + 12) % 12;
                        const bool maj = chords[b - 1].quality == tq::ChordQuality::major;
                        cad += (step == 7 && (maj || minor)) || (step == 5) || (step == 10 && maj) ? 1 : 0;
                    }
                }
                x.tonicShare[(size_t) key] = chords.empty() ? 0.0 : (double) on / (double) chords.size();
                x.last[(size_t) key] = ! chords.empty() && tonic (chords.back()) ? 1.0 : 0.0;
                x.cadences[(size_t) key] = chords.empty() ? 0.0 : (double) cad / (double) chords.size();
                x.sectionEnds[(size_t) key] = endBars ? (double) ends / endBars : 0.0;
            }
            seen.push_back (x);
        }
    }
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
            for (int key = 0; key < 24; ++key)
                if (const double v = x.base[(size_t) key] + wShare * x.tonicShare[(size_t) key] + wLast * x.last[(size_t) key] + wCad * x.cadences[(size_t) key]
                                     + wEnds * x.sectionEnds[(size_t) key];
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
        for (double share : { 0.0, 0.1, 0.2, 0.3, 0.5 })
            for (double last : { 0.0, 0.02, 0.05, 0.1 })
                for (double cad : { 0.0, 0.2, 0.5, 1.0 })
                    for (double ends : { 0.0, 0.05, 0.1, 0.2 })
                        std::cout << "  share " << share << " last " << last << " cadences " << cad << " section ends " << ends << ": " << evaluate (share, last, cad, ends, kind) << "\n";
    }
    for (const auto& x : seen)
    {
        const int t = x.song->root + (x.song->minor ? 12 : 0);
        const int r = x.song->minor ? (x.song->root + 3) % 12 : (x.song->root + 9) % 12 + 12;
        std::cout << x.song->file << " " << x.kind << " true: base " << juce::String (x.base[(size_t) t], 3) << " share " << juce::String (x.tonicShare[(size_t) t], 2)
                  << " last " << x.last[(size_t) t] << " cad " << juce::String (x.cadences[(size_t) t], 3) << " ends " << juce::String (x.sectionEnds[(size_t) t], 2)
                  << " | relative: base " << juce::String (x.base[(size_t) r], 3) << " share " << juce::String (x.tonicShare[(size_t) r], 2) << " last "
                  << x.last[(size_t) r] << " cad " << juce::String (x.cadences[(size_t) r], 3) << " ends " << juce::String (x.sectionEnds[(size_t) r], 2) << "\n";
    }
}
// The key of every whole song in a folder written by make_excerpts.py
// --songs, found by the plug-in's own analysis of the file (tq::analyseHarmony)
// at the song's mean tempo, or with the tempo left to the analysis.
int wholeSongs (const juce::File& folder, bool findTempo, bool listLearned, bool study)
{
    juce::StringArray lines;
    folder.getChildFile ("songs.tsv").readLines (lines);
    std::vector<WholeSong> songs;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto f = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (f.size() < 8)
            continue;
        songs.push_back ({ f[0], f[1], f[2].getIntValue(), f[3].getIntValue() != 0, f[4].getDoubleValue(), f[5].getIntValue(), f[6].getIntValue(),
                           f[7].getDoubleValue() });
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
    std::vector<SongFound> results;
    for (const auto& s : songs)
        for (int kind : { 0, 1 })
        {
            const auto file = folder.getChildFile (kind == 0 ? s.file : s.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            if (! file.existsAsFile())
                continue;
            try
            {
                const auto start = std::chrono::steady_clock::now();
                auto found = tq::analyseHarmony (file, findTempo ? 0.0 : s.bpm);
                const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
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
            t.relativeKnown += relation == relative ? 1.0 : mirex (r.found.key.root, r.found.key.minor, s.root, s.minor);
        }
        return t;
    };
    const auto score = [] (const Tally& t) { return t.excerpts > 0 ? juce::String (t.key(), 3) + " (" + juce::String (t.excerpts) + ")" : juce::String ("-"); };
    const auto halves = [&] (int kind, const juce::String& variant, bool oneKey)
    {
        return "learned-on " + score (tally (kind, 0, variant, oneKey)) + ", held-out " + score (tally (kind, 1, variant, oneKey)) + ", all "
               + score (tally (kind, -1, variant, oneKey));
    };

    int changing = 0;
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
        std::cout << "  relative always right: key " << juce::String (all.relativeKnown / std::max (all.excerpts, 1), 3) << ", held out "
                  << juce::String (held.relativeKnown / std::max (held.excerpts, 1), 3) << "\n\n";
    }
    for (int kind : { 0, 1 })
    {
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
        std::cout << "\nlearned-on songs: song kind variant truth | found (confidence) | alternatives | tempo found | first and last chords\n";
        for (const auto& r : results)
        {
            if (r.song->half != 0)
                continue;
            const auto key = [] (int root, bool minor) { return juce::String (root) + (minor ? "m" : ""); };
            juce::String text = r.song->song + " " + (r.kind == 0 ? "MIDI " : "audio") + " " + r.variant.paddedRight (' ', 5) + " " + key (r.song->root, r.song->minor)
                                + " | " + key (r.found.key.root, r.found.key.minor) + " (" + juce::String (r.found.key.confidence, 2) + ") "
                                + juce::String (mirex (r.found.key.root, r.found.key.minor, r.song->root, r.song->minor), 1) + " |";
            for (const auto& a : r.found.alternatives)
                text << " " << key (a.root, a.minor) << " " << juce::String (a.confidence, 2);
            text << " | " << juce::String (r.found.bpm, 1) << " |";
            if (! r.found.chords.empty())
            {
                const auto name = [&] (const tq::BarChord& c) { return key (c.root, c.minor) + "@" + juce::String (c.bar); };
                text << " " << name (r.found.chords.front()) << " ... " << name (r.found.chords.back()) << " of " << (int) r.found.chords.size();
            }
            std::cout << text << "\n";
        }
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "Usage: tq_harmony_corpus_bench EXCERPTS_FOLDER [--tune | --tune-hearing | --learn | --dump FILE]\n"
                     "       tq_harmony_corpus_bench SONGS_FOLDER [--songs] [--find-tempo] [--list | --study]\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    {
        juce::StringArray options;
        for (int i = 2; i < argc; ++i)
            options.add (argv[i]);
        if (options.contains ("--songs") || (folder.getChildFile ("songs.tsv").existsAsFile() && ! folder.getChildFile ("truth.tsv").existsAsFile()))
            return wholeSongs (folder, options.contains ("--find-tempo"), options.contains ("--list"), options.contains ("--study"));
    }
    const bool tuning = argc > 2 && juce::String (argv[2]) == "--tune";
    const bool tuningHearing = argc > 2 && juce::String (argv[2]) == "--tune-hearing";
    juce::StringArray lines;
    folder.getChildFile ("truth.tsv").readLines (lines);
    std::vector<Excerpt> excerpts;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto f = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (f.size() < 9)
            continue;
        excerpts.push_back ({ f[0], f[1], f[2].getIntValue(), f[3].getIntValue() != 0, f[4].getDoubleValue(), { f[5], f[6], f[7], f[8] } });
    }
    if (excerpts.empty())
    {
        std::cerr << "No excerpts in " << folder.getFullPathName() << " (run make_excerpts.py)\n";
        return 1;
    }

    // Songs in number order: the odd ones (1st, 3rd, ...) are the half the finder was tuned on.
    std::map<juce::String, int> songIndex;
    for (const auto& e : excerpts)
        songIndex.emplace (e.song, 0);
    int n = 0;
    for (auto& [song, index] : songIndex)
        index = n++;
    if (tuningHearing)
    {
        tuneHearing (excerpts, folder, songIndex);
        return 0;
    }

    std::vector<Heard> all;
    double audioSeconds = 0.0, audioMilliseconds = 0.0;
    for (const auto& e : excerpts)
    {
        const auto variant = e.file.fromLastOccurrenceOf ("_", false, false).upToFirstOccurrenceOf (".", false, false);
        const int half = songIndex[e.song] % 2;
        for (int kind : { 0, 1 })
        {
            const auto file = folder.getChildFile (kind == 0 ? e.file : e.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            if (! file.existsAsFile())
                continue;
            try
            {
                const auto start = std::chrono::steady_clock::now();
                auto heard = kind == 0 ? tq::detail::hearNotes (tq::detail::readPitchedNotes (file).notes, e.bpm, 0.0)
                                       : tq::detail::hearAudio (file, e.bpm);
                if (kind == 1)
                {
                    tq::detail::nameHarmony (heard);
                    audioMilliseconds += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                    audioSeconds += 16.0 * 60.0 / e.bpm;
                }
                all.push_back ({ &e, kind, half, variant, std::move (heard) });
            }
            catch (const std::exception& error)
            {
                std::cerr << file.getFileName() << ": " << error.what() << "\n";
            }
        }
    }
    if (argc > 3 && juce::String (argv[2]) == "--dump")
    {
        // What was heard of every excerpt, one line each, for looking at it elsewhere.
        juce::String text;
        const auto chroma = [&] (const tq::detail::Chroma& c)
        {
            for (double x : c)
                text << juce::String (x, 6) << " ";
        };
        for (const auto& h : all)
        {
            text << h.excerpt->file << "\t" << h.kind << "\t" << h.half << "\t" << h.variant << "\t" << h.excerpt->root << "\t"
                 << (h.excerpt->minor ? 1 : 0) << "\t" << h.excerpt->bars.joinIntoString (" ") << "\t";
            chroma (h.heard.whole);
            text << "\t";
            chroma (h.heard.bass);
            text << "\t";
            for (const auto& b : h.heard.bars)
                chroma (b);
            text << "\t";
            for (const auto& b : h.heard.barBass)
                chroma (b);
            text << "\n";
        }
        juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).replaceWithText (text);
        return 0;
    }
    if (tuning || (argc > 2 && juce::String (argv[2]) == "--learn"))
    {
        if (tuning)
            tune (all);
        const auto [major, minor] = learnProfiles (all, 1);
        std::cout << "audio profiles learned on the tuned half:\n  major " << profileText (major) << "\n  minor " << profileText (minor) << "\n";
        return 0;
    }

    const auto tallies = score (all, {});
    const auto plain = score (all, plainFinder());
    std::cout << "Key (MIREX-weighted): this method, Krumhansl-Schmuckler; chords per bar right: root and major/minor, root and "
                 "quality, root, quality and seventh\n\n";
    for (int kind : { 0, 1 })
        for (const juce::String variant : { "mix", "piano", "drums" })
        {
            Tally both;
            juce::String text = juce::String (kind == 0 ? "MIDI  " : "audio ") + variant.paddedRight (' ', 6);
            for (int half : { 0, 1 })
            {
                const auto found = tallies.find ({ kind, half, variant });
                const auto t = found == tallies.end() ? Tally {} : found->second;
                both.add (t);
                text << (half == 0 ? "\n  learned-on half: " : "\n  held-out half:   ") << t.line();
            }
            std::cout << text << "\n  all:             " << both.line() << "\n\n";
        }
    for (int kind : { 0, 1 })
    {
        std::cout << (kind == 0 ? "MIDI, mix and piano:  " : "audio, mix and piano: ") << summed (tallies, kind).line() << "\n";
        std::cout << "  held-out half:      " << summed (tallies, kind, 1).line() << "\n";
        std::cout << "  keys found:         " << summed (tallies, kind).confusion() << "\n";
        std::cout << "  held out:           " << summed (tallies, kind, 1).confusion() << "\n";
        {
            const auto both = summed (tallies, kind), held = summed (tallies, kind, 1);
            std::cout << "  relative always right: key " << juce::String (both.relativeKnown / std::max (both.excerpts, 1), 3) << ", held out "
                      << juce::String (held.relativeKnown / std::max (held.excerpts, 1), 3) << "\n";
            std::cout << "  labelled chords without the key's tonic chord: " << both.withoutTonic << " of " << both.excerpts << " (" << both.relativeTonicOnly
                      << " with the relative's), held out " << held.withoutTonic << " of " << held.excerpts << " (" << held.relativeTonicOnly << ")\n";
        }
        std::cout << "  plain finder:       " << summed (plain, kind).line() << "\n";
        std::cout << "  plain, held out:    " << summed (plain, kind, 1).line() << "\n";
    }
    if (audioSeconds > 0.0)
        std::cout << "\nAudio analysis: " << juce::String (audioMilliseconds / audioSeconds, 2) << " ms per second of audio\n";
    return 0;
}
