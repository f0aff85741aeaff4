// Chords in words: Roman numerals of the mode and chord names in a key, both
// written and read.

#include "ChordShape.h"
#include "Engine.h"

#include <algorithm>

namespace tq
{
namespace
{

// Writes chords as Roman numerals or chord names and reads such text back, with one suffix table
// serving both directions. Writing a Chord validates it, sends a plain chord of the key down a
// short path by degree, and otherwise joins accidental, root or numeral, and suffix. Reading
// splits the text at hyphens into one token per bar and tries each as a digit, a secondary
// dominant, a chord name if a key is given, and last a numeral. One unreadable token makes the
// whole text unreadable.
constexpr int degreesInScale = 7;

// The remainder of a negative number is negative in C++, so 7 is added before the second one: -1
// gives 6, not -1.
int wrapDegree (int degree)
{
    return ((degree % degreesInScale) + degreesInScale) % degreesInScale;
}

int wrapPitchClass (int pc)
{
    return ((pc % 12) + 12) % 12;
}

// Keys whose signature has flats: their chords are spelled with flats.
bool writtenWithFlats (int root, bool minor)
{
    // D minor (2) becomes F (5) and gets flats; A minor (9) becomes C (0) and does not. A major
    // root is compared as given, so it has to be 0 to 11 already.
    const int major = minor ? (root + 3) % 12 : root;                  // the relative major shares the signature
    static constexpr std::array<int, 5> flatMajors { 5, 10, 3, 8, 1 }; // F, Bb, Eb, Ab, Db (F# keeps its sharps)
    return std::find (flatMajors.begin(), flatMajors.end(), major) != flatMajors.end();
}

// The pitch class indexes the flat names directly, so callers wrap it to 0 to 11 first.
juce::String spelledNote (int pitchClass, bool flats)
{
    static constexpr std::array<const char*, 12> withFlats { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    return flats ? juce::String (withFlats[(size_t) pitchClass]) : noteName (pitchClass);
}

// Shares its index with letterPitchClasses. The order starts at C and wraps after B, so moving one
// step up the scale is moving one letter on.
constexpr std::array<char, 7> letters { 'C', 'D', 'E', 'F', 'G', 'A', 'B' };
constexpr std::array<int, 7> letterPitchClasses { 0, 2, 4, 5, 7, 9, 11 };

// Matches capitals only. A token such as "bVI" therefore gives -1 for its "b" and is left for the
// numeral reader to take as a flat.
int letterIndex (juce::juce_wchar letter)
{
    const auto found = std::find (letters.begin(), letters.end(), (char) letter);
    return found == letters.end() ? -1 : (int) (found - letters.begin());
}

// A note written on a step of the key: the step's letter with the sharps or
// flats that make it sound `pitchClass`.
juce::String spelledOnStep (int keyRoot, bool minor, int step, int pitchClass)
{
    // Only the letter of the key's name counts here, so Bb starts from B; the accidentals come
    // from the shift below.
    const int keyLetter = letterIndex (spelledNote (keyRoot, writtenWithFlats (keyRoot, minor))[0]);
    const int letter = (keyLetter + step) % degreesInScale;
    // Adding 6 before wrapping and taking it off after gives the nearest way round, -6 to 5. On
    // step 5 of Db major the letter is B (11), and pitch class 9 gives -2, written "Bbb".
    const int shift = wrapPitchClass (pitchClass - letterPitchClasses[(size_t) letter] + 6) - 6;
    juce::String name = juce::String::charToString ((juce::juce_wchar) letters[(size_t) letter]);
    for (int i = 0; i < std::abs (shift); ++i)
        name += shift > 0 ? "#" : "b";
    return name;
}

// Indexed by degree from 0 and kept in lower case; the writers raise the case where the quality
// asks for it.
constexpr std::array<const char*, degreesInScale> numerals { "i", "ii", "iii", "iv", "v", "vi", "vii" };

// What a chord name or numeral adds after its root, for each quality and
// colour, as written; the first form of each is the one written.
struct Suffix
{
    ChordQuality quality;
    ChordColour colour;
    // Style and triad share a name, and the style row stands first, so a name such as "Cm" reads
    // as style. Only the numerals tell the two apart, with "triada".
    const char* name;    // after a chord name's root
    const char* numeral; // after a numeral (its case already says major or minor)
};

// clang-format off
constexpr std::array<Suffix, 38> suffixes { {
    { ChordQuality::major,      ChordColour::style,        "",        "" },
    { ChordQuality::major,      ChordColour::triad,        "",        "triada" },
    { ChordQuality::major,      ChordColour::sixth,        "6",       "6" },
    { ChordQuality::major,      ChordColour::seventh,      "7",       "7" },
    { ChordQuality::major,      ChordColour::majorSeventh, "maj7",    "maj7" },
    { ChordQuality::major,      ChordColour::add9,         "add9",    "add9" },
    { ChordQuality::minor,      ChordColour::style,        "m",       "" },
    { ChordQuality::minor,      ChordColour::triad,        "m",       "triada" },
    { ChordQuality::minor,      ChordColour::sixth,        "m6",      "6" },
    { ChordQuality::minor,      ChordColour::seventh,      "m7",      "7" },
    { ChordQuality::minor,      ChordColour::majorSeventh, "mmaj7",   "maj7" },
    { ChordQuality::minor,      ChordColour::add9,         "madd9",   "add9" },
    { ChordQuality::diminished, ChordColour::style,        "dim",     "o" },
    { ChordQuality::diminished, ChordColour::triad,        "dim",     "otriada" },
    { ChordQuality::diminished, ChordColour::sixth,        "dim6",    "o6" },
    { ChordQuality::diminished, ChordColour::seventh,      "m7b5",    "7b5" },
    { ChordQuality::diminished, ChordColour::majorSeventh, "dimmaj7", "omaj7" },
    { ChordQuality::diminished, ChordColour::add9,         "dimadd9", "oadd9" },
    { ChordQuality::augmented,  ChordColour::style,        "aug",     "+" },
    { ChordQuality::augmented,  ChordColour::triad,        "aug",     "+triada" },
    { ChordQuality::augmented,  ChordColour::sixth,        "aug6",    "+6" },
    { ChordQuality::augmented,  ChordColour::seventh,      "aug7",    "+7" },
    { ChordQuality::augmented,  ChordColour::majorSeventh, "augmaj7", "+maj7" },
    { ChordQuality::augmented,  ChordColour::add9,         "augadd9", "+add9" },
    { ChordQuality::sus2,       ChordColour::style,        "sus2",    "sus2" },
    { ChordQuality::sus2,       ChordColour::triad,        "sus2",    "sus2triada" },
    { ChordQuality::sus2,       ChordColour::sixth,        "6sus2",   "sus26" },
    { ChordQuality::sus2,       ChordColour::seventh,      "7sus2",   "sus27" },
    { ChordQuality::sus2,       ChordColour::majorSeventh, "maj7sus2","sus2maj7" },
    { ChordQuality::sus2,       ChordColour::add9,         "sus2add9","sus2add9" },
    { ChordQuality::sus4,       ChordColour::style,        "sus4",    "sus4" },
    { ChordQuality::sus4,       ChordColour::triad,        "sus4",    "sus4triada" },
    { ChordQuality::sus4,       ChordColour::sixth,        "6sus4",   "sus46" },
    { ChordQuality::sus4,       ChordColour::seventh,      "7sus4",   "sus47" },
    { ChordQuality::sus4,       ChordColour::majorSeventh, "maj7sus4","sus4maj7" },
    { ChordQuality::sus4,       ChordColour::add9,         "sus4add9","sus4add9" },
    // Other ways of writing the same, read but never written.
    { ChordQuality::diminished, ChordColour::seventh,      "dim7b5",  "m7b5" },
    { ChordQuality::augmented,  ChordColour::style,        "+",       "+" },
} };
// clang-format on

const Suffix& suffixOf (ChordQuality quality, ChordColour colour)
{
    // The first match wins, which is why the alternative spellings have to stay at the end of the
    // table.
    for (const auto& s : suffixes)
        if (s.quality == quality && s.colour == colour)
            return s;
    // ChordQuality::key has no row, so it ends here and adds no text.
    return suffixes.front();
}

// The empty case is ruled out by itself, because containsOnly finds nothing to object to in an
// empty string.
bool isUpperNumeral (const juce::String& s)
{
    return s.isNotEmpty() && s.containsOnly ("IV");
}

// A numeral's degree, whatever its case; -1 when it is none.
int numeralDegree (const juce::String& numeral)
{
    // The case is dropped only for the lookup; readNumeral still needs it to tell major from
    // minor.
    const auto lower = numeral.toLowerCase();
    for (int d = 0; d < degreesInScale; ++d)
        if (lower == numerals[(size_t) d])
            return d;
    return -1;
}

// Splits a leading numeral (all upper or all lower case) off a token.
std::pair<juce::String, juce::String> splitNumeral (const juce::String& token)
{
    int end = 0;
    // The first letter sets the case for the whole numeral, so "Iv" stops after "I" and leaves "v"
    // as the rest.
    const bool upper = token.isNotEmpty() && (token[0] == 'I' || token[0] == 'V');
    while (end < token.length() && juce::String ("IViv").containsChar (token[end]) && ((token[end] == 'I' || token[end] == 'V') == upper))
        ++end;
    // The longest numeral that is one: "vii" before "vi" before "v".
    while (end > 0 && numeralDegree (token.substring (0, end)) < 0)
        --end;
    // "viio7" splits into "vii" and "o7". A token that starts with no numeral letter gives an
    // empty numeral, which readNumeral rejects.
    return { token.substring (0, end), token.substring (end) };
}

std::optional<Chord> readNumeral (juce::String token, bool minor)
{
    int accidental = 0;
    // One sign at most is taken off. In "bbVI" the second "b" stays in front, no numeral is found
    // and the token fails.
    if (token.startsWithChar ('b') || token.startsWithChar ('#'))
    {
        accidental = token[0] == 'b' ? -1 : 1;
        token = token.substring (1);
    }
    const auto [numeral, rest] = splitNumeral (token);
    const int degree = numeralDegree (numeral);
    if (degree < 0)
        return std::nullopt;
    const bool upper = isUpperNumeral (numeral);
    // The same text can stand in several rows, so a row whose quality contradicts the case is
    // passed over. "ii7" skips the major row with "7" and takes the minor one.
    for (const auto& s : suffixes)
    {
        if (rest != s.numeral)
            continue;
        // A suspended chord has no third for the case to describe, so "Vsus4" and "vsus4" read the
        // same.
        const bool thirdless = s.quality == ChordQuality::sus2 || s.quality == ChordQuality::sus4;
        const bool lowerQuality = s.quality == ChordQuality::minor || s.quality == ChordQuality::diminished;
        const bool upperQuality = s.quality == ChordQuality::major || s.quality == ChordQuality::augmented;
        if (! thirdless && ((upper && ! upperQuality) || (! upper && ! lowerQuality)))
            continue;
        return validChord ({ degree, accidental, s.quality, s.colour }, minor);
    }
    // Reached by an unknown suffix and by one that the case rules out, such as "iii+" or "V7b5".
    return std::nullopt;
}

// The chord whose root lies `semitones` above the root of `target`, written
// `steps` scale steps above it (the dominant of a degree: 7 semitones, 4 steps).
Chord chordAbove (const Chord& target, int semitones, int steps, bool minor, ChordQuality quality, ChordColour colour)
{
    // For V/vii in C major, degree 6 plus 4 steps wraps to 3, whose own note is 5. The target's 11
    // plus 7 semitones lies one above that, so the result is a sharpened fourth degree, F#.
    const int degree = wrapDegree (target.degree + steps);
    const int natural = detail::scaleOf (minor)[(size_t) degree];
    const int accidental = wrapPitchClass (detail::rootOffset (minor, target) + semitones - natural + 6) - 6;
    return validChord ({ degree, std::clamp (accidental, -1, 1), quality, colour }, minor);
}

std::optional<Chord> readChordToken (const juce::String& given, bool minor, std::optional<std::pair<int, bool>> key)
{
    const auto token = given.trim();
    // Digits count from 1, so "5" is the plain chord on degree 4.
    if (token.length() == 1 && token[0] >= '1' && token[0] <= '7')
        return Chord (token[0] - '1');

    // A secondary dominant: "V/V", "V7/ii".
    if (token.containsChar ('/'))
    {
        // Both sides must be numerals even when a key is given, so "C/E" is refused, not read as
        // an inversion.
        const auto dominant = readNumeral (token.upToFirstOccurrenceOf ("/", false, false), minor);
        const auto target = readNumeral (token.fromFirstOccurrenceOf ("/", false, false), minor);
        if (! dominant || ! target || dominant->degree != 4 || dominant->accidental != 0 ||
            (dominant->quality != ChordQuality::major && dominant->quality != ChordQuality::key))
            return std::nullopt;
        // The result is an ordinary chord on its own degree and keeps only the dominant's colour:
        // "V7/ii" in C major is later written "VI7".
        return chordAbove (*target, 7, 4, minor, ChordQuality::major, dominant->colour);
    }

    if (key && token.isNotEmpty() && letterIndex (token[0]) >= 0)
    {
        // A chord name: its letter and accidentals give the step of the key it
        // is written on, the rest its quality and colour.
        const auto [keyRoot, keyMinor] = *key;
        int pc = letterPitchClasses[(size_t) letterIndex (token[0])];
        int end = 1;
        // No suffix in the table starts with "#" or "b", so taking every sign here cannot eat into
        // one. The sum may leave 0 to 11, as "Cb" does with -1, and is wrapped below.
        while (end < token.length() && (token[end] == '#' || token[end] == 'b'))
            pc += token[end++] == '#' ? 1 : -1;
        const auto rest = token.substring (end);
        const int keyLetter = letterIndex (spelledNote (keyRoot, writtenWithFlats (keyRoot, keyMinor))[0]);
        // The step follows the letter, not the sound: in C major "G#" is a raised step 4 and "Ab"
        // a lowered step 5. In F major "C" gives 0 - 3, which wraps to 4.
        const int step = wrapDegree (letterIndex (token[0]) - keyLetter);
        const int natural = wrapPitchClass (keyRoot + detail::scaleOf (minor)[(size_t) step]);
        const int accidental = wrapPitchClass (pc - natural + 6) - 6;
        // A chord holds one sharp or flat at most. Without this test validChord would clamp "Abb"
        // in C major to Ab, another root.
        if (accidental < -1 || accidental > 1)
            return std::nullopt;
        // inKeyTerms turns a chord the key already has into its plain form, so "Dm" in C major
        // becomes the plain second degree.
        for (const auto& s : suffixes)
            if (rest == s.name)
                return inKeyTerms (Chord { step, accidental, s.quality, s.colour }, minor);
        return std::nullopt;
    }
    return readNumeral (token, minor);
}

std::optional<Chords> readChords (const juce::String& text, bool minor, std::optional<std::pair<int, bool>> key)
{
    const auto tokens = juce::StringArray::fromTokens (text.trim(), "-", "");
    Chords chords {};
    // The count must match exactly; short or long text is neither padded nor cut.
    if (tokens.size() != (int) chords.size())
        return std::nullopt;
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const auto chord = readChordToken (tokens[(int) bar], minor, key);
        if (! chord)
            return std::nullopt;
        chords[bar] = *chord;
    }
    return chords;
}

} // namespace

juce::String romanNumeral (int degree, bool minor)
{
    const juce::String numeral (numerals[(size_t) wrapDegree (degree)]);
    // The case comes from the third the key's scale gives the degree: in major, degree 1 is "ii",
    // degree 4 is "V" and degree 6 is "viio".
    const auto quality = soundingQuality (Chord (wrapDegree (degree)), minor);
    if (quality == ChordQuality::minor)
        return numeral;
    if (quality == ChordQuality::diminished)
        return numeral + "o";
    return numeral.toUpperCase();
}

juce::String chordNumeral (const Chord& given, bool minor)
{
    const auto chord = validChord (given, minor);
    // A key chord still has the quality key, which has no suffix row, so its case and "o" have to
    // come from the scale.
    if (chord.isKeyChord())
        return romanNumeral (chord.degree, minor);
    const juce::String numeral (numerals[(size_t) chord.degree]);
    // Suspended and augmented chords go in capitals, a form readNumeral accepts for both.
    const bool lower = chord.quality == ChordQuality::minor || chord.quality == ChordQuality::diminished;
    return juce::String (chord.accidental < 0   ? "b"
                         : chord.accidental > 0 ? "#"
                                                : "") +
           (lower ? numeral : numeral.toUpperCase()) + suffixOf (chord.quality, chord.colour).numeral;
}

juce::String progressionName (const Chords& chords, bool minor)
{
    juce::StringArray parts;
    for (const auto& chord : chords)
        parts.add (chordNumeral (chord, minor));
    // The separator is the one readChords splits at, and no suffix contains it.
    return parts.joinIntoString ("-");
}

juce::String chordName (int root, bool minor, int degree)
{
    const auto chord = Chord (wrapDegree (degree));
    // In D minor, degree 5 is 2 + 8 = 10, spelled "Bb" because the key has flats.
    const int pc = wrapPitchClass (root + detail::rootOffset (minor, chord));
    const auto name = spelledNote (pc, writtenWithFlats (root, minor));
    const auto quality = soundingQuality (chord, minor);
    if (quality == ChordQuality::minor)
        return name + "m";
    if (quality == ChordQuality::diminished)
        return name + "dim";
    return name;
}

juce::String chordName (int root, bool minor, const Chord& given)
{
    const auto chord = validChord (given, minor);
    if (chord.isKeyChord())
        return chordName (root, minor, chord.degree);
    const int pc = wrapPitchClass (root + detail::rootOffset (minor, chord));
    // An altered root takes the letter of its step: a lowered sixth in C major is "Ab", where the
    // key's sharp spelling would give "G#".
    const auto rootName =
        chord.accidental == 0 ? spelledNote (pc, writtenWithFlats (root, minor)) : spelledOnStep (root, minor, chord.degree, pc);
    return rootName + suffixOf (chord.quality, chord.colour).name;
}

std::optional<Chords> parseChords (const juce::String& text, bool minor)
{
    // Without a key there is no step to place a note letter on, so only digits, numerals and
    // secondary dominants can be read.
    return readChords (text, minor, std::nullopt);
}

std::optional<Chords> parseChordsInKey (const juce::String& text, int root, bool minor)
{
    // The root is wrapped because it is later compared and used as an index; -1 becomes 11.
    return readChords (text, minor, std::make_pair (((root % 12) + 12) % 12, minor));
}

juce::String heardChordName (const KeyEstimate& key, const BarChord& chord)
{
    // A negative degree is ruled out before a Chord is built from it.
    const bool diminishedDegree = chord.degree >= 0 && soundingQuality (Chord (chord.degree), key.minor) == ChordQuality::diminished;
    // A minor triad heard on the key's diminished degree takes the key's name for it: "Bdim" in C
    // major, not "Bm". Other colours keep the heard quality.
    if (diminishedDegree && chord.minor && chord.colour == ChordColour::triad)
        return chordName (key.root, key.minor, chord.degree);
    const auto& suffix = suffixOf (heardQuality (chord), chord.colour);
    return detail::rootName (key.root, key.minor, chord.root) + suffix.name;
}

namespace detail
{

juce::String rootName (int keyRoot, bool minor, int pitchClass)
{
    const int key = wrapPitchClass (keyRoot), pc = wrapPitchClass (pitchClass);
    const auto written = writtenRoot (minor, pc - key);
    // Follows the same rule as chordName, so heard and written chords spell a root alike.
    if (written.accidental == 0)
        return spelledNote (pc, writtenWithFlats (key, minor));
    return spelledOnStep (key, minor, written.degree, pc);
}

juce::String chordSuffix (ChordQuality quality, ChordColour colour)
{
    // Gives the chord name form, which chordNamesPlayed puts after rootName.
    return suffixOf (quality, colour).name;
}

} // namespace detail

} // namespace tq
