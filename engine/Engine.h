#pragma once

// The composition engine: plain musical value types and pure functions over
// them. Nothing here keeps state between calls, so every function may run on
// any thread.

#include "Chord.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <functional>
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

// One note of one layer. Time is in beats (quarter notes) from the song start.
struct Note
{
    double beat = 0.0;
    double duration = 0.0;
    int pitch = 60;
    int velocity = 100;
    int layer = 0;
};

// One drum hit of a four-bar loop.
struct Accent
{
    double beat = 0.0;
    float strength = 0.0f; // loudness 0...1
    float low = 0.0f;      // share of kick-like energy 0...1
};

// The drum groove that guides composition. Copies share the drum audio.
struct Rhythm
{
    std::vector<double> onsets;
    std::vector<Accent> hits;
    double sourceBpm = 140.0;
    double beats = 16.0;
    double sampleRate = 44100.0;
    double seconds = 0.0;
    std::shared_ptr<juce::AudioBuffer<float>> audio;
    juce::String source;
    juce::String description { "DEMO interno: importa tus drums" };
    bool imported = false;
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

// A four-bar idea (no sections) or an arranged song (sections end to end).
struct Song
{
    std::vector<Note> notes;
    std::vector<Section> sections;
    int root = 0;
    bool minor = true;
    unsigned int seed = 1;
    double fit = 0.0;
    double beats = 16.0;
    int direction = 1;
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

// The progressions beat makers reach for in the plug-in's styles, in the
// mode they belong to; the first of the minor list is the composer's own
// default. Degrees alone are the key's own chords, so those progressions
// follow every key and mode change.
const std::vector<Chords>& namedProgressions (bool minor);

// Chords chosen by the user: named when they are one of the named
// progressions of either mode, else the user's own.
Progression chosenProgression (const Chords& chords);

// The chords the composer plays for a progression in a resolved style (1...4)
// and intent: the chosen ones (each made valid), or for automatic its table's.
Chords progressionChords (const Progression& progression, int style, int intent);

// A chord made valid: degree, accidental, quality and colour in range, and
// the key's own chord only as a plain degree (a colour or an accidental on
// it gives it the quality the key gives that degree, major off the key).
Chord validChord (Chord chord, bool minor);

// The chord written in the key's own terms: a chord that is the key's own
// triad on its degree, in the composer's shape, becomes that plain degree.
Chord inKeyTerms (const Chord& chord, bool minor);
Chords inKeyTerms (const Chords& chords, bool minor);

// The quality a chord sounds with in the mode: the key's own quality
// resolved to major, minor or diminished.
ChordQuality soundingQuality (const Chord& chord, bool minor);

// The pitch classes 0...11 the chord layer plays for a chord in a key, root
// first, then third (or suspended tone), fifth and any colour tone.
std::vector<int> chordPitchClasses (int root, bool minor, const Chord& chord);

// The bar's scale over a chord: the key's seven notes, each note that a
// chord tone alters replaced by that tone (G# for G over E major in A minor),
// as pitch classes 0...11 from the key's degree 1 upwards.
std::array<int, 7> barScale (int root, bool minor, const Chord& chord);

// A degree as a Roman numeral of the mode: upper case for a major chord,
// lower case for a minor one, "o" after a diminished one ("VI", "iv", "iio").
juce::String romanNumeral (int degree, bool minor);

// A chord as a numeral of the mode: the key's own chords as romanNumeral,
// others with their accidental, case, quality and colour ("V", "bVII",
// "iv", "II7", "Imaj7", "Isus4", "IVadd9", "ii7b5", "Vtriada").
juce::String chordNumeral (const Chord& chord, bool minor);

// "i-VI-III-VII": the four numerals joined by "-".
juce::String progressionName (const Chords& chords, bool minor);

// The name of the diatonic chord on a degree of the key: "Am", "F", "Bdim",
// spelled with flats in the keys that are written with flats ("Ab", not "G#").
juce::String chordName (int root, bool minor, int degree);

// The name of any chord in a key: "E", "Bb", "Fm", "E7", "Bbadd9", "Csus4";
// the key's own chords as above, a root off the key spelled by its numeral
// (bVII of C is Bb, #iv of C is F#).
juce::String chordName (int root, bool minor, const Chord& chord);

// Reads four chords joined by "-": degrees 1...7 (the key's own chords) or
// Roman numerals, whose case gives the quality (upper major, lower minor)
// with an optional b or # before them and marks after them: "o" diminished,
// "+" augmented, "sus2", "sus4", and a colour ("6", "7", "maj7", "add9",
// "7b5", "triada"). "V/V" is the dominant of a degree. Nothing when the text
// is not four such chords.
std::optional<Chords> parseChords (const juce::String& text, bool minor = true);

// The same, also reading chord names in the given key ("Am-Dm-E-Am").
std::optional<Chords> parseChordsInKey (const juce::String& text, int root, bool minor);

// The chord that sounds in each of `bars` bars from beat `from`, as a degree of
// the song's key, read from the chord and bass notes that start in the bar;
// -1 for a bar where neither starts.
std::vector<int> chordsHeard (const Song& song, double from, int bars);

// The chord each of `bars` bars from beat `from` plays, in the song's key,
// read from the chord and bass notes that start in the bar: the key's own
// chords as degrees, others with their roots, qualities and colours (the
// plainest reading where notes fit several); nothing for a bar without
// chord notes.
std::vector<std::optional<Chord>> chordsPlayed (const Song& song, double from, int bars);

// The sum of the semitones each voice moves from one voicing to the next
// (both as MIDI notes; voices matched lowest to lowest, a voice more or less
// matched to its nearest note).
int voiceMovement (std::vector<int> from, std::vector<int> to);

// A key found in a sample: its note 0...11, its mode, and how sure the
// analysis is of it (0...1, the keys' shares of the evidence summing to 1).
struct KeyEstimate
{
    int root = 0;
    bool minor = false;
    double confidence = 0.0;
};

// The chord heard in one bar of a sample: where the bar starts, the chord's
// root 0...11, its quality and colour, and its degree 0...6 in the found key,
// or -1 when the chord's root is not a note of the key.
struct BarChord
{
    int bar = 0;
    double start = 0.0; // seconds from the start of the file
    int root = 0;
    bool minor = false; // a minor or diminished third
    int degree = -1;
    ChordQuality quality = ChordQuality::major; // major, minor, diminished or augmented; agrees with `minor`
    ChordColour colour = ChordColour::triad;    // triad, or a seventh (minor or major) clearly heard
};

// The quality a bar's chord was heard with, for chords that give only the
// minor flag (a major quality with `minor` set reads as minor).
inline ChordQuality heardQuality (const BarChord& chord) noexcept
{
    if (chord.minor && (chord.quality == ChordQuality::major || chord.quality == ChordQuality::key))
        return ChordQuality::minor;
    return chord.quality == ChordQuality::key ? ChordQuality::major : chord.quality;
}

// What the harmony analysis of a sample found: the key, the next likeliest
// keys (likeliest first), and the chords bar by bar when the tempo is known
// or found (none otherwise).
struct Harmony
{
    KeyEstimate key;
    std::vector<KeyEstimate> alternatives;
    std::vector<BarChord> chords;
    double bpm = 0.0; // the tempo the bars were counted at; 0 when none was found
};

// A note heard or played, in seconds.
struct TimedNote
{
    double start = 0.0;
    double duration = 0.0;
    int pitch = 60;
    int velocity = 100;
};

// Finds the key and the chords of a melodic sample or riff: a Standard MIDI
// File (every channel but the drums' channel 10) or audio in any format the
// drum import reads, up to ten minutes long (a whole song). A bpm above 0 is the
// sample's tempo; otherwise a MIDI file's own tempo, or the tempo detector's
// for audio. Throws std::runtime_error with the message for the user when the
// file cannot be read or holds no pitched notes.
Harmony analyseHarmony (const juce::File& file, double bpm);

// The same analysis of notes (played into the plug-in, for instance), with
// bars counted from 0 s at the given tempo (none when it is 0). Empty when
// there are no notes: the confidence is then 0.
Harmony analyseNotes (const std::vector<TimedNote>& notes, double bpm);

// Whether a file is a Standard MIDI File of a melodic part: pitched notes,
// and none on the drums' channel 10. False for anything it cannot read.
bool isMelodicMidi (const juce::File& file) noexcept;

// A sample's first four bars of chords in a key, for a progression of the
// user's own: the key's own chords as degrees, the others with their roots
// and qualities as they sound (E major in A minor is V). None unless it has
// four bars in a row with a chord each, and, unless the key is the
// sample's own, every root a note of the key.
std::optional<Chords> chordsInKey (const Harmony& heard, int root, bool minor);

// One chord heard in a sample as a chord of a key.
Chord heardChord (int root, bool minor, const BarChord& chord);

// A key in the user's words: "La menor", "Do# mayor".
juce::String keyName (int root, bool minor);

// A chord heard in a sample, named as its key spells it: "Am", "Bb", "Bdim"
// (a minor chord on the key's diminished degree); a root from outside the
// key is spelled as the key's signature spells its notes.
juce::String heardChordName (const KeyEstimate& key, const BarChord& chord);

// Writes one four-bar idea in five layers. Pure and deterministic.
Song compose (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int variation, Settings settings);

// Which layers keep every note when an idea is taken again or evolved,
// indexed by Layer.
using LayerLocks = std::array<bool, numLayers>;

// Another take of an idea (take 1, 2, ...): the locked layers keep every
// note; the others are written again on the idea's chords, scales and drums,
// each in a shape drawn from the take's number, fitting what is kept (a new
// bass on the chord roots and the kicks, new answers in the motif's gaps, a
// new motif on the chords). The settings are the idea's (its direction is
// used as the style). The same idea, settings, locks and take give the same
// notes; take 0, or every layer locked, gives the idea as it is.
Song takeAgain (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int take);

// One step of evolution (step 1, 2, ...): a few notes of the unlocked layers
// change (a pitch to a neighbouring tone of the bar's scale or chord, a
// note split in two or two joined, an onset to a neighbouring drum hit), at
// least one note and at most a quarter of the idea's; the chords, the
// rhythm's character and the bar's scales stay. The same idea, settings,
// locks and step give the same notes.
Song evolve (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int step);

// The notes as a human hand plays them: each start moved by at most 30 ms
// (at the tempo given) times amount / 100, lengths and velocities by a
// little, less on downbeats and on the drums' hits, the bass not at all
// where it sits on a hit; the order and the pitches of the notes stay.
// Reproducible from the song's seed; amount 0 returns the song as it is.
Song humanize (const Song& song, const Rhythm& rhythm, int amount, double bpm);

// Grows a four-bar idea into a 60-bar song of ten sections, each a version of
// the idea shaped for its kind. The rhythm and settings feed the composer when
// a section is regenerated; the intent also switches the chorus hook.
Song arrange (const Song& idea, const Rhythm& rhythm, Settings settings);

// One section's notes, with beat 0 at the section start: the idea's four bars
// repeated over `bars` bars, then thinned, re-voiced and re-levelled for the
// section kind (a SectionKind).
// A revision above 0 starts from that variation of the idea instead.
Song sectionVersion (const Song& idea, const Rhythm& rhythm, Settings settings, int kind, int bars, int revision);

// Rewrites section `index` of an arranged song with its next revision; every
// note outside the section stays, and so do the section's notes of the
// layers in `kept` (the idea's locked layers). Out-of-range indices and
// locked sections leave the song unchanged.
void regenerateSection (Song& song, int index, const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& kept = {});

// The part of a song from beat `from` for `length` beats, moved to start at
// beat 0: notes are clipped to the range, sections starting in it are kept.
Song extract (const Song& song, double from, double length);

// Moves a song to another key by scale degree: every note keeps its step of
// the scale and its octave.
void transpose (Song& song, int root, bool minor);

// The same for a song whose chords leave the key: a note off the key's
// scale keeps its distance from the scale step it is nearest (the G# of E
// major in A minor is B natural in C minor), where transpose would put it
// on the step. Notes on the scale move exactly as with transpose.
void transposeKeepingAlterations (Song& song, int root, bool minor);

// Writes a Standard MIDI File (format 1, 960 ticks per quarter note): tempo,
// 4/4 and section markers, then one named track per layer on channel layer + 1.
// `layer` below 0 writes every layer, 0...4 that layer alone, 5 or more none.
// An existing file is replaced only once the new one is complete.
bool exportMidi (const Song& song, double bpm, const juce::File& file, int layer);

// Replaces a file only with complete content: `write` streams it into a
// temporary file beside the target, and the target is replaced once every
// byte is on disk (moveIntoPlaceDurably). A failed or short write leaves the
// old file as it was; true means the new content survives a power cut.
bool replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// Puts a complete file in the target's place so that it survives a crash or a
// power cut: the file's bytes are forced onto the disk, it is renamed over the
// target in one step (readers see the old file or the new one, never a part),
// and the folder is forced onto the disk so that the new name is kept too.
// `complete` must be closed and on the target's file system, normally beside
// it. False when a sync or the rename fails: before the rename the target is
// untouched and `complete` stays for the caller to delete; a failure to sync
// the folder afterwards leaves the new file in place but not known to be safe.
bool moveIntoPlaceDurably (const juce::File& complete, const juce::File& target);

// Forces a file's bytes, or a folder's list of names, onto the disk (fsync).
// False when it cannot be opened or the disk reports an error.
bool syncToDisk (const juce::File& fileOrFolder);

} // namespace tq
