// The user's drum loop under the music, addressed in beats so that it follows
// the playback tempo, at the level of the section that plays.

#include "Player.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq::player
{

namespace
{

// Drum level of a section kind: the intro, bridge and outro sit back.
float drumLevelOf (int kind) noexcept
{
    switch (kind)
    {
    case tq::introSection:
        return 0.28f;
    case tq::bridgeSection:
        return 0.35f;
    case tq::outroSection:
        return 0.45f;
    default:
        return 1.0f;
    }
}

// The drum level at a beat (that of the first section holding it), and the
// beats around it on which it holds: from the last section edge at or before
// the beat to the first one after it, no section starts or ends, so every
// beat in between is held by the same sections.
struct DrumLevel
{
    float level = 1.0f;
    double from = 0.0, to = -1.0; // an empty span: nothing known yet
};

DrumLevel drumLevelAround (const tq::Song& song, double beat) noexcept
{
    DrumLevel found { 1.0f, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity() };
    bool held = false;
    for (const auto& section : song.sections)
    {
        const double end = section.start + section.beats;
        if (! held && section.start <= beat && beat < end)
        {
            found.level = drumLevelOf (section.kind);
            held = true;
        }
        for (const double edge : { section.start, end })
        {
            if (edge <= beat)
                found.from = std::max (found.from, edge);
            else
                found.to = std::min (found.to, edge);
        }
    }
    return found;
}

} // namespace

void Player::mixDrums (const Playing& what, const tq::Rhythm& rhythm, juce::AudioBuffer<float>& buffer, int firstSample, int numSamples,
                       double head, double beatsPerSample, bool wraps) const noexcept
{
    const auto& audio = *rhythm.audio;
    const int frames = audio.getNumSamples();
    const double loopBeats = rhythm.beats;
    if (frames <= 0 || audio.getNumChannels() <= 0 || ! (loopBeats > 0.0) || buffer.getNumChannels() < 2)
        return;

    const auto* sourceLeft = audio.getReadPointer (0);
    const auto* sourceRight = audio.getReadPointer (audio.getNumChannels() > 1 ? 1 : 0);
    auto* left = buffer.getWritePointer (0, firstSample);
    auto* right = buffer.getWritePointer (1, firstSample);

    double passStart = std::numeric_limits<double>::infinity();
    DrumLevel section;
    for (int i = 0; i < numSamples; ++i)
    {
        double p = head + i * beatsPerSample;
        if (p < 0.0)
            continue; // the range has not started yet
        if (! wraps && p >= what.length)
            break;
        if (p >= what.length)
            p = std::fmod (p, what.length);

        const double beat = what.start + p;
        if (! (beat >= section.from && beat < section.to))
            section = drumLevelAround (*what.song, beat);
        const float level = section.level * 0.19f;

        // The loop is addressed in beats, so it follows the playback tempo.
        // Its position is the beat less the start of the current pass, found
        // by a division only when the pass changes.
        double inLoop = beat - passStart;
        if (! (inLoop >= 0.0 && inLoop < loopBeats))
        {
            inLoop = std::fmod (beat, loopBeats);
            passStart = beat - inLoop;
        }
        const double x = inLoop / loopBeats * frames;
        const int i0 = juce::jlimit (0, frames - 1, (int) x);
        const int i1 = i0 + 1 < frames ? i0 + 1 : 0;
        const float frac = (float) (x - i0);
        left[i] += level * (sourceLeft[i0] + frac * (sourceLeft[i1] - sourceLeft[i0]));
        right[i] += level * (sourceRight[i0] + frac * (sourceRight[i1] - sourceRight[i0]));
    }
}

} // namespace tq::player
