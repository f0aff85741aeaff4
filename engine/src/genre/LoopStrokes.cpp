/*
 * Gathers the strokes of a rhythm as accents placed in beats. loopStrokes falls through its
 * sources in order: stored audio strokes, a fresh listen by hearAudioStrokes, the hits, then bare
 * onsets. The listen turns seconds into beats at the source tempo and repeats the loop until
 * ideaBeats is filled.
 */
#include "LoopStrokes.h"
#include "TempoListeners.h"

#include <algorithm>

namespace tq::detail
{

// The kept audio starts at the loop's first bar, as the import found it.
std::vector<Accent> hearAudioStrokes (const Rhythm& rhythm)
{
    if (rhythm.audio == nullptr || rhythm.audio->getNumSamples() <= 0 || rhythm.sampleRate <= 0.0 || rhythm.sourceBpm <= 0.0)
        return {};
    const auto& audio = *rhythm.audio;
    StrokeListener listener (rhythm.sampleRate, audio.getNumSamples());
    listener.listen (audio, audio.getNumSamples());
    const auto strokes = listener.strokes();

    const double beatsPerSecond = rhythm.sourceBpm / 60.0;
    // At least one beat, so the tiling below moves forward and ends.
    const double loop = std::clamp (rhythm.beats, 1.0, ideaBeats);
    std::vector<Accent> tiled;
    for (int k = 0; k * loop < ideaBeats; ++k)
        for (const auto& stroke : strokes)
        {
            const double beat = stroke.time * beatsPerSecond;
            // Strokes past the loop's end would overlap its next copy, and the last copy is cut at
            // ideaBeats.
            if (beat < 0.0 || beat >= loop || k * loop + beat >= ideaBeats)
                continue;
            tiled.push_back ({ k * loop + beat, stroke.strength, stroke.low });
        }
    std::sort (tiled.begin(), tiled.end(), [] (const Accent& a, const Accent& b) { return a.beat < b.beat; });
    return tiled;
}

std::vector<Accent> loopStrokes (const Rhythm& rhythm)
{
    if (rhythm.audioStrokes != nullptr && ! rhythm.audioStrokes->empty())
        return *rhythm.audioStrokes;
    // A stored but empty list skips the listening and goes on to the hits.
    if (rhythm.audioStrokes == nullptr)
        if (auto heard = hearAudioStrokes (rhythm); ! heard.empty())
            return heard;

    if (! rhythm.hits.empty())
        return rhythm.hits;

    // Plain onsets say nothing of their weight: heard as light strokes.
    std::vector<Accent> strokes;
    for (double beat : rhythm.onsets)
        strokes.push_back ({ beat, 0.5f, 0.0f });
    std::sort (strokes.begin(), strokes.end(), [] (const Accent& a, const Accent& b) { return a.beat < b.beat; });
    return strokes;
}

} // namespace tq::detail
