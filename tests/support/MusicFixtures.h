/*
 * Builds rhythms, settings and note lists as plain values. Nothing here sorts or drops duplicates,
 * so beats and notes come out in the order they went in.
 */
#pragma once

// Small builders for the musical fixtures the tests share.

#include "Engine.h"

#include <vector>

namespace tqtest
{

// The plug-in's built-in demonstration groove: an onset every half beat.
inline tq::Rhythm demoRhythm()
{
    tq::Rhythm rhythm;
    // The last onset falls at 31 * 0.5 = 15.5, so the groove fills 16 beats.
    for (int i = 0; i < 32; ++i)
        rhythm.onsets.push_back (i * 0.5);
    return rhythm;
}

inline tq::Rhythm onsetRhythm (std::vector<double> onsets)
{
    tq::Rhythm rhythm;
    rhythm.onsets = std::move (onsets);
    return rhythm;
}

inline tq::Rhythm hitRhythm (std::vector<tq::Accent> hits)
{
    tq::Rhythm rhythm;
    rhythm.hits = std::move (hits);
    // Reads the moved-to list, as `hits` has given up its contents; onsets match the hits one for
    // one.
    for (const auto& h : rhythm.hits)
        rhythm.onsets.push_back (h.beat);
    return rhythm;
}

inline tq::Settings settings (int style, int flow, int density = 1, int intent = 0)
{
    return tq::Settings { style, flow, density, intent };
}

inline std::vector<tq::Note> layerNotes (const tq::Song& song, int layer)
{
    std::vector<tq::Note> out;
    for (const auto& n : song.notes)
        if (n.layer == layer)
            out.push_back (n);
    return out;
}

inline std::vector<double> beatsOf (const std::vector<tq::Note>& notes)
{
    std::vector<double> out;
    for (const auto& n : notes)
        out.push_back (n.beat);
    return out;
}

} // namespace tqtest
