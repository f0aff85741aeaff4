// Chords from outside the key's seven triads (the major V in minor, borrowed
// and secondary chords, sevenths, sus and add9): every layer follows the
// bar's chord and its scale, and the smooth voicing moves the chord layer
// little.

#include "Engine.h"
#include "support/BoomBapLoop.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{

using tqtest::demoRhythm;

// The position in either list is the pitch class, counted in semitones above C. Sharps are
// searched first and flats second, so "Eb" is missed by the first list and found at 3 in the
// second. A name in neither list, such as "E#", gives -1, which no played note's pitch class can
// equal, so the tables below must keep to these spellings.
int pitchClassOf (const juce::String& name)
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const juce::StringArray flats { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    const int sharp = names.indexOf (name);
    return sharp >= 0 ? sharp : flats.indexOf (name);
}

// Turns a spaced list of note names into a sorted set of pitch classes, so octave, order and
// spelling drop out: "E G# B D" becomes 2, 4, 8, 11. The sorted order matters later, where
// std::includes walks two of these sets.
std::set<int> pitchClasses (const char* spaced)
{
    std::set<int> classes;
    for (const auto& name : juce::StringArray::fromTokens (spaced, " ", ""))
        classes.insert (pitchClassOf (name));
    return classes;
}

// One bar of a case: the notes its chord layer plays, its root, and the
// key's notes the chord alters (which no layer may sound in the bar).
struct Bar
{
    // The complete chord, sevenths and added notes included, because three of the four styles must
    // sound exactly this set.
    const char* tones;
    // The one pitch class the bass may play in the bar.
    const char* root;
    // The scale notes the chord replaces. E major in A minor brings a G#, so its bar lists G, and
    // a G from any layer fails the case.
    const char* altered;
};

// A progression with its key and the four bars it should sound, one entry per chord. The key is
// the tonic's pitch class, so 9 with minor set is A minor.
struct Case
{
    const char* chords; // as the command line takes them
    int key;
    bool minor;
    std::array<Bar, 4> bars;
};

// Written out by hand from the chord symbols, not from the engine.
// clang-format off
const Case cases[] = {
    { "i-iv-V-i", 9, true, { { { "A C E G", "A", "" }, { "D F A C", "D", "" }, { "E G# B D", "E", "G" }, { "A C E G", "A", "" } } } },
    { "i-VI-VII-V", 4, true, { { { "E G B D", "E", "" }, { "C E G B", "C", "" }, { "D F# A C", "D", "" }, { "B D# F# A", "B", "D" } } } },
    { "i-bII-i-V7", 0, true, { { { "C Eb G Bb", "C", "" }, { "Db F Ab C", "Db", "D" }, { "C Eb G Bb", "C", "" }, { "G B D F", "G", "Bb" } } } },
    { "I-bVII-IV-I", 0, false, { { { "C E G B", "C", "" }, { "Bb D F A", "Bb", "B" }, { "F A C E", "F", "" }, { "C E G B", "C", "" } } } },
    { "I-IV-iv-I", 7, false, { { { "G B D F#", "G", "" }, { "C E G B", "C", "" }, { "C Eb G Bb", "C", "E B" }, { "G B D F#", "G", "" } } } },
    { "I-bVI-bVII-I", 2, false, { { { "D F# A C#", "D", "" }, { "Bb D F A", "Bb", "B F#" }, { "C E G B", "C", "C#" }, { "D F# A C#", "D", "" } } } },
    { "I-II7-IV-I", 0, false, { { { "C E G B", "C", "" }, { "D F# A C", "D", "F" }, { "F A C E", "F", "" }, { "C E G B", "C", "" } } } },
    { "Isus4-I-IVadd9-V", 0, false, { { { "C F G", "C", "" }, { "C E G B", "C", "" }, { "F A C G", "F", "" }, { "G B D F", "G", "" } } } },
    { "i-#ivo-Vtriada-i6", 9, true, { { { "A C E G", "A", "" }, { "D# F# A C", "D#", "D F" }, { "E G# B", "E", "G" }, { "A C E F#", "A", "F" } } } },
    { "ii7-V7-Imaj7-vi7", 5, false, { { { "G Bb D F", "G", "" }, { "C E G Bb", "C", "" }, { "F A C E", "F", "" }, { "D F A C", "D", "" } } } },
    { "I-V+-vi-IV6", 0, false, { { { "C E G B", "C", "" }, { "G B D# F", "G", "D" }, { "A C E G", "A", "" }, { "F A C D", "F", "" } } } },
};
// clang-format on

tq::Settings withChords (int style, const tq::Chords& chords, int voicing = tq::rootPositionVoicing)
{
    // The second argument is the flow, and 0 leaves the groove to the seed. The progression and
    // voicing are set after the fixture has filled in the rest, so two calls that differ in one
    // argument give settings that differ in that point alone.
    auto s = tqtest::settings (style, 0);
    s.progression = tq::chosenProgression (chords);
    s.voicing = voicing;
    return s;
}

// Empty because a case carries all its data in the parameter. The instantiation prefix keeps these
// runs apart from the plain tests further down that use the same suite name.
class ChordsOutsideTheKey : public ::testing::TestWithParam<Case>
{
};

// Composes 32 ideas per progression (two rhythms, two voicings, four styles, two seeds) and checks
// them note by note against the handwritten bars. The expectations depend on neither rhythm,
// voicing nor seed; style matters just for how much of the chord must sound.
TEST_P (ChordsOutsideTheKey, EveryLayerFollowsTheChordAndItsScale)
{
    const auto& c = GetParam();
    const auto chords = tq::parseChordsInKey (c.chords, c.key, c.minor);
    ASSERT_TRUE (chords.has_value()) << c.chords;
    const auto demonstration = demoRhythm();
    // Pointers let the loop use both rhythms without copying them, and let the trace tell them
    // apart by address. The demonstration is held in a local so that its address stays valid
    // throughout.
    for (const auto* rhythm : { &demonstration, &tqtest::boomBapLoop() })
        for (int voicing : { tq::rootPositionVoicing, tq::ledVoicing })
            for (int style = 1; style <= 4; ++style)
                for (unsigned int seed : { 204u, 1001u })
                {
                    SCOPED_TRACE (juce::String (c.chords) + ", style " + juce::String (style) + ", seed " + juce::String (seed) +
                                  ", voicing " + juce::String (voicing) +
                                  (rhythm == &demonstration ? ", demonstration" : ", imported loop"));
                    const auto idea = tq::compose (*rhythm, c.key, c.minor, seed, 0, withChords (style, *chords, voicing));
                    for (int bar = 0; bar < 4; ++bar)
                    {
                        const auto& expected = c.bars[(size_t) bar];
                        const auto tones = pitchClasses (expected.tones);
                        const auto altered = pitchClasses (expected.altered);
                        std::set<int> voiced;
                        for (const auto& n : idea.notes)
                        {
                            // A note belongs to the bar it starts in, with the end excluded: beat
                            // 4.0 is in bar 2, not bar 1. A note held over the bar line is judged
                            // against the chord it began on.
                            if (n.beat < 4.0 * bar || n.beat >= 4.0 * bar + 4.0)
                                continue;
                            const int pc = n.pitch % 12;
                            EXPECT_EQ (altered.count (pc), 0u)
                                << "layer " << n.layer << " sounds the altered note " << n.pitch << " in bar " << bar + 1;
                            if (n.layer == tq::chordLayer)
                                voiced.insert (pc);
                            if (n.layer == tq::bassLayer)
                            {
                                // Compared as a pitch class, so the bass may choose its octave but
                                // may not play a fifth or a passing note.
                                EXPECT_EQ (pc, pitchClassOf (expected.root)) << "bass in bar " << bar + 1;
                            }
                            // A sung or answering note never rubs a half step above a chord tone it is not.
                            if (n.layer == tq::answerLayer || n.layer == tq::guideLayer)
                            {
                                // Adding 11 modulo 12 steps down one semitone. Over C E G B an F
                                // fails, since it is no chord tone and E lies just below it; a C
                                // passes although B lies below, because C is itself in the chord.
                                EXPECT_FALSE (tones.count (pc) == 0 && tones.count ((pc + 11) % 12) != 0)
                                    << "layer " << n.layer << " pitch " << n.pitch << " in bar " << bar + 1;
                            }
                        }
                        if (style == 2)
                        {
                            // Reggaeton stabs play three of the chord's voices.
                            EXPECT_GE (voiced.size(), 3u) << "bar " << bar + 1;
                            // With at least three different voices required above, this adds that
                            // none of them is foreign to the chord. For a three-note chord such as
                            // C F G the two checks together demand all of it.
                            EXPECT_TRUE (std::includes (tones.begin(), tones.end(), voiced.begin(), voiced.end())) << "bar " << bar + 1;
                        }
                        else
                        {
                            // Set equality works both ways: a missing seventh fails just as a
                            // foreign note does.
                            EXPECT_EQ (voiced, tones) << "bar " << bar + 1;
                        }
                    }
                }
}

// GoogleTest wants unique names made of letters, digits and underscores, so the case's index goes
// first and the numerals follow without their punctuation.
INSTANTIATE_TEST_SUITE_P (MajorAndMinor, ChordsOutsideTheKey, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& param)
                          {
                              // The sharp and plus signs are spelled out before the filter would
                              // drop them, so they stay visible in the name. Case 8,
                              // "i-#ivo-Vtriada-i6", becomes "8_isivoVtriadai6".
                              const auto name = juce::String (param.param.chords).replace ("#", "s").replace ("+", "aug");
                              return (juce::String ((int) param.index) + "_" +
                                      name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
                                  .toStdString();
                          });

TEST (ChordsOutsideTheKey, TheSongAndItsSectionsKeepTheAlteredNotes)
{
    // A minor, i-iv-V-i: no section, regenerated or climbing, sounds a G
    // over the E major of its third bars.
    const auto chords = *tq::parseChords ("i-iv-V-i");
    // The same settings go to compose, arrange and regenerateSection, so that the progression is
    // still there when sections are written anew.
    const auto s = withChords (3, chords);
    const auto idea = tq::compose (tqtest::boomBapLoop(), 9, true, 204, 0, s);
    auto song = tq::arrange (idea, tqtest::boomBapLoop(), s);
    // Regeneration changes the song in place, so the loop after it judges arranged and regenerated
    // sections together.
    for (int index : { 1, 2, 3 })
        tq::regenerateSection (song, index, idea, tqtest::boomBapLoop(), s);
    for (const auto& section : song.sections)
        for (const auto& n : song.notes)
        {
            // Bars are counted from the section's own start, where the four-bar progression begins
            // again. In a section starting at beat 16, a note at 25.5 is 9.5 beats in, which is
            // bar index 2, the E major bar. The modulo finds that bar again in sections longer
            // than four bars.
            const bool thirdBar =
                n.beat >= section.start && n.beat < section.start + section.beats && ((int) ((n.beat - section.start) / 4.0)) % 4 == 2;
            if (thirdBar)
            {
                EXPECT_NE (n.pitch % 12, 7) << section.name << " at beat " << n.beat << " layer " << n.layer;
            }
        }
}

TEST (ChordsOutsideTheKey, AKeyChangeKeepsEachNoteItsPlaceAgainstTheScale)
{
    // The G# of the major V moves with the key: in C minor it is B natural.
    const auto chords = *tq::parseChords ("i-iv-V-i");
    auto idea = tq::compose (demoRhythm(), 9, true, 204, 0, withChords (1, chords));
    // The target is given as a key, tonic 0 and minor, not as an interval. The idea is changed in
    // place.
    tq::transposeKeepingAlterations (idea, 0, true);
    for (const auto& n : idea.notes)
    {
        // Beats 8 to 12 are the third bar, the major V. Pitch class 10 is B flat, the C minor
        // scale's own seventh, which would sound here if the raised note lost its alteration on
        // the way.
        if (n.beat >= 8.0 && n.beat < 12.0)
        {
            EXPECT_NE (n.pitch % 12, 10) << "layer " << n.layer << " plays Bb over G major";
        }
    }
    // The same pitch classes, note for note, as the idea composed in C minor.
    const auto classes = [] (const tq::Song& song)
    {
        // A multiset keeps doubled notes and ignores the order of notes that start together.
        // Octaves are left out of the comparison, while beats must match exactly.
        std::multiset<std::tuple<double, int, int>> notes;
        for (const auto& n : song.notes)
            notes.insert ({ n.beat, n.layer, n.pitch % 12 });
        return notes;
    };
    EXPECT_EQ (classes (idea), classes (tq::compose (demoRhythm(), 0, true, 204, 0, withChords (1, chords))));

    // On the key's own notes it is the plain transposition, in any mode.
    const auto automatic = tq::compose (demoRhythm(), 9, true, 204, 0, tqtest::settings (1, 0));
    // Two copies of one idea, because both transpositions change their argument. The move from A
    // minor to E major changes the mode as well as the tonic.
    auto plain = automatic, keeping = automatic;
    tq::transpose (plain, 4, false);
    tq::transposeKeepingAlterations (keeping, 4, false);
    // Stops the test if the counts differ, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ (plain.notes.size(), keeping.notes.size());
    for (size_t i = 0; i < plain.notes.size(); ++i)
        EXPECT_EQ (plain.notes[i].pitch, keeping.notes[i].pitch) << i;
}

TEST (ChordsOutsideTheKey, TheKeysOwnChordsWrittenAsNumeralsChangeNothing)
{
    // "vi-IV-I-V" typed in major is the key's own chords: the same notes as
    // the degrees, for every idea.
    const auto typed = tq::inKeyTerms (*tq::parseChords ("vi-IV-I-V", false), false);
    EXPECT_EQ (typed, (tq::Chords { 5, 3, 0, 4 }));
    // Kept as parsed, without inKeyTerms, so that the comparison below tests how compose itself
    // treats written-out qualities.
    const auto explicitQualities = *tq::parseChords ("vi-IV-I-V", false);
    for (int style = 1; style <= 4; ++style)
    {
        const auto a = tq::compose (demoRhythm(), 4, false, 397, 0, withChords (style, { 5, 3, 0, 4 }));
        const auto b = tq::compose (demoRhythm(), 4, false, 397, 0, withChords (style, explicitQualities));
        ASSERT_EQ (a.notes.size(), b.notes.size());
        for (size_t i = 0; i < a.notes.size(); ++i)
            EXPECT_EQ (a.notes[i].pitch, b.notes[i].pitch) << "style " << style << " note " << i;
    }
}

// The chord layer's voicing of each bar's first chord, lowest first.
std::vector<std::vector<int>> voicings (const tq::Song& idea)
{
    // Four slots for a 16-beat idea. The first strike of a bar is recognised by its start 0.02
    // beats after the bar line: a note at 4.02 goes into slot 1, and later strikes in the bar are
    // skipped. The tolerance absorbs rounding from fmod.
    std::vector<std::vector<int>> bars (4);
    for (const auto& n : idea.notes)
        if (n.layer == tq::chordLayer && std::abs (std::fmod (n.beat, 4.0) - 0.02) < 1e-9)
            bars[(size_t) (n.beat / 4.0)].push_back (n.pitch);
    for (auto& bar : bars)
        std::sort (bar.begin(), bar.end());
    return bars;
}

// Adds up the three changes between the four bars; the step from the last bar back to the first is
// not counted.
int movement (const tq::Song& idea)
{
    const auto bars = voicings (idea);
    int moved = 0;
    for (size_t bar = 1; bar < bars.size(); ++bar)
        moved += tq::voiceMovement (bars[bar - 1], bars[bar]);
    return moved;
}

// Composes each named progression twice with the voicing as the sole difference, so any other
// change between the two ideas is a failure. The bass is covered by that comparison rather than by
// a check of its own.
TEST (LedVoicing, EveryChordCompleteTheBassOnTheRootAndLessMovement)
{
    for (bool minor : { true, false })
        for (const auto& chords : tq::namedProgressions (minor))
            for (int key : { 0, 7, 10 })
            {
                SCOPED_TRACE (tq::progressionName (chords, minor) + " in " + tq::keyName (key, minor));
                const auto fromRoot = tq::compose (demoRhythm(), key, minor, 204, 0, withChords (1, chords));
                const auto led = tq::compose (demoRhythm(), key, minor, 204, 0, withChords (1, chords, tq::ledVoicing));
                const auto ledBars = voicings (led), rootBars = voicings (fromRoot);
                for (size_t bar = 0; bar < 4; ++bar)
                {
                    std::set<int> a, b;
                    for (int p : ledBars[bar])
                        a.insert (p % 12);
                    for (int p : rootBars[bar])
                        b.insert (p % 12);
                    EXPECT_EQ (a, b) << "bar " << bar + 1 << ": the same chord, complete";
                    // The voicings are sorted, so the lowest and highest notes bound the whole
                    // chord between 44 and 76.
                    EXPECT_GE (ledBars[bar].front(), 44);
                    EXPECT_LE (ledBars[bar].back(), 76);
                }
                // Equality is allowed, for progressions where leading the voices gains nothing.
                EXPECT_LE (movement (led), movement (fromRoot));
                // Everything but the chord layer is the same idea.
                auto others = [] (const tq::Song& s)
                {
                    // Beat and pitch in song order. Layer, duration and velocity are not compared.
                    std::vector<std::pair<double, int>> notes;
                    for (const auto& n : s.notes)
                        if (n.layer != tq::chordLayer)
                            notes.emplace_back (n.beat, n.pitch);
                    return notes;
                };
                EXPECT_EQ (others (led), others (fromRoot));
            }
}

// The degrees 5, 3, 0, 4 in C major are Am, F, C and G. The limit applies to every change by
// itself, so one large leap can't hide behind two small ones as it could in a sum.
TEST (LedVoicing, ThePopFourMovesAtMostSixSemitonesPerChange)
{
    const auto idea = tq::compose (demoRhythm(), 0, false, 204, 0, withChords (1, { 5, 3, 0, 4 }, tq::ledVoicing));
    const auto bars = voicings (idea);
    for (size_t bar = 1; bar < bars.size(); ++bar)
        EXPECT_LE (tq::voiceMovement (bars[bar - 1], bars[bar]), 6) << "into bar " << bar + 1;
}

} // namespace
