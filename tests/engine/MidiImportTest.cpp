/*
 * Checks how a drum pattern in a MIDI file becomes a tq::Rhythm: which notes count as hits, how
 * they are repeated over sixteen beats, which tempo is taken and which files are refused. The
 * tests write a file into a scratch folder, from note lists or, for malformed input, from raw
 * bytes, and pass it to tq::importRhythm. They then compare the hits and other fields, or the
 * message that refusalOf returns. Loops reuse one file name, so each case must write its file
 * before importing it.
 */
#include "Engine.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::Hit;

// Reduces the hits to their positions, in the order the import stored them, so that a wrong order
// fails as well as a wrong beat.
std::vector<double> hitBeats (const tq::Rhythm& rhythm)
{
    std::vector<double> beats;
    for (const auto& hit : rhythm.hits)
        beats.push_back (hit.beat);
    return beats;
}

// The pattern's length is the end of its last event rounded up to whole bars of four beats, and it
// is repeated until beat 16. In the second case the end at 9.5 gives 12 beats, so the copy starts
// at 12: the hits at 0 and 2.5 return at 12 and 14.5, while the one at 5 would fall on 17 and is
// dropped.
TEST (MidiImport, RepeatsThePatternInWholeBarsOverFourBars)
{
    struct Case
    {
        const char* name;
        std::vector<Hit> hits;
        std::vector<double> expected;
    };
    const Case cases[] = {
        { "last event at 3.5: one bar, four times",
          { { 0.0 }, { 1.5 }, { 3.0, 38, 100, 0.5 } },
          { 0.0, 1.5, 3.0, 4.0, 5.5, 7.0, 8.0, 9.5, 11.0, 12.0, 13.5, 15.0 } },
        { "last event at 9.5: three bars, then the first bar again",
          { { 0.0 }, { 2.5 }, { 5.0 }, { 9.0, 38, 100, 0.5 } },
          { 0.0, 2.5, 5.0, 9.0, 12.0, 14.5 } },
        { "a note held to the bar line ends the bar", { { 0.0, 36, 100, 4.0 } }, { 0.0, 4.0, 8.0, 12.0 } },
        { "a note held past it takes the next bar", { { 0.0, 36, 100, 4.25 } }, { 0.0, 8.0 } },
        { "a file longer than four bars plays once", { { 1.0 }, { 15.75 }, { 19.0 } }, { 1.0, 15.75 } },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("loop.mid");
        tqtest::writeMidi (file, { tqtest::noteTrack (c.hits) });
        const auto rhythm = tq::importRhythm (file, 120.0);
        EXPECT_EQ (hitBeats (rhythm), c.expected);
        // The onsets have to list the same beats as the hits, repeats included.
        EXPECT_EQ (rhythm.onsets, c.expected);
    }
}

TEST (MidiImport, VelocityIsStrengthAndKickNotesAreLowOnEveryChannel)
{
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("kit.mid");
    // Each hit is beat, note, velocity, length and channel. Notes 35 and 36 count as low whatever
    // their channel; 37, 38 and 42 do not.
    tqtest::writeMidi (file, { tqtest::noteTrack ({ { 0.0, 36, 127, 0.25, 10 },
                                                    { 1.0, 35, 64, 0.25, 1 },
                                                    { 2.0, 38, 1, 0.25, 16 },
                                                    { 2.5, 37, 90, 0.25, 10 },
                                                    { 3.0, 42, 100, 0.25, 3 } }) });
    const auto rhythm = tq::importRhythm (file, 120.0);

    // The last note ends at 3.25, so the pattern is one bar long and its five hits appear four
    // times. That is why the loop looks up its values with i % 5.
    ASSERT_EQ (rhythm.hits.size(), 20u);
    // Strength is velocity / 127, so 64 gives about 0.504. Velocity 1 is very weak but still a
    // hit.
    const float strength[] = { 1.0f, 64.0f / 127.0f, 1.0f / 127.0f, 90.0f / 127.0f, 100.0f / 127.0f };
    const float low[] = { 1.0f, 1.0f, 0.0f, 0.0f, 0.0f };
    for (size_t i = 0; i < rhythm.hits.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_FLOAT_EQ (rhythm.hits[i].strength, strength[i % 5]);
        EXPECT_EQ (rhythm.hits[i].low, low[i % 5]);
    }
}

TEST (MidiImport, SilentNotesAndNotesFromBeatSixteenMakeNoHits)
{
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("late.mid");
    // A note-on with velocity 0 is a note-off in MIDI, so the first entry makes no hit. Beat 16 is
    // already outside the rhythm, which leaves the hit at 2.
    tqtest::writeMidi (file, { tqtest::noteTrack ({ { 1.0, 36, 0 }, { 2.0 }, { 16.0 }, { 17.5 } }) });
    const auto rhythm = tq::importRhythm (file, 120.0);
    // The late notes still make the pattern four bars long: no repeat.
    EXPECT_EQ (hitBeats (rhythm), std::vector<double> { 2.0 });

    // The one note that sounds lies at beat 16, so no hit remains and the file is refused instead
    // of giving an empty rhythm.
    tqtest::writeMidi (file, { tqtest::noteTrack ({ { 1.0, 36, 0 }, { 16.0 } }) });
    EXPECT_EQ (tqtest::refusalOf (file), "Sin golpes detectados");
    tqtest::writeMidi (file, { tqtest::tempoTrack ({ { 0.0, 90.0 } }) });
    EXPECT_EQ (tqtest::refusalOf (file), "Sin golpes detectados");
}

TEST (MidiImport, TempoIsTheStatedOneOrTheFilesLastTempoEvent)
{
    using tqtest::tempoTrack;
    const auto notes = tqtest::noteTrack ({ { 0.0 }, { 1.0 } });

    struct Case
    {
        const char* name;
        std::vector<juce::MidiMessageSequence> tracks;
        double bpm;
        double expected;
    };
    // Placed at beat 4 and in a later track than the 100 BPM event, so it comes last by time and
    // by track order and still must not replace it.
    juce::MidiMessageSequence zeroTempo;
    zeroTempo.addEvent (juce::MidiMessage::tempoMetaEvent (0), 4.0 * 960);

    // A stated tempo above zero is taken as it is, without the 20 to 300 limit of the MIDI export.
    // Zero or less reads the file, and 140 applies if the file has no tempo. Tracks are walked one
    // after another, so in the fourth case 96 at beat 0 of the second track wins over 100 at beat
    // 8 of the first.
    const Case cases[] = {
        { "no tempo event", { notes }, 0.0, 140.0 },
        { "the last of several", { tempoTrack ({ { 0.0, 100.0 }, { 8.0, 96.0 } }), notes }, 0.0, 96.0 },
        { "a negative argument reads the file", { tempoTrack ({ { 0.0, 100.0 } }), notes }, -5.0, 100.0 },
        { "last in walking order, not in time", { tempoTrack ({ { 8.0, 100.0 } }), tempoTrack ({ { 0.0, 96.0 } }), notes }, 0.0, 96.0 },
        { "a tempo of zero is no tempo", { tempoTrack ({ { 0.0, 100.0 } }), zeroTempo, notes }, 0.0, 100.0 },
        { "a stated tempo wins", { tempoTrack ({ { 0.0, 100.0 } }), notes }, 97.5, 97.5 },
        { "a slow stated tempo is kept", { notes }, 10.0, 10.0 },
        { "a fast stated tempo is kept", { notes }, 400.0, 400.0 },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("tempo.mid");
        tqtest::writeMidi (file, c.tracks);
        EXPECT_DOUBLE_EQ (tq::importRhythm (file, c.bpm).sourceBpm, c.expected);
    }
}

TEST (MidiImport, HitsCloserThanAFlamBecomeOne)
{
    struct Case
    {
        const char* name;
        std::vector<Hit> hits;
        std::vector<tq::Accent> expected;
    };
    // Distance is measured from the last hit kept, not from the last one merged. In the roll, 1.04
    // is merged into 1.0 and raises its strength to 90 / 127; 1.08 is 0.08 away from 1.0 and
    // stays, though it is just 0.04 after the merged stroke.
    const Case cases[] = {
        { "0.03 apart: the earlier beat, the larger strength and low",
          { { 1.0, 38, 100 }, { 1.03, 36, 50 } },
          { { 1.0, 100.0f / 127.0f, 1.0f } } },
        { "0.05 apart: two hits",
          { { 1.0, 38, 100 }, { 1.05, 36, 50 } },
          { { 1.0, 100.0f / 127.0f, 0.0f }, { 1.05, 50.0f / 127.0f, 1.0f } } },
        { "a roll keeps every stroke that clears the last kept one",
          { { 1.0, 38, 60 }, { 1.04, 38, 90 }, { 1.08, 38, 70 } },
          { { 1.0, 90.0f / 127.0f, 0.0f }, { 1.08, 70.0f / 127.0f, 0.0f } } },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("flam.mid");
        // Sixteen beats long, so that the pattern is not repeated.
        auto hits = c.hits;
        // Velocity 0 makes this note silent, so it adds length but no hit. It ends at 15.5 + 0.5 =
        // 16, the full four bars.
        hits.push_back ({ 15.5, 38, 0, 0.5 });
        // A hundred ticks per beat place every beat here exactly.
        tqtest::writeMidi (file, { tqtest::noteTrack (hits, 100) }, 100);
        // At 960 ticks a beat, 1.03 would be 988.8 ticks and could not be stored exactly; at 100
        // it is tick 103.
        const auto rhythm = tq::importRhythm (file, 120.0);
        ASSERT_EQ (rhythm.hits.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (rhythm.hits[i].beat, c.expected[i].beat);
            EXPECT_FLOAT_EQ (rhythm.hits[i].strength, c.expected[i].strength);
            EXPECT_EQ (rhythm.hits[i].low, c.expected[i].low);
        }
        // Onsets must be taken after merging, or the swallowed strokes would still be listed
        // there.
        EXPECT_EQ (rhythm.onsets, hitBeats (rhythm));
    }
}

TEST (MidiImport, DescribesTheRhythmAndKeepsNoAudio)
{
    tqtest::ScratchFolder folder;
    // Both extensions are accepted, and upper case as well.
    for (const auto* name : { "loop.mid", "loop.midi", "LOOP.MID" })
    {
        SCOPED_TRACE (name);
        const auto file = folder.file (name);
        tqtest::writeMidi (file, { tqtest::noteTrack ({ { 0.0 } }) });
        const auto rhythm = tq::importRhythm (file, 0.0);
        EXPECT_TRUE (rhythm.imported);
        EXPECT_EQ (rhythm.source, file.getFullPathName());
        EXPECT_EQ (rhythm.description, "MIDI: notas y velocidades reales; sin audio de bateria");
        // Without audio the pointer stays null and the length in seconds 0, while beats and sample
        // rate still have usable values.
        EXPECT_EQ (rhythm.audio, nullptr);
        EXPECT_EQ (rhythm.beats, 16.0);
        EXPECT_EQ (rhythm.sampleRate, 44100.0);
        EXPECT_EQ (rhythm.seconds, 0.0);
    }
}

TEST (MidiImport, AnyTicksPerQuarterNoteReadsTheSameBeats)
{
    tqtest::ScratchFolder folder;
    // 32767 is the largest resolution the format allows: the division has 16 bits and its top bit
    // marks timecode instead of ticks.
    for (int ppq : { 24, 96, 480, 960, 32767 })
    {
        SCOPED_TRACE (ppq);
        const auto file = folder.file ("ppq.mid");
        // The resolution goes to the note track and to the file header. The two must agree, or the
        // notes would land on other beats.
        tqtest::writeMidi (file, { tqtest::noteTrack ({ { 0.0 }, { 3.0, 38, 100, 0.5 } }, ppq) }, ppq);
        EXPECT_EQ (hitBeats (tq::importRhythm (file, 120.0)), (std::vector<double> { 0.0, 3.0, 4.0, 7.0, 8.0, 11.0, 12.0, 15.0 }));
    }
}

TEST (MidiImport, RefusesFilesThatAreNotTickBasedMidi)
{
    tqtest::ScratchFolder folder;
    const auto notes = tqtest::noteTrack ({ { 0.0 } });
    // The hand-written cases share these track bytes, so that they differ only in the defect each
    // one names.
    const std::vector<juce::uint8> track { 0x00, 0x99, 0x24, 0x64, 0x00, 0xff, 0x2f, 0x00 };

    // Builds a file through JUCE with a time format of the caller's choice, for a case that JUCE
    // can write itself.
    const auto midiWith = [&] (auto setTimeFormat)
    {
        juce::MidiFile midi;
        setTimeFormat (midi);
        midi.addTrack (notes);
        juce::MemoryOutputStream out;
        midi.writeTo (out, 1);
        return out.getMemoryBlock();
    };
    auto truncated = tqtest::rawMidi (1, 96, { track });
    // The track header still states the full length, so the data ends before the track does.
    truncated.setSize (truncated.getSize() - 3);
    auto badMagic = tqtest::rawMidi (1, 96, { track });
    // Byte 3 is the last letter of the MThd mark.
    badMagic[3] = 'x';
    auto badFormat = tqtest::rawMidi (1, 96, { track });
    // Bytes 8 and 9 hold the format, high byte first, so this makes it 3; the standard defines 0,
    // 1 and 2.
    badFormat[9] = 3;

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        // 25 frames a second, 40 ticks a frame: the division's top bit set.
        // (Written by hand: JUCE's own setter shifts a negative number.)
        { "timecode", tqtest::rawMidi (1, (int) (short) 0xE728, { track }) },
        { "zero ticks per quarter note", midiWith ([] (juce::MidiFile& m) { m.setTicksPerQuarterNote (0); }) },
        { "an empty file", {} },
        { "text", juce::MemoryBlock ("kick snare kick snare", 21) },
        { "a header that is not MThd", badMagic },
        { "an unknown file format", badFormat },
        { "a truncated track", truncated },
        { "format 0 with two tracks", tqtest::rawMidi (0, 96, { track, track }) },
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = folder.file ("bad.mid");
        tqtest::writeBytes (file, bytes);
        EXPECT_EQ (tqtest::refusalOf (file), "Usa un MIDI musical PPQ valido");
    }

    // A missing file and a folder with a MIDI extension are refused with the same message as
    // malformed content.
    EXPECT_EQ (tqtest::refusalOf (folder.file ("missing.mid")), "Usa un MIDI musical PPQ valido");
    const auto directory = folder.file ("folder.midi");
    directory.createDirectory();
    EXPECT_EQ (tqtest::refusalOf (directory), "Usa un MIDI musical PPQ valido");
}

TEST (MidiImport, ARunningStatusEventCutShortAddsNoHit)
{
    // Ticks of 96 per beat: a kick on 0 and a snare on 1 in running status,
    // then a third note that stops after its note number at the track's end.
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("cut.mid");
    tqtest::writeBytes (file, tqtest::rawMidi (0, 96, { { 0x00, 0x99, 0x24, 0x64, 0x60, 0x26, 0x50, 0x60, 0x2a } }));
    const auto rhythm = tq::importRhythm (file, 120.0);
    // The two complete notes are kept and their bar is repeated four times. The incomplete one
    // would have shown up at beat 2 of each bar.
    EXPECT_EQ (hitBeats (rhythm), (std::vector<double> { 0.0, 1.0, 4.0, 5.0, 8.0, 9.0, 12.0, 13.0 }));
}

TEST (MidiImport, AVelocityByteAbove127IsFullStrength)
{
    // Running status whose velocity byte has its top bit set: the reader
    // takes it as it is, 153.
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("loud.mid");
    tqtest::writeBytes (file, tqtest::rawMidi (0, 96, { { 0x00, 0x99, 0x24, 0x64, 0x60, 0x26, 0x99, 0x00, 0xff, 0x2f, 0x00 } }));
    const auto rhythm = tq::importRhythm (file, 120.0);
    // Two notes in a one-bar pattern, four times over.
    ASSERT_EQ (rhythm.hits.size(), 8u);
    EXPECT_FLOAT_EQ (rhythm.hits[0].strength, 100.0f / 127.0f);
    EXPECT_EQ (rhythm.hits[1].beat, 1.0);
    // 153 / 127 would be about 1.2, so strength is capped at 1.
    EXPECT_EQ (rhythm.hits[1].strength, 1.0f);
}

} // namespace
