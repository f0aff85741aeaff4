// The harmony analysis on small samples whose key and chords are known by
// construction: MIDI riffs, audio chord loops with and without drums, detuned
// audio, and files it must refuse.

#include "Engine.h"
#include "internal/HarmonyFinder.h"
#include "support/DrumFiles.h"
#include "support/HarmonyText.h"
#include "support/RiffFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using tqtest::ScratchFolder;
using namespace tqtest;

std::vector<int> degreesOf (const tq::Harmony& found)
{
    std::vector<int> degrees;
    for (const auto& c : found.chords)
        degrees.push_back (c.degree);
    return degrees;
}

TEST (Harmony, MidiRiffsOfKnownKeyAndChords)
{
    const struct
    {
        const char* name;
        const std::vector<Chord>& chords;
        int root;
        bool minor;
        std::vector<int> degrees;
        std::vector<bool> minorChords;
    } cases[] = {
        { "C major cadence", cMajorCadence, 0, false, { 0, 3, 4, 0 }, { false, false, false, false } },
        { "A minor with its leading tone", aMinorLoop, 9, true, { 0, 3, 4, 0 }, { true, true, false, true } },
        { "C major pop four", cMajorPop, 0, false, { 0, 5, 3, 4 }, { false, true, false, false } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder scratch;
        const auto found = tq::analyseHarmony (writeRiff (scratch.file ("riff.mid"), c.chords, 96.0), 0.0);
        EXPECT_EQ (found.key.root, c.root) << describe (found);
        EXPECT_EQ (found.key.minor, c.minor) << describe (found);
        EXPECT_GT (found.key.confidence, 0.5);
        ASSERT_EQ (found.alternatives.size(), 3u);
        EXPECT_LE (found.alternatives[0].confidence, found.key.confidence);
        EXPECT_DOUBLE_EQ (found.bpm, 96.0);
        EXPECT_EQ (degreesOf (found), c.degrees);
        ASSERT_EQ (found.chords.size(), 4u);
        for (size_t bar = 0; bar < 4; ++bar)
        {
            EXPECT_EQ (found.chords[bar].bar, (int) bar + 1);
            EXPECT_NEAR (found.chords[bar].start, 2.5 * (double) bar, 1.0e-9);
            EXPECT_EQ (found.chords[bar].minor, c.minorChords[bar]) << "bar " << bar + 1;
        }
    }
}

TEST (Harmony, TheDrumChannelIsNotHeard)
{
    // A drum part whose notes, were they pitched, would spell F# major.
    constexpr int kitNotes[] { 42, 46, 49, 54 };
    std::vector<tqtest::Hit> kit;
    for (int i = 0; i < 64; ++i)
        kit.push_back ({ i * 0.25, kitNotes[i % 4], 120, 0.2, 10 });
    const ScratchFolder scratch;
    const auto found = tq::analyseHarmony (writeRiff (scratch.file ("riff.mid"), aMinorLoop, 96.0, { tqtest::noteTrack (kit) }), 0.0);
    EXPECT_EQ (found.key.root, 9);
    EXPECT_TRUE (found.key.minor);

    const auto drumsOnly = scratch.file ("drums.mid");
    tqtest::writeMidi (drumsOnly, { tqtest::noteTrack (kit) });
    EXPECT_THROW (tq::analyseHarmony (drumsOnly, 0.0), std::runtime_error);
}

TEST (Harmony, AudioChordLoopsWithDrumsAndOffConcertPitch)
{
    const struct
    {
        const char* name;
        const std::vector<Chord>& chords;
        double cents;
        bool drums;
        int root;
        bool minor;
        std::vector<int> degrees;
    } cases[] = {
        { "C major pop four", cMajorPop, 0.0, false, 0, false, { 0, 5, 3, 4 } },
        { "with drums", cMajorPop, 0.0, true, 0, false, { 0, 5, 3, 4 } },
        { "A minor, 40 cents sharp", aMinorLoop, 40.0, false, 9, true, { 0, 3, 4, 0 } },
        { "A minor, 45 cents flat, with drums", aMinorLoop, -45.0, true, 9, true, { 0, 3, 4, 0 } },
        { "C major cadence, a quarter tone sharp less a hair", cMajorCadence, 48.0, false, 0, false, { 0, 3, 4, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder scratch;
        auto audio = riffAudio (c.chords, 100.0, 44100.0, c.cents);
        if (c.drums)
            addDrums (audio, 100.0, 44100.0);
        const auto file = scratch.file ("muestra.wav");
        tqtest::writeWav (file, audio, 44100.0, 24);
        const auto found = tq::analyseHarmony (file, 100.0);
        EXPECT_EQ (found.key.root, c.root) << describe (found);
        EXPECT_EQ (found.key.minor, c.minor) << describe (found);
        EXPECT_EQ (degreesOf (found), c.degrees);
    }
}

TEST (Harmony, FilesItCannotUseAreRefusedWithAMessage)
{
    const ScratchFolder scratch;
    const auto text = scratch.file ("notas.mid");
    text.replaceWithText ("not a midi file");
    EXPECT_THROW (tq::analyseHarmony (text, 0.0), std::runtime_error);
    EXPECT_THROW (tq::analyseHarmony (scratch.file ("missing.wav"), 0.0), std::runtime_error);
    const auto silence = scratch.file ("silencio.wav");
    juce::AudioBuffer<float> quiet (1, 44100);
    quiet.clear();
    tqtest::writeWav (silence, quiet, 44100.0);
    const auto heard = tq::analyseHarmony (silence, 120.0);
    EXPECT_EQ (heard.key.confidence, 0.0);
}

// The message the analysis refuses a sample with, or "analysed".
std::string sampleRefusalOf (const juce::File& file)
{
    try
    {
        tq::analyseHarmony (file, 0.0);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "analysed";
}

// `seconds` of the C major pop four (2.4 s a bar) as a mono 8 kHz WAV,
// written a loop at a time: a whole song without holding it.
juce::File writeLongSample (const juce::File& file, double seconds)
{
    constexpr double rate = 8000.0;
    const auto loop = riffAudio (cMajorPop, 100.0, rate, 0.0);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    stream.release();
    for (auto left = (juce::int64) (seconds * rate); left > 0; left -= loop.getNumSamples())
        writer->writeFromAudioSampleBuffer (loop, 0, (int) std::min<juce::int64> (left, loop.getNumSamples()));
    return file;
}

TEST (Harmony, ASampleUpToTenMinutesIsHeardAndAnythingElseIsRefusedAsASample)
{
    const ScratchFolder scratch;
    const auto song = tq::analyseHarmony (writeLongSample (scratch.file ("cancion.wav"), 600.0), 100.0);
    EXPECT_EQ (song.key.root, 0) << describe (song);
    EXPECT_FALSE (song.key.minor);
    ASSERT_EQ (song.chords.size(), 250u);
    const auto degrees = degreesOf (song);
    EXPECT_EQ (std::vector<int> (degrees.end() - 4, degrees.end()), (std::vector<int> { 3, 4, 0, 5 }));

    const std::string sample = "Usa una muestra WAV, AIFF, FLAC, Ogg o MIDI de hasta 10 minutos";
    const auto text = [&] (const char* name)
    {
        const auto file = scratch.file (name);
        file.replaceWithText ("no es una muestra");
        return file;
    };
    const auto folder = scratch.file ("carpeta.wav");
    folder.createDirectory();
    const auto drumsOnly = scratch.file ("bateria.mid");
    tqtest::writeMidi (drumsOnly, { tqtest::noteTrack ({ { 0.0, 36, 120, 0.2, 10 }, { 1.0, 38, 120, 0.2, 10 } }) });
    const struct
    {
        juce::File file;
        std::string message;
    } cases[] = {
        { writeLongSample (scratch.file ("demasiado.wav"), 601.0), sample },
        { text ("texto.wav"), sample },
        { text ("texto.mid"), sample },
        { scratch.file ("falta.wav"), sample },
        { folder, sample },
        { juce::File ("/dev/zero"), sample },
        { drumsOnly, "El MIDI no tiene notas con altura: solo bateria (canal 10) o nada" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sampleRefusalOf (c.file), c.message) << c.file.getFileName();

    // The drum import keeps its own word for drums.
    EXPECT_EQ (tqtest::refusalOf (scratch.file ("falta.wav")), "Usa WAV de bateria entre 0.02 y 120 segundos");
}

TEST (Harmony, PlayedNotesAndNoNotes)
{
    std::vector<tq::TimedNote> played;
    for (size_t bar = 0; bar < aMinorLoop.size(); ++bar)
    {
        played.push_back ({ 2.0 * (double) bar, 1.9, aMinorLoop[bar].bass, 100 });
        for (int tone : aMinorLoop[bar].tones)
            played.push_back ({ 2.0 * (double) bar, 1.9, tone, 90 });
    }
    const auto found = tq::analyseNotes (played, 120.0);
    EXPECT_EQ (found.key.root, 9);
    EXPECT_TRUE (found.key.minor);
    EXPECT_EQ (degreesOf (found), (std::vector<int> { 0, 3, 4, 0 }));

    const auto nothing = tq::analyseNotes ({}, 120.0);
    EXPECT_EQ (nothing.key.confidence, 0.0);
    EXPECT_TRUE (nothing.chords.empty());
}

TEST (Harmony, KeyNames)
{
    EXPECT_EQ (tq::keyName (9, true), "La menor");
    EXPECT_EQ (tq::keyName (0, false), "Do mayor");
    EXPECT_EQ (tq::keyName (6, true), "Fa# menor");
}

} // namespace

namespace
{

struct HeardBar
{
    int bar;
    int root;
    bool minor = false;
};

tq::Harmony withChords (int root, bool minor, std::vector<HeardBar> bars)
{
    tq::Harmony found;
    found.key = { root, minor, 0.7 };
    for (const auto& b : bars)
        found.chords.push_back ({ b.bar, 0.0, b.root, b.minor, -1 });
    return found;
}

TEST (Harmony, ASamplesFirstFourBarsAsDegreesOfAKey)
{
    // A minor's i-VI-III-VII (Am F C G), read in A minor and in its relative C major.
    const auto pop = withChords (9, true, { { 1, 9, true }, { 2, 5 }, { 3, 0 }, { 4, 7 }, { 5, 9, true } });
    EXPECT_EQ (tq::chordsInKey (pop, 9, true), (tq::Chords { 0, 5, 2, 6 }));
    EXPECT_EQ (tq::chordsInKey (pop, 0, false), (tq::Chords { 5, 3, 0, 4 }));
    // A root outside the key, a bar without a chord, fewer than four bars: none.
    EXPECT_FALSE (tq::chordsInKey (pop, 2, false).has_value()); // F is not in D major
    EXPECT_FALSE (tq::chordsInKey (withChords (9, true, { { 1, 9 }, { 2, 5 }, { 4, 0 }, { 5, 7 } }), 9, true).has_value());
    EXPECT_FALSE (tq::chordsInKey (withChords (9, true, { { 1, 9 }, { 2, 5 }, { 3, 0 } }), 9, true).has_value());

    // In the sample's own key its chords come as they sound: the major V of
    // A minor, the borrowed bVII and iv of C major.
    using Q = tq::ChordQuality;
    const auto cadence = withChords (9, true, { { 0, 9, true }, { 1, 2, true }, { 2, 4 }, { 3, 9, true } });
    EXPECT_EQ (tq::chordsInKey (cadence, 9, true), (tq::Chords { 0, 3, tq::Chord { 4, 0, Q::major }, 0 }));
    const auto mixolydian = withChords (0, false, { { 0, 0 }, { 1, 10 }, { 2, 5 }, { 3, 0 } });
    EXPECT_EQ (tq::chordsInKey (mixolydian, 0, false), (tq::Chords { 0, tq::Chord { 6, -1, Q::major }, 3, 0 }));
    const auto borrowed = withChords (0, false, { { 0, 0 }, { 1, 5 }, { 2, 5, true }, { 3, 0 } });
    EXPECT_EQ (tq::chordsInKey (borrowed, 0, false), (tq::Chords { 0, 3, tq::Chord { 3, 0, Q::minor }, 0 }));
    // Read in another key, a root off that key is no chord of it.
    EXPECT_FALSE (tq::chordsInKey (mixolydian, 7, false).has_value());
    EXPECT_EQ (tq::progressionName (*tq::chordsInKey (cadence, 9, true), true), "i-iv-V-i");
}

TEST (Harmony, HeardChordsAreNamedAsTheirKeySpellsThem)
{
    const struct
    {
        int keyRoot;
        bool keyMinor;
        tq::BarChord chord;
        const char* name;
    } cases[] = {
        { 9, true, { 1, 0.0, 9, true, 0 }, "Am" },     { 0, true, { 1, 0.0, 8, false, 5 }, "Ab" }, // C minor spells its sixth with a flat
        { 0, false, { 1, 0.0, 11, true, 6 }, "Bdim" },                                             // minor heard on the diminished degree
        { 0, false, { 1, 0.0, 2, false, 1 }, "D" },                                                // the other quality on a degree
        { 0, false, { 1, 0.0, 1, false, -1 }, "Db" },  // off the key: spelled by its numeral, bII
        { 0, false, { 1, 0.0, 10, false, -1 }, "Bb" }, // bVII of C major
        { 2, false, { 1, 0.0, 8, false, -1 }, "G#" },  // #iv of D major
        { 0, true, { 1, 0.0, 11, false, -1 }, "B" },   // the raised vii of C minor
        { 5, false, { 1, 0.0, 1, false, -1 }, "Db" },  // and of flats
    };
    for (const auto& c : cases)
        EXPECT_EQ (tq::heardChordName ({ c.keyRoot, c.keyMinor, 0.5 }, c.chord), c.name);
}

TEST (Harmony, AMelodicMidiPartIsToldFromADrumPart)
{
    const ScratchFolder scratch;
    const auto riff = writeRiff (scratch.file ("riff.mid"), aMinorLoop, 96.0);
    EXPECT_TRUE (tq::isMelodicMidi (riff));

    const std::vector<Hit> kit { { 0.0, 36, 120, 0.2, 10 }, { 1.0, 38, 120, 0.2, 10 } };
    EXPECT_FALSE (tq::isMelodicMidi (writeRiff (scratch.file ("with-drums.mid"), aMinorLoop, 96.0, { noteTrack (kit) })));
    const auto drumsOnly = scratch.file ("drums.mid");
    writeMidi (drumsOnly, { noteTrack (kit) });
    EXPECT_FALSE (tq::isMelodicMidi (drumsOnly));
    const auto text = scratch.file ("notes.mid");
    text.replaceWithText ("not a midi file");
    EXPECT_FALSE (tq::isMelodicMidi (text));
    EXPECT_FALSE (tq::isMelodicMidi (scratch.file ("missing.mid")));
}

} // namespace

namespace
{

using tqtest::ScratchFolder;

// A lone note with eight harmonics falling as 1/n, as a string sounds it:
// its chroma still names the note, and its 3rd and 6th harmonics (the fifth
// above) and its 5th (the major third) count far less than before they are
// taken for its overtones.
TEST (Harmony, AudioHearsTheNoteNotItsOvertones)
{
    constexpr double rate = 44100.0;
    const struct
    {
        const char* name;
        int pitch;
    } cases[] = { { "C3", 48 }, { "A2", 45 }, { "F#3", 54 }, { "D4", 62 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScratchFolder scratch;
        juce::AudioBuffer<float> audio (1, (int) (4.0 * rate));
        const double frequency = 440.0 * std::pow (2.0, (c.pitch - 69) / 12.0);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            double x = 0.0;
            for (int n = 1; n <= 8; ++n)
                x += std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n * i / rate) / n;
            audio.setSample (0, i, (float) (0.2 * x));
        }
        const auto file = scratch.file ("nota.wav");
        tqtest::writeWav (file, audio, rate);

        tq::detail::HearingSettings plain;
        plain.overtoneLevel = 0.0;
        const auto before = tq::detail::hearAudio (file, 120.0, plain).whole;
        const auto heard = tq::detail::hearAudio (file, 120.0).whole;
        const auto share = [&] (const tq::detail::Chroma& chroma, int step)
        { return chroma[(size_t) ((c.pitch + step) % 12)] / chroma[(size_t) (c.pitch % 12)]; };
        EXPECT_EQ (std::max_element (heard.begin(), heard.end()) - heard.begin(), c.pitch % 12);
        EXPECT_GT (share (before, 7), 0.3);
        EXPECT_LT (share (heard, 7), 0.5 * share (before, 7));
        EXPECT_LT (share (heard, 4), 0.5 * share (before, 4) + 1.0e-9);
    }
}

// A whole song analysed without a stated tempo gets its bars and chords:
// the tempo is found from its first two minutes.
TEST (Harmony, AWholeSongWithoutAStatedTempoGetsChords)
{
    const ScratchFolder scratch;
    for (const double minutes : { 1.5, 4.0 })
    {
        SCOPED_TRACE (minutes);
        const auto file = writeLongSample (scratch.file ("cancion.wav"), minutes * 60.0);
        const auto song = tq::analyseHarmony (file, 0.0);
        EXPECT_EQ (song.key.root, 0) << describe (song);
        EXPECT_FALSE (song.key.minor);
        // The pop four at 100 BPM (2.4 s a bar), or its double time.
        ASSERT_TRUE (std::abs (song.bpm - 100.0) < 0.5 || std::abs (song.bpm - 200.0) < 1.0) << song.bpm;
        const double bars = minutes * 60.0 * song.bpm / 240.0;
        EXPECT_GE ((double) song.chords.size(), bars - 2.0);
        if (std::abs (song.bpm - 100.0) < 0.5)
        {
            // I vi IV V from the first bar to the last whole one.
            const std::vector<int> loop { 0, 5, 3, 4 };
            int wrong = 0;
            for (size_t b = 0; b + 1 < song.chords.size(); ++b)
                wrong += song.chords[b].bar == (int) b + 1 && song.chords[b].degree == loop[b % 4] ? 0 : 1;
            EXPECT_EQ (wrong, 0);
        }
    }
    // The drum import keeps its own limit and message.
    EXPECT_EQ (tqtest::refusalOf (writeLongSample (scratch.file ("larga.wav"), 121.0)), "Usa WAV de bateria entre 0.02 y 120 segundos");
}

} // namespace
