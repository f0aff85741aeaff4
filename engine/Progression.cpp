// The chords of the four bars: the named progressions, how they are written
// and read, and how the chords that sound are recognised from the notes.

#include "Engine.h"
#include "KeyScale.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr int degreesInScale = 7;
constexpr int chordTones = 4; // root, third, fifth and seventh

int wrapDegree (int degree)
{
    return ((degree % degreesInScale) + degreesInScale) % degreesInScale;
}

// Semitones from the chord's root up to the chord tone `step` scale steps above it.
int intervalAbove (const detail::Scale& scale, int degree, int step)
{
    const int from = wrapDegree (degree);
    const int to = from + step;
    return scale[(size_t) (to % degreesInScale)] + 12 * (to / degreesInScale) - scale[(size_t) from];
}

enum class Quality
{
    major,
    minor,
    diminished
};

Quality qualityOf (int degree, bool minor)
{
    const auto& scale = detail::scaleOf (minor);
    constexpr int minorThird = 3, diminishedFifth = 6;
    if (intervalAbove (scale, degree, 4) == diminishedFifth)
        return Quality::diminished;
    return intervalAbove (scale, degree, 2) == minorThird ? Quality::minor : Quality::major;
}

int chordRoot (int root, bool minor, int degree)
{
    return (root + detail::scaleOf (minor)[(size_t) wrapDegree (degree)]) % 12;
}

// The pitch classes of the four tones of the chord on a degree.
std::array<int, chordTones> chordPitchClasses (int root, bool minor, int degree)
{
    std::array<int, chordTones> tones {};
    for (int k = 0; k < chordTones; ++k)
        tones[(size_t) k] = chordRoot (root, minor, degree + 2 * k);
    return tones;
}

// Keys whose signature has flats: their chords are spelled with flats.
bool writtenWithFlats (int root, bool minor)
{
    const int major = minor ? (root + 3) % 12 : root;                  // the relative major shares the signature
    static constexpr std::array<int, 5> flatMajors { 5, 10, 3, 8, 1 }; // F, Bb, Eb, Ab, Db (F# keeps its sharps)
    return std::find (flatMajors.begin(), flatMajors.end(), major) != flatMajors.end();
}

juce::String spelledNote (int pitchClass, bool flats)
{
    static constexpr std::array<const char*, 12> withFlats { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    return flats ? juce::String (withFlats[(size_t) pitchClass]) : noteName (pitchClass);
}

constexpr std::array<const char*, degreesInScale> numerals { "i", "ii", "iii", "iv", "v", "vi", "vii" };

std::optional<int> readDegree (juce::String token)
{
    token = token.trim().toLowerCase();
    if (token.length() == 1 && token[0] >= '1' && token[0] <= '7')
        return token[0] - '1';
    // A diminished mark is allowed but not needed: the mode decides.
    if (token.endsWith ("o") && token.length() > 1)
        token = token.dropLastCharacters (1);
    for (int d = 0; d < degreesInScale; ++d)
        if (token == numerals[(size_t) d])
            return d;
    return std::nullopt;
}

} // namespace

const std::vector<Chords>& namedProgressions()
{
    // clang-format off
    static const std::vector<Chords> progressions {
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
    // clang-format on
    return progressions;
}

Progression chosenProgression (const Chords& chords)
{
    const auto& named = namedProgressions();
    const bool listed = std::find (named.begin(), named.end(), chords) != named.end();
    return { listed ? Progression::named : Progression::own, chords };
}

Chords progressionChords (const Progression& progression, int style, int intent)
{
    if (! progression.isAutomatic())
    {
        Chords chords {};
        for (size_t bar = 0; bar < chords.size(); ++bar)
            chords[bar] = std::clamp (progression.degrees[bar], 0, degreesInScale - 1);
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

juce::String romanNumeral (int degree, bool minor)
{
    const auto quality = qualityOf (degree, minor);
    const juce::String numeral (numerals[(size_t) wrapDegree (degree)]);
    switch (quality)
    {
    case Quality::major:
        return numeral.toUpperCase();
    case Quality::diminished:
        return numeral + "o";
    case Quality::minor:
        break;
    }
    return numeral;
}

juce::String progressionName (const Chords& chords, bool minor)
{
    juce::StringArray parts;
    for (int degree : chords)
        parts.add (romanNumeral (degree, minor));
    return parts.joinIntoString ("-");
}

std::optional<Chords> chordsInKey (const Harmony& heard, int root, bool minor)
{
    Chords chords {};
    if (heard.chords.size() < chords.size())
        return std::nullopt;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const auto& chord = heard.chords[i];
        if (chord.bar != heard.chords.front().bar + (int) i)
            return std::nullopt; // a bar without a chord among them
        int degree = 0;
        while (degree < degreesInScale && chordRoot (root, minor, degree) != chord.root)
            ++degree;
        if (degree == degreesInScale)
            return std::nullopt;
        chords[i] = degree;
    }
    return chords;
}

juce::String heardChordName (const KeyEstimate& key, const BarChord& chord)
{
    if (chord.degree >= 0 && chord.minor && qualityOf (chord.degree, key.minor) == Quality::diminished)
        return chordName (key.root, key.minor, chord.degree);
    return spelledNote (((chord.root % 12) + 12) % 12, writtenWithFlats (key.root, key.minor)) + (chord.minor ? "m" : "");
}

juce::String chordName (int root, bool minor, int degree)
{
    const auto name = spelledNote (chordRoot (root, minor, degree), writtenWithFlats (root, minor));
    switch (qualityOf (degree, minor))
    {
    case Quality::minor:
        return name + "m";
    case Quality::diminished:
        return name + "dim";
    case Quality::major:
        break;
    }
    return name;
}

std::optional<Chords> parseChords (const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens (text.trim(), "-", "");
    Chords chords {};
    if (tokens.size() != (int) chords.size())
        return std::nullopt;
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const auto degree = readDegree (tokens[(int) bar]);
        if (! degree)
            return std::nullopt;
        chords[bar] = *degree;
    }
    return chords;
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
            const auto tones = chordPitchClasses (root, song.minor, degree);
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
