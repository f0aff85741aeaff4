// Chords the user chooses: every layer of an idea, and every section of its
// song, follows the chosen progression bar by bar in major and minor.

#include "Engine.h"
#include "support/BoomBapLoop.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using tqtest::demoRhythm;

// Half steps above the root for degrees 0 to 6, natural minor here and major below. The two differ
// at degrees 2, 5 and 6, where minor sits one lower.
constexpr std::array<int, 7> minorSteps { 0, 2, 3, 5, 7, 8, 10 };
constexpr std::array<int, 7> majorSteps { 0, 2, 4, 5, 7, 9, 11 };

// The pitch class, 0 to 11, of a scale degree counted from 0. Degrees past 6 wrap, so callers may
// stack thirds freely, but a negative one would index outside the table. In A minor (root 9)
// degree 5 is 9 + 8 = 17, which wraps to 5, F.
int pitchClassOf (int root, bool minor, int degree)
{
    const auto& steps = minor ? minorSteps : majorSteps;
    return (root + steps[(size_t) (degree % 7)]) % 12;
}

// Root, third, fifth and seventh of the diatonic chord on a degree.
std::set<int> chordTones (int root, bool minor, int degree)
{
    std::set<int> tones;
    // Every second degree is a diatonic third. Degree 4 in C minor takes degrees 4, 6, 8 and 10,
    // which wrap to 4, 6, 1 and 3: pitch classes 7, 10, 2 and 5, G minor with its seventh.
    for (int k = 0; k < 4; ++k)
        tones.insert (pitchClassOf (root, minor, degree + 2 * k));
    return tones;
}

bool inKey (int pitch, int root, bool minor)
{
    for (int d = 0; d < 7; ++d)
        if (pitch % 12 == pitchClassOf (root, minor, d))
            return true;
    return false;
}

// A note rubs against a chord when it is no chord tone and sits a half step
// above one (the minor ninth).
bool clashes (int pitch, const std::set<int>& tones)
{
    const int pc = pitch % 12;
    // Adding 11 steps down a half step without going below zero. Over C minor seventh (0, 3, 7,
    // 10) an Ab (8) clashes because 7 is in the set, while a D (2) passes because 1 is not. Chord
    // tones are let through first, or the C of a C major seventh would count as rubbing against
    // its own B.
    return tones.count (pc) == 0 && tones.count ((pc + 11) % 12) != 0;
}

const tq::Rhythm& importedLoop()
{
    return tqtest::boomBapLoop();
}

tq::Settings withChords (int style, tq::Chords chords, int intent = tq::intentDevelop)
{
    auto s = tqtest::settings (style, 0, 1, intent);
    s.progression = { tq::Progression::named, chords };
    return s;
}

struct Case
{
    tq::Chords chords;
    int root;
    bool minor;
};

class ChosenChords : public ::testing::TestWithParam<Case>
{
};

TEST_P (ChosenChords, EveryLayerFollowsTheChordOfEachBar)
{
    const auto [chords, root, minor] = GetParam();
    const auto demonstration = demoRhythm();
    // The rhythms go by address so that the trace below can tell which one is running by comparing
    // pointers; demonstration is a named local so that its address stays valid through the loops.
    for (const auto* rhythm : { &demonstration, &importedLoop() })
        for (int style = 1; style <= 4; ++style)
            for (unsigned int seed : { 204u, 397u, 1001u })
            {
                SCOPED_TRACE ("style " + std::to_string (style) + ", seed " + std::to_string (seed) +
                              (rhythm == &importedLoop() ? ", imported loop" : ", demonstration"));
                const auto idea = tq::compose (*rhythm, root, minor, seed, 0, withChords (style, chords));

                for (int bar = 0; bar < 4; ++bar)
                {
                    const int degree = chords[(size_t) bar].degree;
                    const auto tones = chordTones (root, minor, degree);
                    std::set<int> voiced;
                    for (const auto& n : idea.notes)
                    {
                        // Bars are half open, so a note on beat 4 belongs to bar 2 alone. A note
                        // held over a bar line is judged by the chord of the bar it starts in.
                        if (n.beat < 4.0 * bar || n.beat >= 4.0 * bar + 4.0)
                            continue;
                        if (n.layer == tq::chordLayer)
                        {
                            EXPECT_TRUE (tones.count (n.pitch % 12)) << "chord note " << n.pitch << " in bar " << bar + 1;
                            voiced.insert (n.pitch % 12);
                        }
                        if (n.layer == tq::bassLayer)
                        {
                            EXPECT_EQ (n.pitch % 12, pitchClassOf (root, minor, degree)) << "bass in bar " << bar + 1;
                        }
                        // Looser than the two layers above: notes outside the chord pass if they
                        // stay in the key and don't sit a half step above a chord tone. Over i in
                        // C minor an F passes and an Ab does not.
                        if (n.layer == tq::answerLayer || n.layer == tq::guideLayer)
                        {
                            EXPECT_TRUE (inKey (n.pitch, root, minor)) << "layer " << n.layer << " pitch " << n.pitch;
                            EXPECT_FALSE (clashes (n.pitch, tones)) << "layer " << n.layer << " pitch " << n.pitch << " in bar " << bar + 1;
                        }
                    }
                    // Reggaeton stabs play three of the four voices.
                    EXPECT_GE (voiced.size(), style == 2 ? 3u : 4u) << "bar " << bar + 1;
                    EXPECT_TRUE (voiced.count (pitchClassOf (root, minor, degree)) || style == 2);
                }
                // Reads the chords back from the finished notes, one degree a bar over four bars
                // from beat 0. This judges the bar as a whole, where the loop above judged note by
                // note.
                const auto heard = tq::chordsHeard (idea, 0.0, 4);
                std::vector<int> degrees;
                for (const auto& chord : chords)
                    degrees.push_back (chord.degree);
                EXPECT_EQ (heard, degrees);
            }
}

// The named ones, some written by hand, in minor and major keys.
INSTANTIATE_TEST_SUITE_P (MajorAndMinor, ChosenChords,
                          ::testing::Values (Case { { 0, 5, 2, 6 }, 0, true }, Case { { 0, 3, 4, 0 }, 9, true },
                                             Case { { 0, 6, 5, 6 }, 7, true }, Case { { 0, 4, 5, 3 }, 0, false },
                                             Case { { 5, 3, 0, 4 }, 5, false }, Case { { 1, 4, 0, 5 }, 2, false },
                                             Case { { 1, 4, 0, 5 }, 4, true }, Case { { 2, 6, 4, 1 }, 11, false },
                                             Case { { 4, 4, 6, 2 }, 3, true }));

TEST (ChosenChords, TheComposersOwnProgressionChosenByNameChangesNothingInMinor)
{
    // i-VI-III-VII is what the composer plays by itself in these styles; chosen,
    // the idea is the same note for note (answers and guide included).
    for (int style : { 1, 4 })
    {
        const auto automatic = tq::compose (demoRhythm(), 0, true, 204, 0, tqtest::settings (style, 0));
        const auto chosen = tq::compose (demoRhythm(), 0, true, 204, 0, withChords (style, { 0, 5, 2, 6 }));
        ASSERT_EQ (automatic.notes.size(), chosen.notes.size());
        for (size_t i = 0; i < automatic.notes.size(); ++i)
        {
            EXPECT_EQ (automatic.notes[i].pitch, chosen.notes[i].pitch) << i;
            EXPECT_EQ (automatic.notes[i].beat, chosen.notes[i].beat) << i;
        }
    }
}

TEST (ChosenChords, TheMotifKeepsItsRhythmAndContourWhileItsChordNotesMove)
{
    // The automatic idea plays i-VI-III-VII in this style and the chosen one VI-iv-i-v, so bar 1
    // already differs: the fifth of its chord goes from G (7) to Eb (3).
    const auto automatic = tq::compose (importedLoop(), 0, true, 397, 0, tqtest::settings (1, 0));
    const auto chosen = tq::compose (importedLoop(), 0, true, 397, 0, withChords (1, { 5, 3, 0, 4 }));
    const auto before = tqtest::layerNotes (automatic, tq::motifLayer), after = tqtest::layerNotes (chosen, tq::motifLayer);
    EXPECT_EQ (tqtest::beatsOf (before), tqtest::beatsOf (after));
    EXPECT_EQ (automatic.fit, chosen.fit);
    // The first note of a pass is the fifth of its bar's chord: bar 1 is now VI (Ab: Eb above).
    EXPECT_EQ (after.front().pitch % 12, 3);
}

TEST (ChosenChords, ADarkerIntentDoesNotOverrideTheUsersChords)
{
    const auto idea = tq::compose (demoRhythm(), 0, true, 204, 0, withChords (1, { 0, 3, 4, 0 }, tq::intentDarker));
    EXPECT_EQ (tq::chordsHeard (idea, 0.0, 4), (std::vector<int> { 0, 3, 4, 0 }));
    // Left to itself, the darker intent plays i-VII-VI-iv. This shows that the intent does move
    // the chords when they are free, so the check above isn't met by an intent without effect.
    const auto automatic = tq::compose (demoRhythm(), 0, true, 204, 0, tqtest::settings (1, 0, 1, tq::intentDarker));
    EXPECT_EQ (tq::chordsHeard (automatic, 0.0, 4), (std::vector<int> { 0, 6, 5, 3 }));
}

TEST (ChosenChords, TheSongAndARegeneratedSectionKeepTheProgression)
{
    const tq::Chords chords { 5, 3, 0, 4 };
    const auto s = withChords (3, chords);
    const auto idea = tq::compose (importedLoop(), 9, false, 204, 0, s);
    auto song = tq::arrange (idea, importedLoop(), s);
    // Rewrites three sections in place before the checks, so the loop below holds fresh and
    // regenerated sections to the same rule.
    for (int index : { 1, 3, 7 })
        tq::regenerateSection (song, index, idea, importedLoop(), s);

    for (const auto& section : song.sections)
    {
        SCOPED_TRACE (section.name.toStdString());
        // The bridge colours each chord from its third up (its upper four
        // voices, without the bass): the chord two degrees higher.
        const int colour = section.kind == tq::bridgeSection ? 2 : 0;
        const int bars = (int) (section.beats / 4.0);
        // The four chords repeat through longer sections, starting over with each section. In bar
        // 6 of an eight-bar section the index is 5, which wraps to 1, degree 3; in the bridge that
        // becomes 5, and a degree of 5 becomes 7, which wraps to 0.
        const auto heard = tq::chordsHeard (song, section.start, bars);
        for (int bar = 0; bar < bars; ++bar)
            EXPECT_EQ (heard[(size_t) bar], (chords[(size_t) (bar % 4)].degree + colour) % 7) << "bar " << bar + 1;
    }
}

TEST (ChordNames, NumeralsAndNamesFollowTheMode)
{
    // Bare degrees take their case from the mode: 0, 5, 2, 6 has one minor chord in minor, but two
    // in major and a diminished one, marked with an o.
    EXPECT_EQ (tq::progressionName ({ 0, 5, 2, 6 }, true), "i-VI-III-VII");
    EXPECT_EQ (tq::progressionName ({ 0, 5, 2, 6 }, false), "I-vi-iii-viio");
    EXPECT_EQ (tq::progressionName ({ 1, 4, 0, 5 }, true), "iio-v-i-VI");

    juce::StringArray aMinor, cMinor, fSharpMajor;
    for (int d = 0; d < 7; ++d)
    {
        aMinor.add (tq::chordName (9, true, d));
        cMinor.add (tq::chordName (0, true, d));
        fSharpMajor.add (tq::chordName (6, false, d));
    }
    // Spelling follows the key: pitch class 3 is Eb in C minor and D# in F# major. The chord on
    // the seventh degree of F# major is written with a plain F rather than E#.
    EXPECT_EQ (aMinor.joinIntoString (" "), "Am Bdim C Dm Em F G");
    EXPECT_EQ (cMinor.joinIntoString (" "), "Cm Ddim Eb Fm Gm Ab Bb");
    EXPECT_EQ (fSharpMajor.joinIntoString (" "), "F# G#m A#m B C# D#m Fdim");
}

TEST (ChordNames, ProgressionsAreReadAsNumeralsOrDigits)
{
    using Q = tq::ChordQuality;
    using C = tq::ChordColour;
    // A chord is a degree, an accidental in half steps, a quality and an optional colour. Given as
    // a bare number it leaves the quality to the key, which is what digits parse to; numerals
    // state it.
    const tq::Chord V { 4, 0, Q::major }, v { 4, 0, Q::minor }, i { 0, 0, Q::minor }, I { 0, 0, Q::major };
    // Text with the chords it must parse to, or nullopt when refused. Digits count from 1 and
    // degrees from 0, and there must be four chords. A secondary dominant is stored as the plain
    // chord it amounts to: V/V counts four degrees up from 4, and 8 wraps to 1, so it is a major
    // chord on degree 1; V7/iv goes from 3 to 7, which wraps to 0.
    const struct
    {
        const char* text;
        std::optional<tq::Chords> chords;
    } cases[] = {
        { "1-6-3-7", tq::Chords { 0, 5, 2, 6 } },
        { " 2-5-1-1 ", tq::Chords { 1, 4, 0, 0 } },
        // A numeral's case is its quality: a capital V is major in any mode.
        { "i-iv-V-i", tq::Chords { i, { 3, 0, Q::minor }, V, i } },
        { "i-iv-v-i", tq::Chords { i, { 3, 0, Q::minor }, v, i } },
        { "iio-V-i-VI", tq::Chords { { { 1, 0, Q::diminished }, V, i, { 5, 0, Q::major } } } },
        { "I-bVII-IV-I", tq::Chords { I, { 6, -1, Q::major }, { 3, 0, Q::major }, I } },
        { "i-bII-#iv-V", tq::Chords { i, { 1, -1, Q::major }, { 3, 1, Q::minor }, V } },
        { "ii7-V7-Imaj7-vi7", tq::Chords { { { 1, 0, Q::minor, C::seventh },
                                             { 4, 0, Q::major, C::seventh },
                                             { 0, 0, Q::major, C::majorSeventh },
                                             { 5, 0, Q::minor, C::seventh } } } },
        { "Isus4-I-IVadd9-V", tq::Chords { { { 0, 0, Q::sus4 }, I, { 3, 0, Q::major, C::add9 }, V } } },
        { "I-V/V-IV-I", tq::Chords { I, { 1, 0, Q::major }, { 3, 0, Q::major }, I } },
        { "ii7b5-V7/iv-III+-vi6", tq::Chords { { { 1, 0, Q::diminished, C::seventh },
                                                 { 0, 0, Q::major, C::seventh },
                                                 { 2, 0, Q::augmented },
                                                 { 5, 0, Q::minor, C::sixth } } } },
        { "Vtriada-Vsus2-viio-1", tq::Chords { { { 4, 0, Q::major, C::triad }, { 4, 0, Q::sus2 }, { 6, 0, Q::diminished }, 0 } } },
        { "i-VI-III", std::nullopt },
        { "i-VI-III-VII-i", std::nullopt },
        { "1-6-3-8", std::nullopt },
        { "0-6-3-7", std::nullopt },
        { "i-VX-III-VII", std::nullopt },
        { "i--III-VII", std::nullopt },
        { "Vi-IV-I-V", std::nullopt },    // a numeral of two cases
        { "bbVII-IV-I-V", std::nullopt }, // one accidental at most
        { "v/V-IV-I-V", std::nullopt },   // a secondary dominant is major
        { "Am-Dm-E-Am", std::nullopt },   // names need a key
        { "", std::nullopt },
        { "trap", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tq::parseChords (c.text), c.chords) << c.text;

    // Every named progression reads back from its own name, in its mode.
    for (bool minor : { true, false })
        for (const auto& chords : tq::namedProgressions (minor))
        {
            const auto read = tq::parseChords (tq::progressionName (chords, minor), minor);
            ASSERT_TRUE (read.has_value()) << tq::progressionName (chords, minor);
            // A numeral carries an explicit quality while a named list may hold bare degrees, so
            // the parsed chords are put in the key's terms before comparing; in minor, i and a
            // bare 0 then match.
            EXPECT_EQ (tq::inKeyTerms (*read, minor), chords) << tq::progressionName (chords, minor);
        }
}

TEST (ChordNames, ChordNamesAreReadInTheKey)
{
    using Q = tq::ChordQuality;
    // The numerals show how each name sits against the key. Bb in C major is pitch class 10, a
    // half step under degree 6 (11), hence bVII; D# in A minor is a half step over degree 3 (D),
    // hence #iv. A double flat, an unknown letter and an unknown suffix are refused.
    const struct
    {
        const char* text;
        int root;
        bool minor;
        const char* numerals; // as written back, "" when refused
    } cases[] = {
        { "Am-Dm-E-Am", 9, true, "i-iv-V-i" },
        { "Am-Dm-Em-Am", 9, true, "i-iv-v-i" },
        { "C-Bb-F-C", 0, false, "I-bVII-IV-I" },
        { "C-F-Fm-C", 0, false, "I-IV-iv-I" },
        { "C-Ab-Bb-C", 0, false, "I-bVI-bVII-I" },
        { "Dm7-G7-Cmaj7-Am7", 0, false, "ii7-V7-Imaj7-vi7" },
        { "Csus4-C-Fadd9-G", 0, false, "Isus4-I-IVadd9-V" },
        { "Cm-Db-Cm-G", 0, true, "i-bII-i-V" },
        { "F#m-D-A-E", 9, false, "vi-IV-I-V" },
        { "D#m-B-F#-C#", 3, true, "i-VI-III-VII" },
        { "Am-D#dim-E-Am", 9, true, "i-#ivo-V-i" },
        { "Am-Dm-Ebb-Am", 9, true, "" },
        { "Am-Dm-H-Am", 9, true, "" },
        { "Am-Dmx-E-Am", 9, true, "" },
    };
    for (const auto& c : cases)
    {
        const auto chords = tq::parseChordsInKey (c.text, c.root, c.minor);
        EXPECT_EQ (chords ? tq::progressionName (*chords, c.minor) : juce::String(), juce::String (c.numerals)) << c.text;
    }
    // Names and numerals may be mixed, and a name comes back spelled as written.
    const auto mixed = tq::parseChordsInKey ("i-Dm-V7-Am", 9, true);
    ASSERT_TRUE (mixed.has_value());
    // The numeral's capital wins over the key: A minor's own chord on degree 4 is minor, yet V7
    // stays major.
    EXPECT_EQ ((*mixed)[2], (tq::Chord { 4, 0, Q::major, tq::ChordColour::seventh }));
    juce::StringArray names;
    const auto borrowed = tq::parseChordsInKey ("C-Bb-Fm-Ab", 0, false);
    ASSERT_TRUE (borrowed.has_value());
    for (const auto& chord : *borrowed)
        names.add (tq::chordName (0, false, chord));
    EXPECT_EQ (names.joinIntoString (" "), "C Bb Fm Ab");
}

TEST (ChordNames, TheNamedProgressionsAreDistinctAndBelongToTheirMode)
{
    for (bool minor : { true, false })
    {
        const auto& named = tq::namedProgressions (minor);
        EXPECT_GE (named.size(), 10u);
        for (size_t a = 0; a < named.size(); ++a)
            for (size_t b = a + 1; b < named.size(); ++b)
                EXPECT_NE (named[a], named[b]) << tq::progressionName (named[a], minor);
        juce::StringArray names;
        for (const auto& chords : named)
            names.add (tq::progressionName (chords, minor));
        // The progressions producers play outside the key's seven triads.
        for (const char* wanted : minor ? std::vector<const char*> { "i-iv-V-i", "i-VI-VII-V", "i-VII-VI-V", "i-bII-i-V" }
                                        : std::vector<const char*> { "I-bVII-IV-I", "I-IV-iv-I", "I-bVI-bVII-I", "I-II7-IV-I" })
            EXPECT_TRUE (names.contains (wanted)) << wanted;
        // In major the diminished vii only leads to I, and no list names it otherwise.
        for (const auto& name : names)
        {
            if (! minor && name.contains ("viio"))
            {
                EXPECT_TRUE (name.contains ("viio-I")) << name;
            }
        }
    }
    // The first entry matters by its position. In minor it is the composer's own i-VI-III-VII; the
    // same degrees in major would end on viio, so the major list must open with something else.
    EXPECT_EQ (tq::namedProgressions (true).front(), (tq::Chords { 0, 5, 2, 6 }));
    EXPECT_FALSE (tq::progressionName (tq::namedProgressions (false).front(), false).contains ("viio"));
}

} // namespace
