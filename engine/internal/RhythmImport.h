#pragma once

// Internal to the engine (and its tests): the steps of a drum import. The two
// readers fill a rhythm's tempo, loop, audio and raw hits; the shared ending
// sorts and merges the hits.

#include "DrumAudioFile.h"
#include "Engine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <vector>

namespace tq::detail
{

class StrokeListener;

// What the user reads when an import is refused.
namespace importMessage
{
inline constexpr const char* tooLarge = "Archivo demasiado grande (maximo 100 MB)";
inline constexpr const char* badMidi = "Usa un MIDI musical PPQ valido";
inline constexpr const char* badAudio = "Usa WAV de bateria entre 0.02 y 120 segundos";
inline constexpr const char* silent = "WAV silencioso";
inline constexpr const char* fewAttacks = "No hay ataques claros suficientes";
inline constexpr const char* noHits = "Sin golpes detectados";
inline constexpr const char* noPitchedNotes = "El MIDI no tiene notas con altura: solo bateria (canal 10) o nada";
} // namespace importMessage

// Throws the std::runtime_error that carries a refusal to the caller.
[[noreturn]] void refuseImport (const char* message);

// Refuses, before opening it, a path that is not a regular file or a file too
// large to be a drum loop.
void refuseUnusableFile (const juce::File& file);

// The MIDI and audio readers. Each sets the tempo, the description and its own
// fields, and appends the hits tiled over 16 beats (unsorted, unmerged).
// Seconds per quarter note of a MIDI tempo event, or 0 when it carries no
// usable tempo (fewer than three bytes, or a zero that would mean infinite speed).
double secondsPerQuarter (const juce::MidiMessage& tempoEvent);

void readMidiRhythm (const juce::File& file, double bpm, Rhythm& rhythm);
void readAudioRhythm (const juce::File& file, double bpm, Rhythm& rhythm);

// Sorts the hits, folds each hit closer than 0.045 beats to the last kept one
// into it, and lists the kept beats as onsets. Refuses a rhythm without hits.
void finishHits (Rhythm& rhythm);

//==============================================================================
// The audio analysis, on the envelope of 5 ms blocks.

// One detected attack: its block's start in seconds, loudness relative to the
// loudest block, and the low-passed share of its level.
struct Attack
{
    double time = 0.0;
    float strength = 0.0f;
    float low = 0.0f;
};

// Mean absolute level of each block, of the signal and of its 180 Hz low-pass.
struct Envelopes
{
    std::vector<double> level;
    std::vector<double> low;
};

// Opens an audio drum file, refusing one that is not audio or lasts under 512
// frames or over 120 seconds.
DrumAudio openUsableAudio (const juce::File& file);

// The envelope block for a sample rate: 5 ms.
int envelopeHop (double sampleRate);

// Zeroes the infinities and NaNs of a damaged float file: silence here.
void silenceNonFinite (juce::AudioBuffer<float>& buffer, int count);

// Reads an audio file once, in pieces, into the envelopes of `hop`-sample
// blocks of its first head.getNumChannels() channels, and copies the file's
// first samples into `head` as far as it reaches (an empty head copies none).
// A listener hears the same pieces.
Envelopes readEnvelopes (DrumAudio& audio, int frames, int hop, juce::AudioBuffer<float>& head, StrokeListener* listener = nullptr);

// The envelopes of `hop`-sample blocks built from pieces of any length as
// they pass: block n always covers samples n * hop ... n * hop + hop - 1 of
// the file, so that they come out as readEnvelopes makes them.
class EnvelopeListener
{
public:
    EnvelopeListener (double sampleRate, int hop, int numChannels, juce::int64 frames);

    // The next `count` samples of the file's first numChannels channels.
    void listen (const juce::AudioBuffer<float>& piece, int count);

    // The envelopes, the last block as far as the file reached. Call once, after the last piece.
    Envelopes envelopes();

private:
    void addBlocks (const float* const* channels, int start, int count);

    int hop, numChannels;
    double smoothing;
    std::array<double, 2> lowPass {};
    juce::AudioBuffer<float> partial; // the samples of a block a piece ended in
    int inPartial = 0;
    Envelopes built;
};

// The loudest block and the attacks of a file's envelopes; refuses a silent
// file and one with fewer than two attacks.
struct AttackReading
{
    double peak = 0.0;
    std::vector<Attack> attacks;
};
AttackReading readAttacks (const Envelopes& envelopes, int hop, double sampleRate);

// Attacks of the envelopes: blocks that rise clearly above the eight before
// them, grouped so that kept attacks lie more than 65 ms apart.
std::vector<Attack> findAttacks (const Envelopes& envelopes, double peak, int hop, double sampleRate);

// The tempo estimate: the whole tempo of 70...180 whose sixteenth grid best
// fits the attack times, pulled gently towards the tempo of the median gap.
inline constexpr int slowestTempo = 70;
inline constexpr int numTempos = 111;

// The score of each candidate tempo, slowest first; empty for fewer than two attacks.
std::vector<double> tempoScores (const std::vector<Attack>& attacks);

// The tempo of the highest score, the slowest of equal ones; 0 without scores.
double bestTempo (const std::vector<double>& scores);

double estimateTempo (const std::vector<Attack>& attacks);

// Beats of the loop kept from `seconds` of audio: whole bars up to four, or
// what there is when that is under a bar; a loop within 0.15 beats of whole
// bars is taken as those bars.
double loopBeats (double seconds, double bpm);

//==============================================================================
// The loop tempo detector.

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
