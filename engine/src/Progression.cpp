// The chords of the four bars: the named progressions, the chords the
// composer plays, a sample's chords in a key, and how the chords that sound
// are recognised from the notes.

#include "ChordShape.h"
#include "Engine.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr int degreesInScale = 7;

int wrapPitchClass (int pc)
{
    return ((pc % 12) + 12) % 12;
}

constexpr Chord major (int degree, int accidental = 0, ChordColour colour = ChordColour::style)
{
    return { degree, accidental, ChordQuality::major, colour };
}

constexpr Chord minorChord (int degree)
{
    return { degree, 0, ChordQuality::minor };
}

// The progressions of the key's own chords, as they were always listed.
// clang-format off
const std::vector<Chords> keyProgressions {
    { 0, 5, 2, 6 }, // i-VI-III-VII: the composer's own, minor pop and rap
    { 0, 6, 5, 3 }, // i-VII-VI-iv: its darker turn
    { 0, 0, 5, 6 }, // i-i-VI-VII: trap, the tonic held
    { 0, 5, 3, 4 }, // i-VI-iv-v: reggaeton
    { 0, 3, 4, 0 }, // i-iv-v-i
    { 0, 6, 5, 6 }, // i-VII-VI-VII
    { 0, 6, 5, 4 }, // i-VII-VI-v: the descent
    { 0, 3, 6, 2 }, // i-iv-VII-III: round the circle
    { 0, 3, 5, 6 }, // i-iv-VI-VII
    { 0, 4, 5, 3 }, // I-V-vi-IV: the pop four
    { 5, 3, 0, 4 }, // vi-IV-I-V: the same four from the sad side
    { 0, 3, 5, 4 }, // I-IV-vi-V
    { 1, 4, 0, 5 }, // ii-V-I-vi: R&B and neo soul
};

// Minor progressions with the chords producers take from outside the key.
const std::vector<Chords> minorColours {
    { 0, 3, major (4), 0 },           // i-iv-V-i: the cadence of trap, drill and reggaeton
    { 0, 5, 6, major (4) },           // i-VI-VII-V
    { 0, 6, 5, major (4) },           // i-VII-VI-V: the descent onto the major V
    { 0, 5, 3, major (4) },           // i-VI-iv-V
    { 0, major (1, -1), 0, major (4) }, // i-bII-i-V: the Phrygian lean of drill
};

// Major progressions with borrowed and secondary chords.
const std::vector<Chords> majorColours {
    { 0, major (6, -1), 3, 0 },                      // I-bVII-IV-I: the Mixolydian turn
    { 0, 3, minorChord (3), 0 },                     // I-IV-iv-I: the borrowed minor iv
    { 0, major (5, -1), major (6, -1), 0 },          // I-bVI-bVII-I
    { 0, major (6, -1), major (5, -1), major (6, -1) }, // I-bVII-bVI-bVII
    { 0, major (1, 0, ChordColour::seventh), 3, 0 }, // I-II7-IV-I: the dominant of the dominant
};
// clang-format on

bool hasDiminishedChord (const Chord& chord, bool minor)
{
    return soundingQuality (chord, minor) == ChordQuality::diminished;
}

// In major the key's diminished chord is left to the cadence it belongs in:
// a progression keeps it only where the tonic follows it.
bool fitsMajor (const Chords& chords)
{
    for (size_t bar = 0; bar < chords.size(); ++bar)
        if (hasDiminishedChord (chords[bar], false) && (bar + 1 == chords.size() || chords[bar + 1] != Chord (0)))
            return false;
    return true;
}

std::vector<Chords> listFor (bool minor)
{
    std::vector<Chords> list;
    for (const auto& chords : keyProgressions)
        if (minor || fitsMajor (chords))
            list.push_back (chords);
    for (const auto& chords : minor ? minorColours : majorColours)
        list.push_back (chords);
    return list;
}

// A heard root off the key: the numeral producers write for it.
Chord chromaticRoot (int offset, bool minor, ChordQuality quality, ChordColour colour)
{
    const auto written = detail::writtenRoot (minor, offset);
    return { written.degree, written.accidental, quality, colour };
}

} // namespace

namespace detail
{

WrittenRoot writtenRoot (bool minor, int offset)
{
    const auto& scale = scaleOf (minor);
    const int wrapped = wrapPitchClass (offset);
    for (int degree = 0; degree < degreesInScale; ++degree)
        if (scale[(size_t) degree] == wrapped)
            return { degree, 0 };
    const bool flat = minor ? wrapped == 1 : wrapped != 6;
    const int natural = wrapPitchClass (wrapped + (flat ? 1 : -1));
    for (int degree = 0; degree < degreesInScale; ++degree)
        if (scale[(size_t) degree] == natural)
            return { degree, flat ? -1 : 1 };
    return {};
}

} // namespace detail

const std::vector<Chords>& namedProgressions (bool minor)
{
    static const std::vector<Chords> minorList = listFor (true), majorList = listFor (false);
    return minor ? minorList : majorList;
}

Progression chosenProgression (const Chords& chords)
{
    const auto listed = [&chords] (bool minor)
    {
        const auto& named = namedProgressions (minor);
        return std::find (named.begin(), named.end(), chords) != named.end();
    };
    return { listed (true) || listed (false) ? Progression::named : Progression::own, chords };
}

Chords progressionChords (const Progression& progression, int style, int intent)
{
    if (! progression.isAutomatic())
    {
        Chords chords {};
        for (size_t bar = 0; bar < chords.size(); ++bar)
        {
            auto chord = progression.chords[bar];
            chord.degree = std::clamp (chord.degree, 0, degreesInScale - 1);
            chords[bar] = chord;
        }
        return chords;
    }
    if (intent == intentDarker)
        return { 0, 6, 5, 3 };
    if (style == 3)
        return { 0, 0, 5, 6 };
    if (style == 2)
        return { 0, 5, 3, 4 };
    return { 0, 5, 2, 6 };
}

Chord heardChord (int root, bool minor, const BarChord& chord)
{
    const int offset = wrapPitchClass (chord.root - root);
    const auto quality = heardQuality (chord);
    // The heard seventh is kept when the key would not give that one.
    const auto colour = chord.colour == ChordColour::triad ? ChordColour::style : chord.colour;

    const auto& scale = detail::scaleOf (minor);
    for (int degree = 0; degree < degreesInScale; ++degree)
    {
        if (scale[(size_t) degree] != offset)
            continue;
        const Chord written { degree, 0, quality, colour };
        const auto plain = inKeyTerms (Chord { degree, 0, quality, ChordColour::style }, minor);
        if (plain.isKeyChord() && colour != ChordColour::style)
        {
            // A seventh the key's own shape already plays is the key's chord.
            const auto shapeTones = chordPitchClasses (0, minor, plain);
            const auto heardTones = chordPitchClasses (0, minor, validChord (written, minor));
            if (std::is_permutation (shapeTones.begin(), shapeTones.end(), heardTones.begin(), heardTones.end()))
                return plain;
        }
        return inKeyTerms (written, minor);
    }
    return validChord (chromaticRoot (offset, minor, quality, colour), minor);
}

std::optional<Chords> chordsInKey (const Harmony& heard, int root, bool minor)
{
    Chords chords {};
    if (heard.chords.size() < chords.size())
        return std::nullopt;
    // Roots off the key are the sample's colours only in the sample's own
    // key; in another key they would be read as some other key's chords.
    const bool samplesKey = heard.key.root == root && heard.key.minor == minor;
    const auto& scale = detail::scaleOf (minor);
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const auto& chord = heard.chords[i];
        if (chord.bar != heard.chords.front().bar + (int) i)
            return std::nullopt; // a bar without a chord among them
        const int offset = wrapPitchClass (chord.root - root);
        if (! samplesKey && std::find (scale.begin(), scale.end(), offset) == scale.end())
            return std::nullopt;
        chords[i] = heardChord (root, minor, chord);
    }
    return chords;
}

int voiceMovement (std::vector<int> from, std::vector<int> to)
{
    std::sort (from.begin(), from.end());
    std::sort (to.begin(), to.end());
    if (from.empty() || to.empty())
        return 0;
    int moved = 0;
    const size_t shared = std::min (from.size(), to.size());
    for (size_t v = 0; v < shared; ++v)
        moved += std::abs (to[v] - from[v]);
    // A voice that appears or goes is counted from the nearest note of the other chord.
    const auto& more = from.size() > to.size() ? from : to;
    const auto& fewer = from.size() > to.size() ? to : from;
    for (size_t v = shared; v < more.size(); ++v)
    {
        int nearest = 128;
        for (int pitch : fewer)
            nearest = std::min (nearest, std::abs (pitch - more[v]));
        moved += nearest;
    }
    return moved;
}

std::vector<int> chordsHeard (const Song& song, double from, int bars)
{
    const int root = std::clamp (song.root, 0, 11);
    std::vector<int> heard;
    for (int bar = 0; bar < bars; ++bar)
    {
        // A held chord starts a hair after the bar line; a pad ringing in
        // from the bar before does not count here.
        const double start = from + 4.0 * bar - 0.1, end = start + 4.0;
        std::vector<int> chordNotes, bassNotes;
        int lowest = 128;
        for (const auto& note : song.notes)
        {
            if (note.beat < start || note.beat >= end)
                continue;
            if (note.layer == chordLayer)
            {
                chordNotes.push_back (note.pitch % 12);
                lowest = std::min (lowest, note.pitch);
            }
            else if (note.layer == bassLayer)
            {
                bassNotes.push_back (note.pitch % 12);
            }
        }

        // Each chord note for a chord tone counts one, against one for any
        // other; the bass on the chord's root and a chord voiced from its
        // root settle the chords that share three tones.
        int best = -1;
        double bestScore = 0.0;
        for (int degree = 0; degree < degreesInScale; ++degree)
        {
            const auto tones = chordPitchClasses (root, song.minor, Chord (degree));
            const auto isTone = [&tones] (int pc) { return std::find (tones.begin(), tones.end(), pc) != tones.end(); };
            double score = 0.0;
            for (int pc : chordNotes)
                score += isTone (pc) ? 1.0 : -1.0;
            if (std::find (bassNotes.begin(), bassNotes.end(), tones[0]) != bassNotes.end())
                score += 0.5;
            if (lowest < 128 && lowest % 12 == tones[0])
                score += 0.25;
            if (score > bestScore)
            {
                best = degree;
                bestScore = score;
            }
        }
        heard.push_back (best);
    }
    return heard;
}

} // namespace tq
