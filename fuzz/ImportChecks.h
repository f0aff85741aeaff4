#pragma once

// What the drum fuzzers ask of every file: imported with an estimated and
// with a stated tempo, every rhythm that comes back keeps the rhythm's
// invariants; the loop tempo detector and the strokes it hears keep theirs. The expected end for most inputs is a refusal with one of the
// messages for the user; anything else aborts, which libFuzzer reports.

#include <juce_core/juce_core.h>

namespace tqfuzz
{

// `audio` says whether the file is read as audio (else as MIDI).

// The import with a stated tempo (0 or less for the estimate).
void importAtTempo (const juce::File& file, double bpm, bool audio);

// The import with an estimated and with a stated tempo.
void importBothWays (const juce::File& file, bool audio);

// The loop tempo detector and the stroke finder.
void detectTempoAndStrokes (const juce::File& file, bool audio);

// The harmony analysis of a sample, with its own tempo and with a stated one.
void analyseHarmony (const juce::File& file);

} // namespace tqfuzz
