#pragma once

// Internal to the engine (and its tests): the audio drum import's analysis, on
// the envelope of 5 ms blocks: the envelopes read in one pass, the attacks
// found on them, the tempo estimated from the attacks and the loop's length.

#include "DrumAudioFile.h"
#include "Engine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <vector>

namespace tq::detail
{

class StrokeListener;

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

} // namespace tq::detail
