// The names of the chords a bar sounds, from all its chord tones together
// with the bass, spelled as the key writes them; and the names an idea's
// MIDI file carries, read back by midicsv.

#include "Engine.h"
#include "support/MidiCsv.h"
#include "support/MusicFixtures.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{

// One bar: the chord notes struck together, the bass under them (none when 0).
tq::Song bar (int keyRoot, bool minor, const std::vector<int>& chord, int bass)
{
    tq::Song song;
    song.root = keyRoot;
    song.minor = minor;
    song.beats = 4.0;
    for (const int pitch : chord)
        song.notes.push_back ({ 0.02, 3.6, pitch, 60, tq::chordLayer });
    if (bass > 0)
        song.notes.push_back ({ 0.0, 0.8, bass, 90, tq::bassLayer });
    return song;
}

struct NameCase
{
    const char* what;
    int keyRoot;
    bool minor;
    std::vector<int> chord;
    int bass;
    const char* name;
};

TEST (PlayedChordNames, EachVoicingIsNamedByWhatSounds)
{
    // MIDI notes: C4 = 60; basses an octave or two down.
    const NameCase cases[] = {
        // A rootless stab over its root is that root's chord.
        { "Ab C Eb over F in C minor", 0, true, { 56, 60, 63 }, 29, "Fm7" },
        { "Bb D F over G in C minor", 0, true, { 58, 62, 65 }, 31, "Gm7" },
        { "B D F over G in C major", 0, false, { 59, 62, 65 }, 31, "G7" },
        { "Ab C Eb over Ab in C minor", 0, true, { 56, 60, 63 }, 32, "Ab" },
        // Sevenths are named when they sound, triads stay triads.
        { "G B D F", 0, false, { 55, 59, 62, 65 }, 31, "G7" },
        { "D F A C", 0, false, { 50, 53, 57, 60 }, 38, "Dm7" },
        { "C E G B", 0, false, { 48, 52, 55, 59 }, 36, "Cmaj7" },
        { "A C E G", 0, false, { 57, 60, 64, 67 }, 33, "Am7" },
        { "Bb D F A in C major", 0, false, { 58, 62, 65, 69 }, 34, "Bbmaj7" },
        { "D F Ab C in C minor", 0, true, { 50, 53, 56, 60 }, 38, "Dm7b5" },
        { "E G# B D in A minor", 9, true, { 52, 56, 59, 62 }, 40, "E7" },
        { "G B D", 0, false, { 55, 59, 62 }, 31, "G" },
        { "C Eb G in C major", 0, false, { 48, 51, 55 }, 36, "Cm" },
        { "F# A C in C major", 0, false, { 54, 57, 60 }, 42, "F#dim" },
        { "C E G A", 0, false, { 48, 52, 55, 57 }, 36, "C6" },
        { "C E G A over A", 0, false, { 48, 52, 55, 57 }, 33, "Am7" },
        { "D F C (no fifth) over D", 0, false, { 50, 53, 60 }, 38, "Dm7" },
        // Ninths with their seventh, and the added ninth.
        { "Eb G Bb D over C", 0, true, { 51, 55, 58, 62 }, 36, "Cm9" },
        { "A C E G over F", 0, false, { 57, 60, 64, 67 }, 29, "Fmaj9" },
        { "B D F A over G", 0, false, { 59, 62, 65, 69 }, 31, "G9" },
        { "C E G D", 0, false, { 48, 52, 55, 62 }, 36, "Cadd9" },
        // Inversions are named by their root, without a slash.
        { "E G C over C", 0, false, { 52, 55, 60 }, 36, "C" },
        { "G C E over C", 0, false, { 55, 60, 64 }, 36, "C" },
        { "E G C, no bass", 0, false, { 52, 55, 60 }, 0, "C" },
        { "C F G over C", 0, false, { 48, 53, 55 }, 36, "Csus4" },
        { "F G C over F", 0, false, { 53, 55, 60 }, 41, "Fsus2" },
        // Spelled as the key writes them.
        { "F# A C# in D major", 2, false, { 54, 57, 61 }, 42, "F#m" },
        { "D F# A C# in D major", 2, false, { 50, 54, 57, 61 }, 38, "Dmaj7" },
        { "C E G in D major (bVII)", 2, false, { 48, 52, 55 }, 36, "C" },
        { "Eb G Bb in C minor", 0, true, { 51, 55, 58 }, 39, "Eb" },
        { "E G B in C minor (III)", 0, true, { 52, 56, 59 }, 40, "E" },
        { "Bb D F in F major", 5, false, { 58, 62, 65 }, 34, "Bb" },
        { "Eb G Bb in F major (bVII)", 5, false, { 51, 55, 58 }, 39, "Eb" },
        { "G Bb D F in Bb major", 10, false, { 55, 58, 62, 65 }, 31, "Gm7" },
        { "Db F Ab in C major (bII)", 0, false, { 49, 53, 56 }, 37, "Db" },
        { "A# C# E# spelled in A# minor", 10, true, { 58, 61, 65 }, 34, "Bbm" },
        { "C# E G# in E major", 4, false, { 49, 52, 56 }, 37, "C#m" },
    };
    for (const auto& c : cases)
    {
        const auto names = tq::chordNamesPlayed (bar (c.keyRoot, c.minor, c.chord, c.bass), 0.0, 1);
        ASSERT_EQ (names.size(), 1u);
        EXPECT_EQ (names[0], c.name) << c.what;
        // The chord read back names the same, but for a ninth, held as its seventh.
        const auto played = tq::chordsPlayed (bar (c.keyRoot, c.minor, c.chord, c.bass), 0.0, 1);
        ASSERT_TRUE (played[0].has_value());
        if (const juce::String name (c.name); ! name.contains ("9") || name.contains ("add9"))
        {
            EXPECT_EQ (tq::chordName (c.keyRoot, c.minor, *played[0]), c.name) << c.what;
        }
    }
    EXPECT_EQ (tq::chordNamesPlayed (bar (0, false, {}, 36), 0.0, 1)[0], "") << "a bar with only the bass names no chord";
}

// The names of the chord markers of an idea's MIDI file, as midicsv reads them.
std::vector<std::string> markerNames (const tq::Song& idea)
{
    const auto file = juce::File::createTempFile (".mid");
    EXPECT_TRUE (tq::exportMidi (idea, 140.0, file, -1));
    const auto csv = tqtest::readMidiCsv (file);
    file.deleteFile();
    std::vector<std::string> names;
    for (const auto& m : csv.ofType (1, "Marker_t"))
        names.push_back (m.fields.at (0));
    return names;
}

TEST (PlayedChordNames, TheMarkersNameWhatEachIdeaPlays)
{
    struct Case
    {
        const char* chords;
        int root;
        bool minor;
        int style;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // Reggaeton stabs over the root: the composer's i-VI-iv-v of C minor.
        { "auto", 0, true, 2, { "Cm", "Ab", "Fm7", "Gm7" } },
        { "ii7-V7-Imaj7-vi7", 0, false, 1, { "Dm7", "G7", "Cmaj7", "Am7" } },
        // Stabs of chosen sevenths keep them, and the bass gives the root.
        { "ii7-V7-Imaj7-vi7", 0, false, 2, { "Dm7", "G7", "Cmaj7", "Am7" } },
        { "i-iv-V7-i", 9, true, 2, { "Am", "Dm", "E7", "Am7" } },
        { "I-bVIImaj7-IV-I", 0, false, 2, { "C", "Bbmaj7", "Fmaj7", "C" } },
        { "I-bVII-IV-I", 0, false, 4, { "Cmaj7", "Bbmaj7", "Fmaj7", "Cmaj7" } },
        { "Itriada-bVIItriada-IVtriada-Itriada", 0, false, 3, { "C", "Bb", "F", "C" } },
        { "i-VI-III-VII", 2, true, 1, { "Dm7", "Bbmaj7", "Fmaj7", "C7" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chords) + " style " + juce::String (c.style));
        tq::Settings s;
        s.style = c.style;
        s.flow = 1;
        if (juce::String (c.chords) != "auto")
            s.progression = tq::chosenProgression (*tq::parseChordsInKey (c.chords, c.root, c.minor));
        const auto idea = tq::compose (tqtest::demoRhythm(), c.root, c.minor, 204, 0, s);
        auto expected = c.names;
        expected.erase (std::unique (expected.begin(), expected.end()), expected.end());
        EXPECT_EQ (markerNames (idea), expected);
    }
}

TEST (PlayedChordNames, TheNameAgreesWithTheIdeasOwnChord)
{
    // Every named progression and a few of chosen colours, in every style,
    // both voicings and several keys: the chord read back from the notes has
    // the chosen root, quality and colour (the style's own colour reads as
    // the triad or seventh the style plays).
    std::vector<std::pair<tq::Chords, bool>> progressions;
    for (const bool minor : { true, false })
        for (const auto& chords : tq::namedProgressions (minor))
            progressions.emplace_back (chords, minor);
    for (const auto* text : { "ii7-V7-Imaj7-vi7", "Imaj7-IV6-Iadd9-V7", "i7-iv7-ii7b5-V7", "Isus4-I-IVadd9-V" })
        progressions.emplace_back (*tq::parseChords (text, text[0] == 'i'), text[0] == 'i');

    int bars = 0, agreeing = 0;
    for (const auto& [chords, minor] : progressions)
        for (const int style : { 1, 2, 3, 4 })
            for (const int voicing : { tq::rootPositionVoicing, tq::ledVoicing })
                for (const int root : { 0, 3, 6, 9 })
                {
                    tq::Settings s;
                    s.style = style;
                    s.flow = 1;
                    s.voicing = voicing;
                    s.progression = tq::chosenProgression (chords);
                    const auto idea = tq::compose (tqtest::demoRhythm(), root, minor, 77, 0, s);
                    const auto played = tq::chordsPlayed (idea, 0.0, 4);
                    const auto names = tq::chordNamesPlayed (idea, 0.0, 4);
                    for (size_t bar = 0; bar < 4; ++bar)
                    {
                        const auto chosen = tq::validChord (chords[bar], minor);
                        ASSERT_TRUE (played[bar].has_value());
                        const auto& heard = *played[bar];
                        const bool styleColour = chosen.colour == tq::ChordColour::style;
                        const bool agrees = heard.degree == chosen.degree && heard.accidental == chosen.accidental &&
                                            heard.quality == tq::soundingQuality (chosen, minor) &&
                                            (styleColour ? heard.colour != tq::ChordColour::sixth && heard.colour != tq::ChordColour::add9
                                                         : heard.colour == chosen.colour);
                        ++bars;
                        agreeing += agrees ? 1 : 0;
                        EXPECT_TRUE (agrees) << tq::progressionName (chords, minor) << " style " << style << " voicing " << voicing
                                             << " key " << root << " bar " << bar + 1 << ": " << names[bar] << " for "
                                             << tq::chordName (root, minor, chosen);
                        EXPECT_EQ (names[bar], tq::chordName (root, minor, heard));
                    }
                }
    std::cout << "bars named: " << bars << ", agreeing with the idea's chord: " << agreeing << "\n";
}

} // namespace
