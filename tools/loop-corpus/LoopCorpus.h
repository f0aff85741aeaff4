#pragma once

// A corpus of drum loops played from the sampled kits of Debian's hydrogen-data
// package, each written as a WAV file next to the truth it was built from: its
// tempo, bars, lead-in, format and the time of every stroke. The loops measure
// how well the plug-in hears tempo and hits on real drum sounds.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace tqcorpus
{

// Where hydrogen-data installs its kits.
juce::File defaultKitFolder();

// What one loop is, as built.
struct LoopTruth
{
    std::string name;
    std::string genre;
    double bpm = 0.0;
    int bars = 0;
    double leadIn = 0.0;    // seconds of silence before the first downbeat
    double tail = 0.0;      // seconds the file runs on past the last bar, ringing
    bool wrapped = false;   // the ring past the last bar folded onto the loop's start
    double acidTempo = 0.0; // the tempo its ACID chunk states; 0 for none
    double sampleRate = 44100.0;
    int channels = 1;
    int bits = 16;
    std::vector<double> onsets; // seconds from the file's start, strokes closer than 30 ms merged
    std::vector<double> kicks;  // seconds from the file's start of every kick drum's stroke
};

// The loops' names, in the order they are written; known without writing them.
std::vector<std::string> loopNames();

// Writes every loop into `folder` (created if needed) with truth.csv,
// onsets.csv and kicks.csv beside them, and returns the truth. Throws std::runtime_error
// when a kit sample is missing or a file cannot be written.
std::vector<LoopTruth> writeCorpus (const juce::File& folder, const juce::File& kits = defaultKitFolder());

// The truth of a corpus written earlier, read back from its CSV files.
std::vector<LoopTruth> readCorpus (const juce::File& folder);

// The truth of the loop of that name in `corpus`; nullptr when there is none.
const LoopTruth* truthNamed (const std::vector<LoopTruth>& corpus, const std::string& name);

// How many of the true onsets (ascending) the found ones match: each true
// onset by at most one found within 50 ms, in time order.
int matchedOnsets (std::vector<double> found, const std::vector<double>& truth);

} // namespace tqcorpus
