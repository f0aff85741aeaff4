#include "Engine.h"
#include "internal/TempoListeners.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::Step;

// Kick on one and three, snare on two and four, eighth hats.
const std::vector<Step> rockBar { { 0.0, 0.9f, true }, { 0.5, 0.4f }, { 1.0, 0.75f }, { 1.5, 0.4f },
                                  { 2.0, 0.9f, true }, { 2.5, 0.4f }, { 3.0, 0.75f }, { 3.5, 0.4f } };

// A boom-bap bar: sixteenth hats, a kick pushed to the and of three.
std::vector<Step> boomBapBar()
{
    std::vector<Step> bar;
    for (int i = 0; i < 16; ++i)
        bar.push_back ({ i * 0.25, 0.3f });
    bar.push_back ({ 0.0, 0.9f, true });
    bar.push_back ({ 1.0, 0.8f });
    bar.push_back ({ 2.5, 0.9f, true });
    bar.push_back ({ 3.0, 0.8f });
    return bar;
}

// Four on the floor with claps on two and four and open hats between.
const std::vector<Step> houseBar { { 0.0, 0.9f, true }, { 0.5, 0.5f }, { 1.0, 0.9f, true }, { 1.0, 0.8f }, { 1.5, 0.5f },
                                   { 2.0, 0.9f, true }, { 2.5, 0.5f }, { 3.0, 0.9f, true }, { 3.0, 0.8f }, { 3.5, 0.5f } };

// A shuffle: the hats swing in triplets. Its strokes sit as well on the
// straight sixteenths of a tempo half as fast again.
const std::vector<Step> shuffleBar { { 0.0, 0.9f, true }, { 2.0 / 3.0, 0.4f }, { 1.0, 0.75f }, { 5.0 / 3.0, 0.4f },
                                     { 2.0, 0.9f, true }, { 8.0 / 3.0, 0.4f }, { 3.0, 0.75f }, { 11.0 / 3.0, 0.4f } };

// Two trap bars: kicks, a snare on three, eighth hats, and a roll of
// sixteenths closing the second bar. At half speed the snare would be a
// backbeat on two and four, and the roll thirty-seconds.
std::vector<Step> trapBars()
{
    std::vector<Step> bars;
    for (int bar = 0; bar < 2; ++bar)
    {
        const double at = 4.0 * bar;
        for (int i = 0; i < 8; ++i)
            bars.push_back ({ at + 0.5 * i, 0.3f });
        bars.push_back ({ at, 0.9f, true });
        bars.push_back ({ at + 1.5, 0.9f, true });
        bars.push_back ({ at + 2.0, 0.8f });
    }
    for (const double beat : { 7.25, 7.75 })
        bars.push_back ({ beat, 0.3f });
    return bars;
}

struct LoopCase
{
    const char* name;
    std::vector<Step> bar;
    double bpm;       // the groove's tempo
    int bars;         // bars played
    double leadIn;    // seconds of silence before the first stroke
    double seconds;   // file length; 0 for exactly the bars after the lead-in
    double acidTempo; // the tempo an ACID chunk states; 0 for none
    double expected;  // detected tempo
    tq::TempoRule rule;
    double runnerUp; // 0 when none should be reported
    double expectedBars;
    double plainReads; // what the import's own estimate makes of it; 0 when beside the point
};

juce::File writeLoop (const tqtest::ScratchFolder& folder, const LoopCase& c)
{
    const double seconds = c.seconds > 0.0 ? c.seconds : c.leadIn + c.bars * 240.0 / c.bpm;
    const auto audio = tqtest::drumAudio (seconds, 44100.0, tqtest::playBars (c.bar, c.bpm, c.bars, c.leadIn), 2);
    const auto file = folder.file (juce::String (c.name).replaceCharacters (" :", "__") + ".wav");
    if (c.acidTempo > 0.0)
        tqtest::writeBytes (file, tqtest::wavBytesWith (tqtest::acidLoop (c.acidTempo, 4 * c.bars), audio, 44100.0));
    else
        tqtest::writeWav (file, audio, 44100.0);
    return file;
}

TEST (TempoDetect, ReadsTheTempoOfCraftedLoops)
{
    using tq::TempoRule;
    const LoopCase cases[] = {
        // The file's own tempo wins even over a length that says otherwise.
        { "acid chunk", rockBar, 97.0, 1, 0.0, 3.1, 97.0, 97.0, TempoRule::metadata, 0.0, 3.1 * 97.0 / 240.0, 0.0 },
        // A tempo under the range is read an octave up.
        { "acid chunk at half speed", rockBar, 97.0, 2, 0.0, 0.0, 48.5, 97.0, TempoRule::metadata, 0.0, 2.0, 0.0 },
        { "leading silence", rockBar, 123.0, 2, 0.37, 0.0, 0.0, 123.0, TempoRule::loopLength, 61.5, 2.0, 0.0 },
        // Two bars at 110, or three at 165: only 110 gives whole bars.
        { "3:2 shuffle", shuffleBar, 110.0, 2, 0.0, 0.0, 0.0, 110.0, TempoRule::loopLength, 0.0, 2.0, 165.0 },
        // One bar at 120 trimmed 50 ms short.
        { "just short of a bar", rockBar, 120.0, 1, 0.0, 1.95, 0.0, 120.0, TempoRule::loopLength, 0.0, 1.0, 0.0 },
        // One bar at 85 or two at 170: the backbeat of 85 falls on its beats.
        { "2:1 boom-bap", boomBapBar(), 85.0, 1, 0.0, 0.0, 0.0, 85.0, TempoRule::loopLength, 170.0, 1.0, 170.0 },
        // Two bars at 124 or one at 62: at 62 the claps fall on the off-beats.
        { "2:1 house", houseBar, 124.0, 2, 0.0, 0.0, 0.0, 124.0, TempoRule::loopLength, 62.0, 2.0, 0.0 },
        // A bar whose first stroke is the and of one counts from the file's start.
        { "starts on a rest", std::vector<Step> (rockBar.begin() + 1, rockBar.end()), 120.0, 1, 0.0, 0.0, 0.0, 120.0, TempoRule::loopLength,
          0.0, 1.0, 0.0 },
        // Two bars at 150 or one at 75: the roll holds only at 150.
        { "trap roll", trapBars(), 150.0, 1, 0.0, 3.2, 0.0, 150.0, TempoRule::loopLength, 75.0, 2.0, 0.0 },
        // Two and a half bars: no tempo its strokes fit makes whole bars of it.
        { "no whole bars", rockBar, 100.0, 3, 0.0, 6.0, 0.0, 100.0, TempoRule::estimate, 0.0, 2.5, 100.0 },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeLoop (folder, c);
        const auto tempo = tq::detectTempo (file);
        EXPECT_NEAR (tempo.bpm, c.expected, 0.002 * c.expected);
        EXPECT_EQ (tempo.rule, c.rule);
        EXPECT_NEAR (tempo.runnerUp, c.runnerUp, 0.02 * c.runnerUp);
        EXPECT_NEAR (tempo.bars, c.expectedBars, 0.01);
        EXPECT_NEAR (tempo.leadIn, c.leadIn, 0.001);
        if (c.plainReads > 0.0)
        {
            EXPECT_EQ (tq::importRhythm (file, 0.0).sourceBpm, c.plainReads);
        }
    }
}

TEST (TempoDetect, AMidiLoopKeepsItsOwnTempo)
{
    tqtest::ScratchFolder folder;
    const auto notes = tqtest::noteTrack ({ { 0.0, 36 }, { 1.0, 38 }, { 2.0, 36 }, { 3.0, 38 } });

    tqtest::writeMidi (folder.file ("tempo.mid"), { tqtest::tempoTrack ({ { 0.0, 93.0 } }), notes });
    const auto stated = tq::detectTempo (folder.file ("tempo.mid"));
    EXPECT_NEAR (stated.bpm, 93.0, 0.01);
    EXPECT_EQ (stated.rule, tq::TempoRule::metadata);

    tqtest::writeMidi (folder.file ("plain.mid"), { notes });
    const auto plain = tq::detectTempo (folder.file ("plain.mid"));
    EXPECT_EQ (plain.bpm, 140.0);
    EXPECT_EQ (plain.rule, tq::TempoRule::defaultTempo);
}

std::string refusalOfDetection (const juce::File& file)
{
    try
    {
        tq::detectTempo (file);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "detected";
}

TEST (TempoDetect, RefusesWhatTheImportRefusesWithItsMessage)
{
    tqtest::ScratchFolder folder;
    const auto wav = [&] (const char* name, const juce::AudioBuffer<float>& audio)
    {
        tqtest::writeWav (folder.file (name), audio, 44100.0);
        return folder.file (name);
    };
    const auto bytes = [&] (const char* name, const char* text)
    {
        folder.file (name).replaceWithText (text);
        return folder.file (name);
    };
    folder.file ("carpeta.wav").createDirectory();

    const struct
    {
        juce::File file;
        const char* message;
    } cases[] = {
        { folder.file ("missing.wav"), "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { folder.file ("carpeta.wav"), "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { bytes ("text.wav", "RIFF, but not really"), "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { bytes ("text.mid", "MThd, but not really"), "Usa un MIDI musical PPQ valido" },
        { wav ("short.wav", tqtest::drumAudio (0.01, 44100.0, { { 0.0 } })), "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { wav ("silent.wav", tqtest::drumAudio (2.0, 44100.0, {})), "WAV silencioso" },
        { wav ("one.wav", tqtest::drumAudio (2.0, 44100.0, { { 0.5 } })), "No hay ataques claros suficientes" },
        // A bar at 120 after ten seconds of silence: past the four bars the import keeps.
        { wav ("late.wav", tqtest::drumAudio (12.0, 44100.0, tqtest::strokeGrid (12.0, 0.5, 4, 10.0))), "Sin golpes detectados" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        EXPECT_EQ (refusalOfDetection (c.file), c.message);
        EXPECT_EQ (tqtest::refusalOf (c.file, 0.0), c.message);
    }
}

} // namespace

namespace
{

// The tempo detector hearing a file as another reader passes its pieces
// along, whatever their length, finds what it finds reading the file itself.
TEST (TempoDetect, HeardPieceByPieceAsItReadsTheFileItself)
{
    const tqtest::ScratchFolder scratch;
    const struct
    {
        const char* name;
        double seconds, step, start;
        int channels;
    } cases[] = {
        { "eighths at 120, stereo", 8.0, 0.25, 0.0, 2 },
        { "quarters at 96 after a rest, mono", 10.0, 0.625, 0.3, 1 },
        { "sixteenths at 140, stereo", 6.9, 60.0 / 140.0 / 4.0, 0.05, 2 },
    };
    for (const auto& c : cases)
        for (const int pieceFrames : { 997, 4096, 65536 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", pieces of " + juce::String (pieceFrames));
            const auto file = scratch.file ("loop.wav");
            tqtest::writeWav (file, tqtest::drumAudio (c.seconds, 44100.0, tqtest::strokeGrid (c.seconds, c.step, 4, c.start), c.channels),
                              44100.0);
            const auto expected = tq::detectTempo (file);

            auto audio = tq::detail::openDrumAudio (file);
            ASSERT_NE (audio.reader, nullptr);
            const int channels = (int) std::min (audio.reader->numChannels, 2u);
            tq::detail::TempoListener listener (audio.reader->sampleRate, channels, audio.frames);
            juce::AudioBuffer<float> piece (channels, pieceFrames);
            for (juce::int64 start = 0; start < audio.frames; start += pieceFrames)
            {
                const int count = (int) std::min<juce::int64> (pieceFrames, audio.frames - start);
                ASSERT_TRUE (tq::detail::readDrumAudio (audio, piece.getArrayOfWritePointers(), channels, start, count));
                listener.listen (piece, count);
            }
            const auto heard = listener.tempo (audio);
            EXPECT_EQ (heard.bpm, expected.bpm);
            EXPECT_EQ (heard.rule, expected.rule);
            EXPECT_EQ (heard.leadIn, expected.leadIn);
            EXPECT_EQ (heard.bars, expected.bars);
            EXPECT_EQ (heard.runnerUp, expected.runnerUp);
        }
}

} // namespace
