#pragma once

// Internal to the engine (and its tests): the steps of a drum import. The two
// readers fill a rhythm's tempo, loop, audio and raw hits; the shared ending
// sorts and merges the hits. Their refusals are in ImportRefusals.h, the
// audio's attacks in AttackAnalysis.h, the tempo detector in TempoListeners.h.

#include "Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::detail
{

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

} // namespace tq::detail
