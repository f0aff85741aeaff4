#pragma once

// Reading the producer's drum loop: its rhythm, its tempo and its strokes,
// and the style its groove suggests.

#include "Model.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tq
{

// The style a rhythm suggests from how its onsets sit on the beat: 1, 3 or 4.
int suggestStyle (const Rhythm& rhythm);

// Analyses a drum loop (a Standard MIDI File, or audio such as WAV) into a
// rhythm over four bars. A bpm above 0 is the loop's tempo; 0 or less asks for
// the file's own tempo (MIDI) or an estimate (audio). Throws std::runtime_error
// carrying the message for the user when the file cannot be used.
Rhythm importRhythm (const juce::File& file, double bpm);

// Which evidence settled a loop's tempo, most trusted first: a tempo the file
// carries (a WAV's ACID chunk, a MIDI tempo event), the length of the loop in
// whole bars, the plain estimate of the import, or (MIDI without a tempo event)
// the default of 140.
enum class TempoRule
{
    metadata,
    loopLength,
    estimate,
    defaultTempo
};

struct LoopTempo
{
    double bpm = 0.0;
    TempoRule rule = TempoRule::estimate;
    double runnerUp = 0.0; // another tempo the loop fitted nearly as well, or 0
    double bars = 0.0;     // the loop's length in bars of 4/4 at bpm, after its lead-in
    double leadIn = 0.0;   // where an audio loop starts: the silence before its first stroke, in seconds
};

// Finds the tempo of a drum loop, for callers that do not know it, to pass to
// importRhythm as the stated tempo. An audio loop's tempo lies within 60...200.
// Throws std::runtime_error with the import's message for a file it would refuse.
LoopTempo detectTempo (const juce::File& file);

// How a detected tempo was found, in the user's words, without the tempo
// itself: "detectado por la duracion del loop (2 compases); alternativa
// cercana: 220.0 BPM".
juce::String tempoEvidence (const LoopTempo& tempo);

// A stroke heard in an audio loop: where it starts, in seconds from the start
// of the file, how loud it is against the loudest moment (0...1) and how much
// of it is low end (0...1, 1 for a kick).
struct Stroke
{
    double seconds = 0.0;
    float strength = 0.0f;
    float low = 0.0f;
};

// The strokes heard in a drum file, in time order, as the tempo detector hears
// them: band by band, so that hats under a ringing 808 and ghost notes count.
// Empty for a MIDI file. Throws std::runtime_error with the import's message
// for a file it would refuse.
std::vector<Stroke> findStrokes (const juce::File& file);

} // namespace tq
