// The chords of a sample named with their quality and seventh, and its key
// heard from the phrase as well as from the notes: four-bar progressions whose
// notes alone would point to another key (a borrowed bVII or iv in major, the
// leading tone of a minor key), each as a MIDI riff and as audio.

#include "Engine.h"
#include "support/DrumFiles.h"
#include "support/HarmonyText.h"
#include "support/RiffFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

using tq::ChordColour;
using tq::ChordQuality;
using tqtest::describe;
using tqtest::ScratchFolder;

struct Named
{
    int root;
    ChordQuality quality;
    ChordColour colour = ChordColour::triad;
};

constexpr auto major = ChordQuality::major;
constexpr auto minor = ChordQuality::minor;
constexpr auto diminished = ChordQuality::diminished;
constexpr auto augmented = ChordQuality::augmented;

// C major and A minor chords as the riffs voice them: the bass below, the
// chord around middle C.
const tqtest::Chord C { 36, { 60, 64, 67 } }, F { 41, { 60, 65, 69 } }, Fm { 41, { 60, 65, 68 } }, Dm { 38, { 57, 62, 65 } },
    G7 { 43, { 59, 62, 65, 67 } }, Bdim { 47, { 59, 62, 65 } }, Bb { 46, { 58, 62, 65 } }, Caug { 36, { 60, 64, 68 } },
    Cmaj7 { 36, { 59, 64, 67 } }, Am { 45, { 57, 60, 64 } }, Dm4 { 50, { 57, 62, 65 } }, E { 40, { 56, 59, 64 } },
    FinA { 41, { 57, 60, 65 } }, G { 43, { 55, 59, 62 } }, BbinA { 46, { 58, 62, 65 } }, Am7 { 45, { 55, 60, 64 } };

const struct Phrase
{
    const char* name;
    std::vector<tqtest::Chord> chords;
    int keyRoot;
    bool keyMinor;
    std::vector<Named> named;
} phrases[] = {
    { "C major, IV and the diminished vii", { C, F, Bdim, C }, 0, false, { { 0, major }, { 5, major }, { 11, diminished }, { 0, major } } },
    { "C major, a dominant seventh home",
      { C, Dm, G7, C },
      0,
      false,
      { { 0, major }, { 2, minor }, { 7, major, ChordColour::seventh }, { 0, major } } },
    { "C major, the mixolydian bVII", { C, Bb, F, C }, 0, false, { { 0, major }, { 10, major }, { 5, major }, { 0, major } } },
    { "C major, the borrowed minor iv", { C, F, Fm, C }, 0, false, { { 0, major }, { 5, major }, { 5, minor }, { 0, major } } },
    { "C major, augmented and major seventh",
      { C, Caug, F, Cmaj7 },
      0,
      false,
      { { 0, major }, { 0, augmented }, { 5, major }, { 0, major, ChordColour::majorSeventh } } },
    { "A minor, the major V home", { Am, Dm4, E, Am }, 9, true, { { 9, minor }, { 2, minor }, { 4, major }, { 9, minor } } },
    { "A minor, i VI VII V", { Am, FinA, G, E }, 9, true, { { 9, minor }, { 5, major }, { 7, major }, { 4, major } } },
    { "A minor, i bII i V",
      { Am, BbinA, Am7, E },
      9,
      true,
      { { 9, minor }, { 10, major }, { 9, minor, ChordColour::seventh }, { 4, major } } },
};

void expectPhrase (const Phrase& phrase, const tq::Harmony& found)
{
    EXPECT_EQ (found.key.root, phrase.keyRoot) << describe (found);
    EXPECT_EQ (found.key.minor, phrase.keyMinor) << describe (found);
    ASSERT_EQ (found.chords.size(), phrase.named.size()) << describe (found);
    for (size_t bar = 0; bar < phrase.named.size(); ++bar)
    {
        const auto& chord = found.chords[bar];
        const auto& expected = phrase.named[bar];
        SCOPED_TRACE ("bar " + std::to_string (bar + 1));
        EXPECT_EQ (chord.root, expected.root) << describe (found);
        EXPECT_EQ (chord.quality, expected.quality) << describe (found);
        EXPECT_EQ (chord.colour, expected.colour) << describe (found);
        EXPECT_EQ (chord.minor, expected.quality == minor || expected.quality == diminished);
        // The degree is the root's step in the key found, or -1 off the key's scale.
        const int step = (expected.root - phrase.keyRoot + 12) % 12;
        const std::vector<int> scale =
            phrase.keyMinor ? std::vector<int> { 0, 2, 3, 5, 7, 8, 10 } : std::vector<int> { 0, 2, 4, 5, 7, 9, 11 };
        const auto at = std::find (scale.begin(), scale.end(), step);
        EXPECT_EQ (chord.degree, at == scale.end() ? -1 : (int) (at - scale.begin()));
    }
}

TEST (HarmonyPhrase, MidiRiffsAreNamedWithQualityAndTheirPhrasesKey)
{
    for (const auto& phrase : phrases)
    {
        SCOPED_TRACE (phrase.name);
        const ScratchFolder scratch;
        expectPhrase (phrase, tq::analyseHarmony (tqtest::writeRiff (scratch.file ("riff.mid"), phrase.chords, 96.0), 0.0));
    }
}

TEST (HarmonyPhrase, AudioLoopsAreNamedWithQualityAndTheirPhrasesKey)
{
    for (const auto& phrase : phrases)
    {
        SCOPED_TRACE (phrase.name);
        const ScratchFolder scratch;
        const auto file = scratch.file ("muestra.wav");
        tqtest::writeWav (file, tqtest::riffAudio (phrase.chords, 100.0, 44100.0, 0.0), 44100.0, 24);
        expectPhrase (phrase, tq::analyseHarmony (file, 100.0));
    }
}

TEST (HarmonyPhrase, EachPhraseIsNumberedInItsKeyAsItSounds)
{
    // The numerals USAR SUS ACORDES takes: the key's own chords as degrees
    // (a G7 or Cmaj7 the key's own shape plays), the others with their
    // accidental and quality, from the MIDI riff and from the audio alike.
    const std::map<std::string, const char*> numerals {
        { "C major, IV and the diminished vii", "I-IV-viio-I" },
        { "C major, a dominant seventh home", "I-ii-V-I" },
        { "C major, the mixolydian bVII", "I-bVII-IV-I" },
        { "C major, the borrowed minor iv", "I-IV-iv-I" },
        { "C major, augmented and major seventh", "I-I+-IV-I" },
        { "A minor, the major V home", "i-iv-V-i" },
        { "A minor, i VI VII V", "i-VI-VII-V" },
        { "A minor, i bII i V", "i-bII-i-V" },
    };
    for (const auto& phrase : phrases)
    {
        SCOPED_TRACE (phrase.name);
        const ScratchFolder scratch;
        const auto file = scratch.file ("muestra.wav");
        tqtest::writeWav (file, tqtest::riffAudio (phrase.chords, 100.0, 44100.0, 0.0), 44100.0, 24);
        for (const auto& found : { tq::analyseHarmony (tqtest::writeRiff (scratch.file ("riff.mid"), phrase.chords, 96.0), 0.0),
                                   tq::analyseHarmony (file, 100.0) })
        {
            const auto chords = tq::chordsInKey (found, phrase.keyRoot, phrase.keyMinor);
            ASSERT_TRUE (chords.has_value()) << describe (found);
            EXPECT_EQ (tq::progressionName (*chords, phrase.keyMinor), numerals.at (phrase.name)) << describe (found);
        }
    }
}

TEST (HarmonyPhrase, WithoutBarsTheNotesAloneNameTheKey)
{
    // Played notes without a tempo have no bars, so no phrase: C Bb F C is
    // then the F major scale it is made of.
    std::vector<tq::TimedNote> played;
    for (size_t bar = 0; bar < phrases[2].chords.size(); ++bar)
    {
        const auto& chord = phrases[2].chords[bar];
        played.push_back ({ 2.0 * (double) bar, 1.9, chord.bass, 100 });
        for (int tone : chord.tones)
            played.push_back ({ 2.0 * (double) bar, 1.9, tone, 90 });
    }
    const auto heard = tq::analyseNotes (played, 0.0);
    EXPECT_EQ (heard.key.root, 5) << describe (heard);
    EXPECT_FALSE (heard.key.minor);
    EXPECT_TRUE (heard.chords.empty());
    const auto phrased = tq::analyseNotes (played, 120.0);
    EXPECT_EQ (phrased.key.root, 0) << describe (phrased);
    EXPECT_FALSE (phrased.key.minor);
}

TEST (HarmonyPhrase, AWholeSongIsInTheKeyItStaysOnNotTheOneItsFirstAndLastBarsPlay)
{
    // A song that opens on its relative minor and ends with a minor cadence
    // (Dm E Am) around six rounds of C F G C. Four bars that opened and
    // closed so would be in A minor; a whole song is heard by the chord it
    // keeps coming home to.
    std::vector<tqtest::Chord> song { Am };
    for (int round = 0; round < 6; ++round)
        song.insert (song.end(), { C, F, G, C });
    song.insert (song.end(), { Dm4, E, Am });
    const ScratchFolder scratch;
    const auto found = tq::analyseHarmony (tqtest::writeRiff (scratch.file ("cancion.mid"), song, 96.0), 0.0);
    EXPECT_EQ (found.key.root, 0) << describe (found);
    EXPECT_FALSE (found.key.minor) << describe (found);
    EXPECT_EQ (found.chords.size(), song.size());
}

} // namespace
