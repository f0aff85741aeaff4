// An idea or a song as a human hand plays it: starts a little early or late,
// lengths and velocities a little uneven, all from the song's seed, so the
// same song always breathes the same way.

#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace tq
{
namespace
{

constexpr double mostSeconds = 0.030; // the largest move of a start, at the full amount
constexpr double lengthSpread = 0.12; // of a note's length, at the full amount
constexpr double velocitySpread = 14.0;
constexpr double hitWindow = 0.04; // beats: a note this close to a drum hit plays with it

bool onHit (const std::vector<double>& hits, double loopBeats, double beat)
{
    const double inLoop = std::fmod (beat, loopBeats);
    return std::any_of (hits.begin(), hits.end(),
                        [&] (double h) { return std::abs (h - inLoop) < hitWindow || std::abs (h + loopBeats - inLoop) < hitWindow; });
}

// How freely a layer moves off the grid: the bass stays with the kicks it
// follows, the chords sit, the melodies breathe most.
double looseness (int layer)
{
    switch (layer)
    {
    case motifLayer:
    case answerLayer:
        return 1.0;
    case guideLayer:
        return 0.8;
    case chordLayer:
        return 0.5;
    case bassLayer:
        return 0.3;
    default:
        return 0.0;
    }
}

} // namespace

Song humanize (const Song& song, const Rhythm& rhythm, int amount, double bpm)
{
    if (amount <= 0 || song.notes.empty())
        return song;
    const double share = std::min (amount, 100) / 100.0;
    const double beatsPerSecond = clampBpm (bpm) / 60.0;
    const double mostShift = mostSeconds * beatsPerSecond * share;

    // The drums' hits, or without any the eighth-note grid the composer
    // writes on when there is no groove.
    std::vector<double> hits;
    for (const auto& a : rhythm.hits)
        hits.push_back (a.beat);
    if (hits.empty())
        hits = rhythm.onsets;
    if (hits.empty())
        for (int eighth = 0; eighth < 32; ++eighth)
            hits.push_back (0.5 * eighth);
    const double loopBeats = rhythm.beats > 0.0 ? rhythm.beats : ideaBeats;

    // The same key of the same layer, in time order: a note moves by less
    // than half the way to its neighbours there and ends before the next
    // starts, so no two of them swap or overlap (a receiver would cut one).
    std::vector<size_t> byKey (song.notes.size());
    for (size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = i;
    const auto sameKey = [&song] (size_t a, size_t b)
    { return song.notes[a].layer == song.notes[b].layer && song.notes[a].pitch == song.notes[b].pitch; };
    std::stable_sort (byKey.begin(), byKey.end(),
                      [&song] (size_t a, size_t b)
                      {
                          const auto &x = song.notes[a], &y = song.notes[b];
                          return std::tie (x.layer, x.pitch, x.beat) < std::tie (y.layer, y.pitch, y.beat);
                      });
    std::vector<double> room (song.notes.size(), mostShift);
    for (size_t k = 0; k + 1 < byKey.size(); ++k)
        if (sameKey (byKey[k], byKey[k + 1]))
        {
            const double half = 0.5 * (song.notes[byKey[k + 1]].beat - song.notes[byKey[k]].beat);
            room[byKey[k]] = std::min (room[byKey[k]], half);
            room[byKey[k + 1]] = std::min (room[byKey[k + 1]], half);
        }

    Song played = song;
    for (size_t index = 0; index < played.notes.size(); ++index)
    {
        auto& note = played.notes[index];
        const auto tick = (juce::int64) std::llround (note.beat * 960.0);
        juce::Random draw ((juce::int64) song.seed * 31337LL + tick * 131LL + note.pitch * 17LL + note.layer);
        const double fraction = note.beat - std::floor (note.beat);
        const bool downbeat = fraction < 0.02 || fraction > 0.98;
        const bool withDrums = onHit (hits, loopBeats, note.beat);

        double freedom = looseness (note.layer) * (downbeat ? 0.35 : withDrums ? 0.5 : 1.0);
        if (note.layer == bassLayer && (downbeat || withDrums))
            freedom = 0.0; // the bass never leaves the kick it follows
        const double shift = (2.0 * draw.nextDouble() - 1.0) * std::min (mostShift, room[index]) * freedom;
        note.beat = std::clamp (note.beat + shift, 0.0, std::max (song.beats - 0.04, 0.0));

        const double stretch = 1.0 + (2.0 * draw.nextDouble() - 1.0) * lengthSpread * share;
        note.duration = std::clamp (note.duration * stretch, 0.04, std::max (song.beats - note.beat, 0.04));

        const double accent = downbeat ? 4.0 * share : 0.0;
        const double swing = (2.0 * draw.nextDouble() - 1.0) * velocitySpread * share * (downbeat ? 0.5 : 1.0);
        note.velocity = std::clamp ((int) std::lround (note.velocity + accent + swing), 1, 127);
    }
    for (size_t k = 0; k + 1 < byKey.size(); ++k)
        if (sameKey (byKey[k], byKey[k + 1]))
        {
            auto& note = played.notes[byKey[k]];
            note.duration = std::max (std::min (note.duration, played.notes[byKey[k + 1]].beat - note.beat), 0.0);
        }
    return played;
}

} // namespace tq
