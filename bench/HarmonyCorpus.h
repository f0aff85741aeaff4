// What the harmony corpus benchmark's files share: the excerpts and their
// labels, the key and chord scores and their tallies, and the searches and
// whole-song measures the benchmark's main runs (HarmonyCorpusBench.cpp).

#pragma once

#include "Engine.h"
#include "internal/HarmonyFinder.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

namespace corpus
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
std::optional<Label> readLabel (const juce::String& label);

// The MIREX-weighted key score of a key found against the true one.
double mirex (int root, bool minor, int trueRoot, bool trueMinor);

// The classic method: the raw pitch-class weights against Krumhansl and
// Kessler's probe-tone profiles, by correlation.
std::pair<int, bool> krumhanslKey (const tq::detail::Chroma& heard);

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

Relation relationOf (int root, bool minor, int trueRoot, bool trueMinor);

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
        return "same " + share (same) + ", fifth " + share (fifth) + ", relative " + share (relative) + ", parallel " + share (parallel) +
               ", other " + share (other);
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

// The tallies of every heard excerpt with these finder settings (the tuned
// half's only, when asked).
Tallies score (const std::vector<Heard>& all, const tq::detail::FinderSettings& settings, bool tunedHalfOnly = false);

// The mix and piano variants of a kind, over both halves or one.
Tally summed (const Tallies& tallies, int kind, int half = -1);

// The plain finder: the major and minor triads only, and no phrase.
tq::detail::FinderSettings plainFinder();

// Searches the finder's weights on the tuned half: first the chord margins
// for the share of bars named with their quality and seventh, then the
// phrase weights for the key score, MIDI and audio together.
void tune (const std::vector<Heard>& all);

// The audio key profiles learned from what was heard on the tuned half (mix
// and piano): the mean of each excerpt's square-rooted weights as shares,
// turned to its tonic, scaled to a largest value of 1.
std::pair<tq::detail::Chroma, tq::detail::Chroma> learnProfiles (const std::vector<Heard>& all, int kind);

juce::String profileText (const tq::detail::Chroma& profile);

// Searches how much of each partial the audio chroma takes for an overtone
// of a lower one, hearing the tuned half's audio again for each choice, with
// key profiles learned again from what it heard.
void tuneHearing (const std::vector<Excerpt>& excerpts, const juce::File& folder, const std::map<juce::String, int>& songIndex);

// The key of every whole song in a folder written by make_excerpts.py
// --songs, found by the plug-in's own analysis of the file (tq::analyseHarmony)
// at the song's mean tempo, or with the tempo left to the analysis.
int wholeSongs (const juce::File& folder, bool findTempo, bool listLearned, bool study);

} // namespace corpus
