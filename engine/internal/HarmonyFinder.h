#pragma once

// What the harmony analysis hears before it names anything, and how it names
// it. Internal to the engine (and its tests): the MIDI and audio readers
// fill a HeardHarmony, and one finder names the key and the chords of both.

#include "Engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tq::detail
{

// What the user reads when a sample cannot be analysed: a file that is not
// audio or MIDI, is damaged, or lasts longer than a whole song.
inline constexpr const char* unusableSample = "Usa una muestra WAV, AIFF, FLAC, Ogg o MIDI de hasta 10 minutos";

// Refuses, before opening it, a path that is not a regular file or a file
// larger than ten minutes of any sound a sample is made of could be.
void refuseUnusableSample (const juce::File& file);

// Weights of the twelve pitch classes, C first.
using Chroma = std::array<double, 12>;

struct HeardHarmony
{
    Chroma whole {};             // everything that sounds
    Chroma bass {};              // the lowest note at each moment
    std::vector<Chroma> bars;    // each bar's share of `whole`, from the first bar line
    std::vector<Chroma> barBass; // and of `bass`
    double bpm = 0.0;            // the tempo the bars are counted at (0: no bars)
    double firstBar = 0.0;       // seconds from the start of the file to the first bar line
    bool fromAudio = false;      // heard in audio: every note's overtones sound on other pitch classes
};

// Notes into what is heard: each weighted by how long and how loud it
// sounds, the lowest sounding note of each moment counted as the bass.
HeardHarmony hearNotes (const std::vector<TimedNote>& notes, double bpm, double firstBar);

// A bar's chord as heard, the bar counted from 0.
struct HeardChord
{
    int bar = 0;
    int root = 0;
    ChordQuality quality = ChordQuality::major; // major, minor, diminished or augmented
    ChordColour colour = ChordColour::triad;    // triad, seventh or majorSeventh
};

// The key profiles: how much each step above the tonic sounds in a key, the
// tonic first, learned from four-bar passages of pop songs. Audio has its own
// pair: what its chroma still hears of the overtones lands on other steps.
// clang-format off
inline constexpr Chroma notesMajorProfile { 0.9524, 0.0047, 0.7714, 0.0051, 0.8177, 0.5982, 0.0189, 1.0000, 0.0069, 0.8750, 0.0001, 0.6230 };
inline constexpr Chroma notesMinorProfile { 1.0000, 0.0204, 0.5497, 0.8235, 0.0039, 0.7000, 0.0000, 0.8412, 0.5786, 0.0138, 0.6928, 0.0836 };
inline constexpr Chroma audioMajorProfile { 0.9923, 0.3565, 0.8444, 0.3220, 0.8536, 0.6877, 0.3434, 1.0000, 0.3399, 0.9251, 0.3014, 0.6748 };
inline constexpr Chroma audioMinorProfile { 1.0000, 0.3106, 0.6327, 0.8449, 0.3237, 0.7419, 0.3402, 0.8396, 0.6819, 0.3439, 0.7911, 0.3770 };
// clang-format on

// How the finder weighs what it hears. A chord shape other than the plain
// major and minor triads is chosen only when it fits the bar better by its
// margin, and a seventh named only when it sounds at least `clearSeventh`
// times as much as the triad's tones on average (in audio less: the triad's
// tones gather their overtones, the seventh hardly any); the phrase adds to a key's score when its tonic chord opens or
// closes the sample, more when it does both, and for the cadences into it.
struct FinderSettings
{
    double diminishedMargin = 0.0;
    double augmentedMargin = 0.16;
    double seventhMargin = 0.04;
    double majorSeventhMargin = 0.04;
    double clearSeventh = 0.7;
    double clearSeventhInAudio = 0.5;
    double firstChord = 0.025;
    double lastChord = 0.0;
    double bookends = 0.3;
    double minorBookends = 0.05;
    double cadence = 0.025;
    // A sample of more than `songBars` bars with chords is a song, not a
    // phrase: its first and last bars are an intro and an ending, and what
    // tells its key is how much of it rests on the tonic chord and how often
    // a cadence leads there, each as a share of its bars.
    int songBars = 16;
    double songTonic = 0.2;
    double songCadence = 0.5;
    Chroma audioMajor = audioMajorProfile; // the key profiles audio is heard against
    Chroma audioMinor = audioMinorProfile;
    double overtoneDecay = 0.6; // in audio, how much less each further overtone of a chord tone weighs in its template
};

// The chord of every bar that sounds.
std::vector<HeardChord> chordsOfBars (const HeardHarmony& heard, const FinderSettings& settings = {});

// The key and the chords of what was heard.
Harmony nameHarmony (const HeardHarmony& heard, const FinderSettings& settings = {});

// The pitched notes of a Standard MIDI File in seconds, every channel but
// the drums' (10), and the file's first tempo (120, the standard's default,
// when it has none). Throws
// the sample message for a file it cannot read.
struct MidiNotes
{
    std::vector<TimedNote> notes;
    double bpm = 120.0;
    int drumNotes = 0; // notes struck on the drums' channel, which are not among `notes`
};
MidiNotes readPitchedNotes (const juce::File& file);

// What is heard in an audio sample: its pitched sound, its tuning set aside
// and its drums left out, bar by bar from its first attack at `bpm` (found by
// the drums' tempo detector from the first two minutes when 0, as the file is
// read; no bars when none is found). The key's weights (`whole`) take each
// partial less what the harmonics of the lower partials of the same moment
// explain; the bars keep every partial, as the chord templates expect their
// overtones. Throws the sample message for a file it cannot read.
// How much of a partial is taken for an overtone of a lower one of the same
// moment: the n-th harmonic of a partial of height m is expected at
// m * overtoneLevel / n^overtoneFalloff (n = 2...maxOvertone), within
// overtoneTolerance semitones of its place, and only what rises above what
// is expected counts as a note of its own.
struct HearingSettings
{
    double overtoneLevel = 0.3;
    double overtoneFalloff = 0.0;
    double overtoneTolerance = 0.3;
    int maxOvertone = 8;
    bool octaveOvertones = false; // the 2nd, 4th and 8th harmonic too (they sound the fundamental's pitch class)
};
HeardHarmony hearAudio (const juce::File& file, double bpm, const HearingSettings& settings = {});

// Bars counted over a sample: at most this many are named.
inline constexpr int maxHarmonyBars = 256;

// The bar a moment falls in, counted from the first bar line: -1 before it,
// and never past maxHarmonyBars however far on (a damaged file's times can be).
inline int barAt (double seconds, double firstBar, double barSeconds)
{
    const double bar = std::floor ((seconds - firstBar) / barSeconds);
    return bar < 0.0 ? -1 : (int) std::min (bar, (double) maxHarmonyBars);
}

} // namespace tq::detail
