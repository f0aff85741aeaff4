#pragma once

// What a producer reads off an arranged song, section by section, from its
// notes alone: how busy each layer is, where the motif sits, whether its
// notes on beats 1 and 3 are tones of the chord that sounds, how much two
// sections share, and how many different four-bar blocks the song has.
// Shared by the tests of the song's sections and by the song figures.

#include "Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace tqsong
{

struct SectionMeasure
{
    std::array<double, tq::numLayers> notesPerBar {};
    double motifMeanPitch = 0.0; // 0 without motif notes
    int strongNotes = 0;         // motif notes on beats 1 and 3 under a chord heard
    int strongChordTones = 0;    // of them, tones of that chord
    int layersPlaying = 0;

    double chordToneShare() const { return strongNotes > 0 ? (double) strongChordTones / strongNotes : 1.0; }
};

// An onset in the first sixteenth of beat 1 or 3 of its bar.
inline bool onBeatOneOrThree (double beat)
{
    const double inBar = beat - 4.0 * std::floor (beat / 4.0);
    return inBar < 0.25 - 1e-6 || (inBar >= 2.0 - 1e-6 && inBar < 2.25 - 1e-6);
}

inline std::vector<tq::Note> notesOf (const tq::Song& song, const tq::Section& section, int layer = -1)
{
    std::vector<tq::Note> notes;
    for (auto n : song.notes)
        if (n.beat >= section.start && n.beat < section.start + section.beats && (layer < 0 || n.layer == layer))
        {
            n.beat -= section.start;
            notes.push_back (n);
        }
    return notes;
}

// The chords the song's chord and bass notes play in each bar of the section.
inline std::vector<std::optional<tq::Chord>> chordsOf (const tq::Song& song, const tq::Section& section)
{
    return tq::chordsPlayed (song, section.start, (int) (section.beats / 4.0));
}

inline SectionMeasure measure (const tq::Song& song, const tq::Section& section)
{
    SectionMeasure m;
    const double bars = section.beats / 4.0;
    const auto chords = chordsOf (song, section);
    double pitchSum = 0.0;
    int motifNotes = 0;
    for (const auto& n : notesOf (song, section))
    {
        if (n.layer < 0 || n.layer >= tq::numLayers)
            continue;
        m.notesPerBar[(size_t) n.layer] += 1.0 / bars;
        if (n.layer != tq::motifLayer)
            continue;
        pitchSum += n.pitch;
        ++motifNotes;
        const auto bar = (size_t) std::floor (n.beat / 4.0);
        if (onBeatOneOrThree (n.beat) && bar < chords.size() && chords[bar])
        {
            ++m.strongNotes;
            const auto tones = tq::chordPitchClasses (song.root, song.minor, *chords[bar]);
            if (std::find (tones.begin(), tones.end(), n.pitch % 12) != tones.end())
                ++m.strongChordTones;
        }
    }
    m.motifMeanPitch = motifNotes > 0 ? pitchSum / motifNotes : 0.0;
    m.layersPlaying = (int) std::count_if (m.notesPerBar.begin(), m.notesPerBar.end(), [] (double v) { return v > 0.0; });
    return m;
}

// The share of two sections' notes of these layers that both play at the
// same place from their starts (notes in both over notes in either).
inline double shared (const tq::Song& song, const tq::Section& a, const tq::Section& b, const std::vector<int>& layers)
{
    using Key = std::tuple<long, int, int>;
    const auto keys = [&] (const tq::Section& s)
    {
        std::multiset<Key> out;
        for (const auto& n : notesOf (song, s))
            if (std::find (layers.begin(), layers.end(), n.layer) != layers.end())
                out.insert ({ std::lround (n.beat * 48.0), n.pitch, n.layer });
        return out;
    };
    const auto ka = keys (a), kb = keys (b);
    std::vector<Key> both;
    std::set_intersection (ka.begin(), ka.end(), kb.begin(), kb.end(), std::back_inserter (both));
    const double either = (double) (ka.size() + kb.size() - both.size());
    return either > 0.0 ? (double) both.size() / either : 0.0;
}

using Block = std::multiset<std::tuple<long, long, int, int>>;

// The notes starting in each four-bar block of a song (or idea), from the
// block's start.
inline std::vector<Block> blocksOf (const tq::Song& song)
{
    std::vector<Block> blocks ((size_t) std::max (1.0, std::ceil (song.beats / 16.0)));
    for (const auto& n : song.notes)
    {
        const auto index = (size_t) std::max (0.0, std::floor (n.beat / 16.0));
        if (index < blocks.size())
            blocks[index].insert (
                { std::lround ((n.beat - 16.0 * (double) index) * 48.0), std::lround (n.duration * 48.0), n.pitch, n.layer });
    }
    return blocks;
}

inline int distinctBlocks (const tq::Song& song)
{
    const auto blocks = blocksOf (song);
    return (int) std::set<Block> (blocks.begin(), blocks.end()).size();
}

inline int blocksAsTheIdea (const tq::Song& song, const tq::Song& idea)
{
    const auto ideaBlock = blocksOf (idea).front();
    const auto blocks = blocksOf (song);
    return (int) std::count (blocks.begin(), blocks.end(), ideaBlock);
}

} // namespace tqsong
