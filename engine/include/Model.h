#pragma once

// The engine's model: the plain musical value types every area shares (notes,
// drums, songs and their sections, the settings and their stored numbers)
// and the tempo range. Nothing in the engine keeps state between calls, so
// every function may run on any thread.

#include "Chord.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace tq
{

// The tempos the plug-in plays and writes at, whatever a host, a project, a
// file or a user says: 20...300 BPM.
inline constexpr double lowestBpm = 20.0;
inline constexpr double highestBpm = 300.0;

// A tempo held to that range; one that is not a number is the lowest.
inline double clampBpm (double bpm) noexcept
{
    return bpm >= lowestBpm ? std::min (bpm, highestBpm) : lowestBpm;
}

inline bool isPlayableBpm (double bpm) noexcept
{
    return bpm >= lowestBpm && bpm <= highestBpm;
}

// An idea, and the drum loop it is written on, last four bars of 4/4: 16 beats.
inline constexpr double ideaBeats = 16.0;

// One note of one layer. Time is in beats (quarter notes) from the song start.
struct Note
{
    double beat = 0.0;
    double duration = 0.0;
    int pitch = 60;
    int velocity = 100;
    int layer = 0;
};

// The same note exactly: bit-for-bit results of the composer and the edits.
inline bool operator== (const Note& a, const Note& b) noexcept
{
    return juce::exactlyEqual (a.beat, b.beat) && juce::exactlyEqual (a.duration, b.duration) && a.pitch == b.pitch &&
           a.velocity == b.velocity && a.layer == b.layer;
}
inline bool operator!= (const Note& a, const Note& b) noexcept
{
    return ! (a == b);
}

// One drum hit of a four-bar loop.
struct Accent
{
    double beat = 0.0;
    float strength = 0.0f; // loudness 0...1
    float low = 0.0f;      // share of kick-like energy 0...1
};

inline bool operator== (const Accent& a, const Accent& b) noexcept
{
    return juce::exactlyEqual (a.beat, b.beat) && juce::exactlyEqual (a.strength, b.strength) && juce::exactlyEqual (a.low, b.low);
}
inline bool operator!= (const Accent& a, const Accent& b) noexcept
{
    return ! (a == b);
}

// The drum groove that guides composition. Copies share the drum audio.
struct Rhythm
{
    std::vector<double> onsets;
    std::vector<Accent> hits;
    double sourceBpm = 140.0;
    double beats = ideaBeats;
    double sampleRate = 44100.0;
    double seconds = 0.0;
    std::shared_ptr<juce::AudioBuffer<float>> audio;
    // The audio's strokes heard band by band once, at the import (hats under
    // a ringing 808 and a roll's strokes included, which the hits leave out),
    // for the groove feel and the genre heard; shared by copies like the audio.
    std::shared_ptr<const std::vector<Accent>> audioStrokes;
    juce::String source;
    juce::String description { "DEMO interno: importa tus drums" };
    bool imported = false;
    double leadIn = 0.0; // seconds of silence before an audio loop's first stroke, left out of the loop
};

struct Section
{
    juce::String name;
    int kind = 0;
    double start = 0.0;
    double beats = 0.0;
    bool locked = false;
    int revision = 0;
};

inline bool operator== (const Section& a, const Section& b) noexcept
{
    return a.name == b.name && a.kind == b.kind && juce::exactlyEqual (a.start, b.start) && juce::exactlyEqual (a.beats, b.beats) &&
           a.locked == b.locked && a.revision == b.revision;
}
inline bool operator!= (const Section& a, const Section& b) noexcept
{
    return ! (a == b);
}

// The chords the user chose for a kind of song section (indexed by
// SectionKind); a kind without plays the idea's own.
inline constexpr int sectionKindCount = 6;
using SectionChords = std::array<std::optional<Chords>, sectionKindCount>;

// A four-bar idea (no sections) or an arranged song (sections end to end).
struct Song
{
    std::vector<Note> notes;
    std::vector<Section> sections;
    int root = 0;
    bool minor = true;
    unsigned int seed = 1;
    double fit = 0.0;
    double beats = ideaBeats;
    int direction = 1;
    int genre = 0;                  // a Genre: classic material, or the genre its idea was written in
    int recipe = 0;                 // a genre idea's recipe, 0...7 (which of the genre's eight ideas it is); 0 for classic material
    SectionChords sectionChords {}; // a song's: the chords chosen for its kinds of section
};

// Who chooses the chords. Automatic leaves them to the composer, which takes
// them from its table by style and intent; the user may instead pick one of
// the named progressions or write their own, bar by bar.
struct Progression
{
    enum Kind : int
    {
        automatic = 0,
        named = 1,
        own = 2
    };
    Kind kind = automatic;
    Chords chords {}; // named and own: the chords of bars 1...4

    bool isAutomatic() const noexcept { return kind == automatic; }
};

struct Settings
{
    int style = 0;   // 0 automatic, 1...4
    int flow = 0;    // groove: 0 automatic, 1 follow the hits, 2 answer in the gaps
    int density = 1; // 0 sparse, 1 balanced, 2 busy
    int intent = 0;  // an Intent
    Progression progression {};
    int voicing = 0; // a Voicing
    int genre = 0;   // a Genre
};

// Who writes the ideas: the classic composer (its four directions) or the
// genre composer in one genre; stored in projects as these numbers.
enum Genre : int
{
    classicGenre = 0,    // "Clasico"
    trapGenre = 1,       // "Trap"
    drillGenre = 2,      // "Drill"
    dembowGenre = 3,     // "Dembow"
    boomBapGenre = 4,    // "Boom bap"
    melodicRapGenre = 5, // "Rap melodico"
    latinPopGenre = 6,   // "Pop latino"
    numGenres = 7
};

// How the chord layer voices each chord; stored in projects as these numbers.
enum Voicing : int
{
    rootPositionVoicing = 0, // the composer's own shapes, built up from each root ("Fundamental")
    ledVoicing = 1,          // each chord in the inversion nearest the one before ("Conducida")
    numVoicings = 2
};

// What "APLICAR" asks of the ideas; stored in projects as these numbers.
enum Intent : int
{
    intentDevelop = 0,      // develop the motif
    intentCatchier = 1,     // more catchy
    intentDarker = 2,       // darker harmony
    intentRoomForVoice = 3, // fewer notes, room for a voice
    intentFollowHits = 4,   // follow my hits more
    intentEnergyHook = 5,   // energy and a hook
    numIntents = 6
};

// What plays and what the song tab shows: the chosen idea, one section of
// the song, or the whole song; stored in projects as these numbers.
enum Scope : int
{
    ideaScope = 0,
    sectionScope = 1,
    songScope = 2
};

// The kinds of song section; stored in projects as these numbers.
enum SectionKind : int
{
    introSection = 0,
    verseSection = 1,
    preChorusSection = 2,
    chorusSection = 3,
    bridgeSection = 4,
    outroSection = 5
};

// The motif's sounds (the other layers have sounds of their own); stored in
// projects as these numbers.
enum Preset : int
{
    keysPreset = 0,
    pluckPreset = 1,
    padPreset = 2,
    bellPreset = 3,
    leadPreset = 4,
    malletPreset = 5,
    numPresets = 6
};

enum Layer : int
{
    motifLayer = 0,
    chordLayer = 1,
    answerLayer = 2,
    bassLayer = 3,
    guideLayer = 4,
    numLayers = 5
};

juce::String styleName (int style);
juce::String noteName (int pitchClass);
juce::String layerName (int layer);
int defaultPreset (int style);

// Which layers keep every note when an idea is taken again or evolved,
// indexed by Layer.
using LayerLocks = std::array<bool, numLayers>;

} // namespace tq
