#pragma once

// Internal to the engine (and its tests): the loop tempo detector's ears. The
// strokes heard band by band, one reading of a drum file for the detector,
// the tempo of audio so heard, the detector listening to another reader's
// pieces, and the tempo a file's metadata states.

#include "AttackAnalysis.h"

#include <array>
#include <vector>

namespace tq::detail
{

// Hears the strokes of an audio file from where its loudness rises sharply
// in any of a few bands, as an ear does: a hi-hat under a ringing 808 is plain
// in the highs though the whole signal hardly rises, and a ghost note twenty
// decibels under the snare still rises clearly in its own band. It listens to
// the file's pieces in order as the import reads them.
class StrokeListener
{
public:
    StrokeListener (double sampleRate, juce::int64 frames);

    // The next `count` samples of the file's first one or two channels.
    void listen (const juce::AudioBuffer<float>& piece, int count);

    // The strokes heard: times in seconds from the file's start, strength
    // against the loudest frame, low share as the import weighs it; at least
    // 28 ms apart. Call once, after the last piece.
    std::vector<Attack> strokes();

    // The band edges (Hz) split kick and 808, the bodies of snares and toms,
    // the crack of snares and claps, and hats and cymbals.
    static constexpr std::array<double, 4> bandEdges { 150.0, 600.0, 3000.0, 8000.0 };
    static constexpr size_t numBands = bandEdges.size() + 1;

    struct Bands
    {
        std::array<std::vector<float>, numBands> band; // mean absolute level per frame
        std::vector<float> level;                      // of the whole signal
        std::vector<float> low;                        // of its 180 Hz low-pass, as the import weighs lows
    };

private:
    void closeFrame();

    // Frames of 2.5 ms: fine enough to part the strokes of a 32nd-triplet
    // roll (33 ms apart at 150 BPM).
    static constexpr double frameSeconds = 0.0025;

    double sampleRate;
    int frame;
    std::array<float, numBands - 1> smoothing {}, keep {}, lowPass {};
    float lowSmoothing = 0.0f, lowKeep = 0.0f, importLow = 0.0f;
    std::array<float, numBands> sum {};
    float levelSum = 0.0f, lowSum = 0.0f;
    int inFrame = 0;
    Bands bands;
};

// One reading of an audio drum file for the tempo detector: the import's
// envelopes and attacks, and the strokes heard band by band in the same pass.
// Refuses what the import refuses.
struct HeardAudio
{
    DrumAudio audio;
    int hop = 0;
    Envelopes envelopes;
    AttackReading reading;
    std::vector<Attack> strokes;
};
HeardAudio hearAudio (const juce::File& file);

// The tempo of audio already heard: its envelopes of `hop`-sample blocks and
// their attacks, and the strokes heard band by band, over the first `frames`
// of the file (whose reader gives the metadata and where the first stroke
// starts). What detectTempo finds for a file of those frames; refuses what it refuses.
LoopTempo tempoOfHeardAudio (DrumAudio& audio, juce::int64 frames, int hop, const Envelopes& envelopes, const AttackReading& reading,
                             const std::vector<Attack>& strokes);

// The tempo detector on a file another reader decodes for its own use: it
// hears the passing pieces of the file's first two minutes at most (the
// longest drum loop), and finds the tempo from them as detectTempo would
// for a file of that length.
class TempoListener
{
public:
    TempoListener (double sampleRate, int numChannels, juce::int64 frames);

    // The next `count` samples of the file's first one or two channels.
    void listen (const juce::AudioBuffer<float>& piece, int count);

    // The tempo; throws the import's messages where detectTempo would. Call once, after the last piece.
    LoopTempo tempo (DrumAudio& audio);

private:
    double sampleRate;
    int hop;
    juce::int64 frames, heard = 0;
    EnvelopeListener envelopes;
    StrokeListener strokes;
};

// The tempo the file's metadata states, folded by octaves into 60...200: the
// ACID chunk's tempo, else its (or an Apple loop's) beat count over
// `loopSeconds`. 0 when it states none, or for a one-shot.
double metadataTempo (const juce::StringPairArray& metadata, double loopSeconds);

} // namespace tq::detail
