// The chords an idea or a song plays, bar by bar, read back from its chord
// and bass notes: for the names over the roll and in the MIDI files.

#include "ChordShape.h"
#include "Engine.h"

#include <algorithm>
#include <bitset>

namespace tq
{
namespace
{

using Mask = std::bitset<12>;

constexpr int perfectFifth = 7;

// A kind of chord as its tones above the root. A ninth chord is its seventh
// chord with the ninth sounding too; a Chord holds it as that seventh chord.
struct ChordKind
{
    ChordQuality quality = ChordQuality::major;
    ChordColour colour = ChordColour::triad;
    const char* ninthSuffix = nullptr; // set for a ninth chord
    Mask tones;                        // semitones above the root, within the octave
};

// Every kind of chord a bar can sound, the plainest first, so that notes
// that fit two equally well take the plainer name: the triads, then the
// sevenths, the sixths, the added ninths, and the ninth chords. A kind with
// the same tones as one before it (a sus2 with an added ninth) is left out.
std::vector<ChordKind> kindsOfChord()
{
    std::vector<ChordKind> kinds;
    const auto add = [&kinds] (ChordKind kind, const std::vector<int>& classes)
    {
        for (const int pc : classes)
            kind.tones.set ((size_t) pc);
        if (std::none_of (kinds.begin(), kinds.end(), [&kind] (const ChordKind& k) { return k.tones == kind.tones; }))
            kinds.push_back (kind);
    };
    using Q = ChordQuality;
    for (const auto colour : { ChordColour::triad, ChordColour::seventh, ChordColour::majorSeventh, ChordColour::sixth, ChordColour::add9 })
        for (const auto quality : { Q::major, Q::minor, Q::diminished, Q::augmented, Q::sus4, Q::sus2 })
        {
            const Chord chord { 0, 0, quality, colour };
            add ({ quality, colour, nullptr, {} }, chordPitchClasses (0, false, chord));
        }

    struct Ninth
    {
        Q quality;
        ChordColour seventh;
        const char* suffix;
    };
    for (const auto& [quality, seventh, suffix] :
         { Ninth { Q::major, ChordColour::seventh, "9" }, Ninth { Q::minor, ChordColour::seventh, "m9" },
           Ninth { Q::major, ChordColour::majorSeventh, "maj9" } })
    {
        auto classes = chordPitchClasses (0, false, Chord { 0, 0, quality, seventh });
        classes.push_back (2);
        add ({ quality, seventh, suffix, {} }, classes);
    }
    return kinds;
}

const std::vector<ChordKind>& chordKinds()
{
    static const auto kinds = kindsOfChord();
    return kinds;
}

// What sounds in one bar, by pitch class: how much each pitch class weighs
// among the chord notes (the most frequent 1), the bass note that carries the
// bar, and the lowest chord note.
struct Sounding
{
    std::array<double, 12> weight {};
    int bass = -1;
    int lowest = -1;
    Mask key; // the pitch classes of the bar's scale: the key's, with the notes the other layers alter
};

// The chord a bar sounds: a root pitch class and a kind.
struct HeardChord
{
    int root = 0;
    const ChordKind* kind = nullptr;
};

// The reading of the bar that its notes fit best. Each sounding pitch class
// counts its weight for a chord that holds it and against one that does not;
// a chord tone that never sounds costs (a left-out fifth less than the
// others, and a tone off the bar's scale a little more, so that a stab
// without its third, E G over A, reads as the key's Am7 rather than A7, and
// as E7 over E where the melody sings G#); and the root in
// the bass settles which of the chords with the same tones sounds (Ab C Eb
// over F is Fm7, not Ab6), the lowest chord note where no bass plays. An
// inversion is named by its root: C E G over E is C.
HeardChord bestReading (const Sounding& sounding)
{
    constexpr double missingFifth = 0.3, missingTone = 0.6, offTheKey = 0.1, rootInBass = 0.75, rootLowest = 0.25;
    const int anchor = sounding.bass >= 0 ? sounding.bass : std::max (sounding.lowest, 0);
    HeardChord best;
    double bestScore = 0.0;
    for (const auto& kind : chordKinds())
        for (int step = 0; step < 12; ++step)
        {
            const int root = (anchor + step) % 12;
            double score = 0.0;
            for (int pc = 0; pc < 12; ++pc)
            {
                const bool tone = kind.tones[(size_t) ((pc - root + 12) % 12)];
                const double weight = sounding.weight[(size_t) pc];
                if (weight > 0.0)
                    score += tone ? weight : -weight;
                else if (tone)
                    score -= ((pc - root + 12) % 12 == perfectFifth ? missingFifth : missingTone) +
                             (sounding.key[(size_t) pc] ? 0.0 : offTheKey);
            }
            if (root == sounding.bass)
                score += rootInBass;
            else if (sounding.bass < 0 && root == sounding.lowest)
                score += rootLowest;
            if (best.kind == nullptr || score > bestScore + 1e-9)
            {
                best = { root, &kind };
                bestScore = score;
            }
        }
    return best;
}

// The notes of one bar: the chord notes that start in it and the bass that
// sounds longest there. A held chord starts a hair after the bar line.
std::optional<Sounding> soundingIn (const Song& song, double from, int bar)
{
    const double start = from + 4.0 * bar - 0.1, end = start + 4.0;
    std::array<int, 12> count {};
    std::array<double, 12> bassLength {};
    std::array<int, 12> bassPitch {};
    bassPitch.fill (128);
    Mask sung;
    int lowest = 128, notes = 0;
    for (const auto& note : song.notes)
    {
        if (note.beat < start || note.beat >= end)
            continue;
        const auto pc = (size_t) ((note.pitch % 12 + 12) % 12);
        if (note.layer == chordLayer)
        {
            ++count[pc];
            ++notes;
            lowest = std::min (lowest, note.pitch);
        }
        else if (note.layer == bassLayer)
        {
            bassLength[pc] += std::max (note.duration, 0.0);
            bassPitch[pc] = std::min (bassPitch[pc], note.pitch);
        }
        else
        {
            sung.set (pc);
        }
    }
    if (notes == 0)
        return std::nullopt;

    Sounding sounding;
    // The key's scale, each note the melody sings off it taking the place
    // of the key's notes a half step away (G# for G under E major in A minor).
    for (const int step : detail::scaleOf (song.minor))
        sounding.key.set ((size_t) ((std::clamp (song.root, 0, 11) + step) % 12));
    const auto key = sounding.key;
    for (size_t pc = 0; pc < 12; ++pc)
        if (sung[pc] && ! key[pc])
        {
            for (const size_t neighbour : { (pc + 1) % 12, (pc + 11) % 12 })
                if (! sung[neighbour])
                    sounding.key.reset (neighbour);
            sounding.key.set (pc);
        }
    const int most = *std::max_element (count.begin(), count.end());
    for (size_t pc = 0; pc < count.size(); ++pc)
        sounding.weight[pc] = (double) count[pc] / most;
    sounding.lowest = (lowest % 12 + 12) % 12;
    for (int pc = 0; pc < 12; ++pc)
    {
        const auto p = (size_t) pc;
        if (bassPitch[p] > 127)
            continue;
        const bool longer = sounding.bass < 0 || bassLength[p] > bassLength[(size_t) sounding.bass] + 1e-9;
        const bool asLongAndLower = sounding.bass >= 0 && std::abs (bassLength[p] - bassLength[(size_t) sounding.bass]) <= 1e-9 &&
                                    bassPitch[p] < bassPitch[(size_t) sounding.bass];
        if (longer || asLongAndLower)
            sounding.bass = pc;
    }
    // The bass sounds with the chord: its note is a tone of what is heard.
    if (sounding.bass >= 0)
        sounding.weight[(size_t) sounding.bass] = 1.0;
    return sounding;
}

std::vector<std::optional<HeardChord>> chordsHeardIn (const Song& song, double from, int bars)
{
    std::vector<std::optional<HeardChord>> heard;
    for (int bar = 0; bar < bars; ++bar)
    {
        if (const auto sounding = soundingIn (song, from, bar))
            heard.emplace_back (bestReading (*sounding));
        else
            heard.emplace_back();
    }
    return heard;
}

// The heard chord in the song's key: its root written on a step of the key.
Chord inKey (const Song& song, const HeardChord& heard)
{
    const int key = std::clamp (song.root, 0, 11);
    const auto written = detail::writtenRoot (song.minor, heard.root - key);
    return validChord ({ written.degree, written.accidental, heard.kind->quality, heard.kind->colour }, song.minor);
}

} // namespace

std::vector<std::optional<Chord>> chordsPlayed (const Song& song, double from, int bars)
{
    std::vector<std::optional<Chord>> played;
    for (const auto& heard : chordsHeardIn (song, from, bars))
        played.push_back (heard ? std::optional<Chord> (inKey (song, *heard)) : std::nullopt);
    return played;
}

std::vector<juce::String> chordNamesPlayed (const Song& song, double from, int bars)
{
    const int key = std::clamp (song.root, 0, 11);
    std::vector<juce::String> names;
    for (const auto& heard : chordsHeardIn (song, from, bars))
    {
        if (! heard)
        {
            names.emplace_back();
            continue;
        }
        const auto& kind = *heard->kind;
        names.push_back (detail::rootName (key, song.minor, heard->root) +
                         (kind.ninthSuffix != nullptr ? juce::String (kind.ninthSuffix) : detail::chordSuffix (kind.quality, kind.colour)));
    }
    return names;
}

} // namespace tq
