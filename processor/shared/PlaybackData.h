#pragma once

#include "Engine.h"
#include "PlayerSettings.h"

#include <array>
#include <vector>

namespace tq::shared
{

// What the audio thread plays, as one immutable snapshot of the document: a
// copy of the active song, the rhythm (its drum audio shared) and the range of
// beats within the song.
struct PlaybackData
{
    static constexpr int numIdeas = 8;

    tq::Song song;
    tq::Rhythm rhythm;
    double start = 0.0;
    double length = 16.0;

    // What the keyboard may switch to without asking the message thread: the
    // eight ideas, which of them `song` is (-1 when it is the arranged song),
    // and how many of the keyboard's choices were known when this snapshot
    // was made.
    std::array<tq::Song, numIdeas> ideas;
    int idea = -1;
    unsigned int keyChoicesKnown = 0;

    // With the glides sent as pitch bend: the bass's bend messages of `song`
    // and of each idea (whose glides are folded into held notes), made with
    // the snapshot so that the audio thread only sends them.
    bool glideBend = false;
    std::vector<tq::PitchBend> bends;
    std::array<std::vector<tq::PitchBend>, numIdeas> ideaBends;
};

// Everything one offline render needs, copied out of the live state: the
// song and its drums, and the sound to play them with. A render plays once
// from the top on its own clock, without keys: it takes the settings' tempo,
// sound, layers and drums, and sets the transport and the keyboard itself.
struct RenderSpec : PlayerSettings
{
    tq::Song song;
    tq::Rhythm rhythm;
};

} // namespace tq::shared
