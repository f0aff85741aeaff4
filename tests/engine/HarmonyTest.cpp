// The harmony analysis on small samples whose key and chords are known by
// construction: MIDI riffs, audio chord loops with and without drums, detuned
// audio, and files it must refuse.

#include "Engine.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tqtest::ScratchFolder;

// A chord as MIDI notes: the bass an octave or two below, the rest voiced in
// the middle register.
struct Chord
{
    int bass;
    std::vector<int> tones;
};

const std::vector<Chord> cMajorCadence { { 36, { 60, 64, 67 } }, { 41, { 60, 65, 69 } }, { 43, { 59, 62, 67 } }, { 36, { 60, 64, 67 } } };
// A minor with its leading tone: i - iv - V (E major, G#) - i.
const std::vector<Chord> aMinorLoop { { 45, { 57, 60, 64 } }, { 50, { 57, 62, 65 } }, { 40, { 56, 59, 64 } }, { 45, { 57, 60, 64 } } };
// C major, I - vi - IV - V, the pop four.
const std::vector<Chord> cMajorPop { { 36, { 60, 64, 67 } }, { 45, { 60, 64, 69 } }, { 41, { 60, 65, 69 } }, { 43, { 59, 62, 67 } } };

// One chord a bar: the bass on every beat, the chord struck on beats 1 and 3.
juce::MidiMessageSequence riffTrack (const std::vector<Chord>& chords, int channel)
{
    std::vector<tqtest::Hit> notes;
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const double start = 4.0 * (double) bar;
        for (int beat = 0; beat < 4; ++beat)
            notes.push_back ({ start + beat, chords[bar].bass, 90, 0.9, channel });
        for (double beat : { 0.0, 2.0 })
            for (int tone : chords[bar].tones)
                notes.push_back ({ start + beat, tone, 80, 1.9, channel });
    }
    return tqtest::noteTrack (notes);
}

juce::File writeRiff (const ScratchFolder& scratch, const std::vector<Chord>& chords, double bpm,
                      std::vector<juce::MidiMessageSequence> extra = {})
{
    const auto file = scratch.file ("riff.mid");
    std::vector<juce::MidiMessageSequence> tracks { tqtest::tempoTrack ({ { 0.0, bpm } }), riffTrack (chords, 1) };
    for (auto& t : extra)
        tracks.push_back (t);
    tqtest::writeMidi (file, tracks);
    return file;
}

// The chords played as audio: each note a few harmonics that die away like
// a plucked or struck string, `cents` off concert pitch.
juce::AudioBuffer<float> riffAudio (const std::vector<Chord>& chords, double bpm, double sampleRate, double cents)
{
    const double barSeconds = 240.0 / bpm;
    const auto frames = (int) (barSeconds * (double) chords.size() * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();
    const auto play = [&] (int pitch, double start, double length, float gain)
    {
        const double frequency = 440.0 * std::pow (2.0, (pitch - 69 + cents / 100.0) / 12.0);
        const int first = (int) (start * sampleRate), count = std::min (frames - first, (int) (length * sampleRate));
        for (int i = 0; i < count; ++i)
        {
            const double t = i / sampleRate;
            double x = 0.0;
            for (int h = 1; h <= 5; ++h)
                x += std::sin (2.0 * juce::MathConstants<double>::pi * frequency * h * t) / h;
            const auto sample = (float) (gain * x * std::exp (-t * 1.5) * std::min (1.0, t * 200.0));
            audio.addSample (0, first + i, sample);
            audio.addSample (1, first + i, sample * 0.9f);
        }
    };
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const double start = barSeconds * (double) bar;
        for (int beat = 0; beat < 4; ++beat)
            play (chords[bar].bass, start + beat * barSeconds / 4.0, barSeconds / 4.0, 0.12f);
        for (double half : { 0.0, 0.5 })
            for (int tone : chords[bar].tones)
                play (tone, start + half * barSeconds, barSeconds / 2.0, 0.08f);
    }
    return audio;
}

// A drum kit over the same bars: a kick that sweeps down, a noisy snare and
// hats on every eighth, all louder than the chords.
void addDrums (juce::AudioBuffer<float>& audio, double bpm, double sampleRate)
{
    juce::Random noise (7);
    const double eighth = 30.0 / bpm;
    for (int step = 0; step * eighth < audio.getNumSamples() / sampleRate; ++step)
    {
        const int first = (int) (step * eighth * sampleRate);
        const bool kick = step % 4 == 0, snare = step % 4 == 2;
        const int length = std::min (audio.getNumSamples() - first, (int) (0.25 * sampleRate));
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            double x = 0.3 * (noise.nextFloat() * 2.0 - 1.0) * std::exp (-t * 60.0); // hat
            if (kick)
            {
                phase += 2.0 * juce::MathConstants<double>::pi * (50.0 + 90.0 * std::exp (-t * 30.0)) / sampleRate;
                x += 0.9 * std::sin (phase) * std::exp (-t * 12.0);
            }
            if (snare)
                x += 0.6 * (noise.nextFloat() * 2.0 - 1.0) * std::exp (-t * 20.0);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.addSample (c, first + i, (float) x);
        }
    }
}

// What was found, for a failure's message.
std::string describe (const tq::Harmony& found)
{
    juce::String text = tq::keyName (found.key.root, found.key.minor) + " " + juce::String (found.key.confidence, 2) + " |";
    for (const auto& k : found.alternatives)
        text << " " << tq::keyName (k.root, k.minor) << " " << juce::String (k.confidence, 2);
    text << " | chords";
    for (const auto& c : found.chords)
        text << " " << tq::noteName (c.root) << (c.minor ? "m" : "");
    return text.toStdString();
}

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
        const auto found = tq::analyseHarmony (writeRiff (scratch, c.chords, 96.0), 0.0);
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
    const auto found = tq::analyseHarmony (writeRiff (scratch, aMinorLoop, 96.0, { tqtest::noteTrack (kit) }), 0.0);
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
