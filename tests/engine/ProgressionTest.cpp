// Chords the user chooses: every layer of an idea, and every section of its
// song, follows the chosen progression bar by bar in major and minor.

#include "Engine.h"
#include "support/DrumFiles.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using tqtest::demoRhythm;

constexpr std::array<int, 7> minorSteps { 0, 2, 3, 5, 7, 8, 10 };
constexpr std::array<int, 7> majorSteps { 0, 2, 4, 5, 7, 9, 11 };

int pitchClassOf (int root, bool minor, int degree)
{
    const auto& steps = minor ? minorSteps : majorSteps;
    return (root + steps[(size_t) (degree % 7)]) % 12;
}

// Root, third, fifth and seventh of the diatonic chord on a degree.
std::set<int> chordTones (int root, bool minor, int degree)
{
    std::set<int> tones;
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
    return tones.count (pc) == 0 && tones.count ((pc + 11) % 12) != 0;
}

// A boom-bap bar played as audio and imported as the user's drums would be.
const tq::Rhythm& importedLoop()
{
    static const tq::Rhythm rhythm = []
    {
        const tqtest::ScratchFolder scratch;
        const auto file = scratch.file ("boombap.wav");
        const std::vector<tqtest::Step> bar {
            { 0.0, 0.9f, true }, { 1.0, 0.7f }, { 1.75, 0.5f, true }, { 2.5, 0.85f, true }, { 3.0, 0.7f }
        };
        tqtest::writeWav (file, tqtest::drumAudio (4 * 4 * 60.0 / 90.0, 44100.0, tqtest::playBars (bar, 90.0, 4)), 44100.0);
        return tq::importRhythm (file, 90.0);
    }();
    return rhythm;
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
    for (const auto* rhythm : { &demonstration, &importedLoop() })
        for (int style = 1; style <= 4; ++style)
            for (unsigned int seed : { 204u, 397u, 1001u })
            {
                SCOPED_TRACE ("style " + std::to_string (style) + ", seed " + std::to_string (seed) +
                              (rhythm == &importedLoop() ? ", imported loop" : ", demonstration"));
                const auto idea = tq::compose (*rhythm, root, minor, seed, 0, withChords (style, chords));

                for (int bar = 0; bar < 4; ++bar)
                {
                    const int degree = chords[(size_t) bar];
                    const auto tones = chordTones (root, minor, degree);
                    std::set<int> voiced;
                    for (const auto& n : idea.notes)
                    {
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
                const auto heard = tq::chordsHeard (idea, 0.0, 4);
                EXPECT_EQ (heard, std::vector<int> (chords.begin(), chords.end()));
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
    const auto automatic = tq::compose (demoRhythm(), 0, true, 204, 0, tqtest::settings (1, 0, 1, tq::intentDarker));
    EXPECT_EQ (tq::chordsHeard (automatic, 0.0, 4), (std::vector<int> { 0, 6, 5, 3 }));
}

TEST (ChosenChords, TheSongAndARegeneratedSectionKeepTheProgression)
{
    const tq::Chords chords { 5, 3, 0, 4 };
    const auto s = withChords (3, chords);
    const auto idea = tq::compose (importedLoop(), 9, false, 204, 0, s);
    auto song = tq::arrange (idea, importedLoop(), s);
    for (int index : { 1, 3, 7 })
        tq::regenerateSection (song, index, idea, importedLoop(), s);

    for (const auto& section : song.sections)
    {
        SCOPED_TRACE (section.name.toStdString());
        // The bridge colours each chord from its third up (its upper four
        // voices, without the bass): the chord two degrees higher.
        const int colour = section.kind == tq::bridgeSection ? 2 : 0;
        const int bars = (int) (section.beats / 4.0);
        const auto heard = tq::chordsHeard (song, section.start, bars);
        for (int bar = 0; bar < bars; ++bar)
            EXPECT_EQ (heard[(size_t) bar], (chords[(size_t) (bar % 4)] + colour) % 7) << "bar " << bar + 1;
    }
}

TEST (ChordNames, NumeralsAndNamesFollowTheMode)
{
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
    EXPECT_EQ (aMinor.joinIntoString (" "), "Am Bdim C Dm Em F G");
    EXPECT_EQ (cMinor.joinIntoString (" "), "Cm Ddim Eb Fm Gm Ab Bb");
    EXPECT_EQ (fSharpMajor.joinIntoString (" "), "F# G#m A#m B C# D#m Fdim");
}

TEST (ChordNames, ProgressionsAreReadAsNumeralsOrDigits)
{
    const struct
    {
        const char* text;
        std::optional<tq::Chords> chords;
    } cases[] = {
        { "i-VI-III-VII", tq::Chords { 0, 5, 2, 6 } },
        { "I-vi-iii-vii", tq::Chords { 0, 5, 2, 6 } }, // case is ignored: the mode decides
        { "vi-IV-I-V", tq::Chords { 5, 3, 0, 4 } },
        { "iio-V-i-VI", tq::Chords { 1, 4, 0, 5 } },
        { "1-6-3-7", tq::Chords { 0, 5, 2, 6 } },
        { " 2-5-1-1 ", tq::Chords { 1, 4, 0, 0 } },
        { "i-VI-III", std::nullopt },
        { "i-VI-III-VII-i", std::nullopt },
        { "1-6-3-8", std::nullopt },
        { "0-6-3-7", std::nullopt },
        { "i-VX-III-VII", std::nullopt },
        { "i--III-VII", std::nullopt },
        { "", std::nullopt },
        { "trap", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tq::parseChords (c.text), c.chords) << c.text;

    // Every named progression reads back from its own name, in both modes.
    for (const auto& chords : tq::namedProgressions())
        for (bool minor : { true, false })
            EXPECT_EQ (tq::parseChords (tq::progressionName (chords, minor)), chords);
}

TEST (ChordNames, TheNamedProgressionsAreDistinctAndBeginWithTheComposersOwn)
{
    const auto& named = tq::namedProgressions();
    EXPECT_GE (named.size(), 10u);
    EXPECT_EQ (named.front(), (tq::Chords { 0, 5, 2, 6 }));
    EXPECT_EQ (std::set<tq::Chords> (named.begin(), named.end()).size(), named.size());
}

} // namespace
