// Files a user drops by mistake, or that were damaged on the way: each ends in
// a refusal with the message of its path, or in the analysis of what the file
// really holds; never in a crash, a hang or an allocation for what it only claims.

#include "Engine.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// refusalOf is compared with these exact texts, so rewording a message in the importer breaks the
// tests here. Which one applies follows the extension: in the pipe test drums.wav gives the first
// and drums.mid the second.
constexpr const char* badAudio = "Usa WAV de bateria entre 0.02 y 120 segundos";
constexpr const char* badMidi = "Usa un MIDI musical PPQ valido";

// Two seconds at 48 kHz, 16-bit stereo, a stroke every half beat at 120 BPM.
juce::MemoryBlock goodWav()
{
    // The sample data comes to 2 s x 48000 frames x 4 bytes = 384000 bytes, which the truncation
    // tests below count on. With eight strokes, 0.25 s apart, there is something to analyse, so a
    // refusal must come from the damage.
    return tqtest::wavBytes (tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25), 2), 48000.0);
}

size_t fmtData (const juce::MemoryBlock& wav)
{
    // Skips the chunk's four-byte id and four-byte size, so the tests patch fields by their offset
    // in the format data: +2 channels, +4 sample rate, +8 byte rate, +12 bytes per frame, +14 bits
    // per sample.
    return (size_t) tqtest::chunkAt (wav, "fmt ") + 8;
}
size_t dataChunk (const juce::MemoryBlock& wav)
{
    // Unlike fmtData this stays at the chunk's id: the claimed size is at +4 and the samples begin
    // at +8.
    return (size_t) tqtest::chunkAt (wav, "data");
}

TEST (DamagedImport, FilesThatAreNotAudioAreRefused)
{
    tqtest::ScratchFolder folder;
    // An array and not a string literal, so sizeof counts no terminating zero.
    const unsigned char png[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0 };
    juce::MemoryOutputStream midi;
    juce::MidiFile song;
    song.setTicksPerQuarterNote (960);
    song.addTrack (tqtest::noteTrack ({ { 0.0 }, { 1.0 } }));
    song.writeTo (midi, 1);

    // Lengths are given by hand because the RIFF literal has zeros inside it, where a C string
    // would end. All five are written under a .wav name, so the extension cannot be what refuses
    // them.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "an empty file", {} },
        { "text", juce::MemoryBlock ("kick snare kick snare kick snare", 32) },
        { "a PNG image", juce::MemoryBlock (png, sizeof (png)) },
        { "a MIDI file", midi.getMemoryBlock() },
        { "only the RIFF header", juce::MemoryBlock ("RIFF\x04\0\0\0WAVE", 12) },
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = folder.file ("drums.wav");
        tqtest::writeBytes (file, bytes);
        EXPECT_EQ (tqtest::refusalOf (file), badAudio);
    }

    // From here the path is at fault and not the bytes: nothing there, a directory with an audio
    // extension, and a good WAV whose name ends in .txt.
    EXPECT_EQ (tqtest::refusalOf (folder.file ("missing.wav")), badAudio);
    const auto directory = folder.file ("folder.wav");
    directory.createDirectory();
    EXPECT_EQ (tqtest::refusalOf (directory), badAudio);
    tqtest::writeBytes (folder.file ("drums.txt"), goodWav());
    EXPECT_EQ (tqtest::refusalOf (folder.file ("drums.txt")), badAudio);
}

TEST (DamagedImport, PipesAreRefusedWithoutOpeningThem)
{
    // A project file can name any path; opening a pipe would wait forever.
    tqtest::ScratchFolder folder;
    for (const auto& [name, message] : { std::pair { "drums.wav", badAudio }, std::pair { "drums.mid", badMidi } })
    {
        SCOPED_TRACE (name);
        const auto pipe = folder.file (name);
        // Must be an ASSERT: without the pipe the path would merely be missing, which is refused
        // too, and the test would pass for the wrong reason. A pipe with no writer blocks whoever
        // opens it for reading, so a regression shows as a hang, not as a failed expectation.
        ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        EXPECT_EQ (tqtest::refusalOf (pipe), message);
    }
    // A device that yields bytes without end, so reading it up to the end of the file would not
    // return.
    EXPECT_EQ (tqtest::refusalOf (juce::File ("/dev/zero")), badAudio);
}

TEST (DamagedImport, AFileThatCannotBeReadIsRefused)
{
    // Root reads a file of mode 0 all the same, so the import would succeed and the expectation
    // below would fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("locked.wav");
    tqtest::writeBytes (file, goodWav());
    // The permissions go after the bytes are written, since mode 0 bars writing as well. The
    // content is a good WAV, which leaves the permissions as the reason for the refusal.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    EXPECT_EQ (tqtest::refusalOf (file), badAudio);
}

TEST (DamagedImport, OnlyTheAudioTheFileHoldsIsRead)
{
    struct Case
    {
        const char* name;
        juce::uint32 claimedDataBytes; // 0: as written
        size_t keptDataBytes;          // 0: all
        double seconds;
    };
    // Seconds x frames per second x bytes per frame (two channels of two bytes).
    const size_t realDataBytes = 2 * 48000 * 4;
    // Six tenths of 384000 bytes is 230400 bytes, or 57600 frames, or 1.2 s. The last case keeps
    // three bytes more, less than a frame of four, and so must give the same length. In both cut
    // cases the header goes on claiming all 384000 bytes.
    const Case cases[] = {
        { "an honest file", 0, 0, 2.0 },
        { "a header claiming four gigabytes", 0xfffffff0, 0, 2.0 },
        { "a stream never finished: size left at its placeholder", 0xffffffff, 0, 2.0 },
        { "a recording cut off after 1.2 s", 0, realDataBytes * 6 / 10, 1.2 },
        { "cut in the middle of a frame", 0, realDataBytes * 6 / 10 + 3, 1.2 },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto wav = goodWav();
        const auto data = dataChunk (wav);
        // Proves that the data chunk is the last one, so that shortening the block below removes
        // samples and nothing else.
        ASSERT_EQ (wav.getSize(), data + 8 + realDataBytes);
        if (c.claimedDataBytes != 0)
            tqtest::putLittleEndian32 (wav, data + 4, c.claimedDataBytes);
        if (c.keptDataBytes != 0)
            wav.setSize (data + 8 + c.keptDataBytes);

        const auto file = folder.file ("partial.wav");
        tqtest::writeBytes (file, wav);
        const auto rhythm = tq::importRhythm (file, 120.0);
        EXPECT_DOUBLE_EQ (rhythm.seconds, c.seconds);
        ASSERT_NE (rhythm.audio, nullptr);
        // An upper bound: the audio kept may be shorter than the file, but it may not hold frames
        // the file lacks, at most 57600 for the cut cases.
        EXPECT_LE (rhythm.audio->getNumSamples(), (int) std::llround (c.seconds * 48000.0));
        EXPECT_EQ (rhythm.onsets.front(), 0.0);
    }
}

TEST (DamagedImport, HeadersBeyondReasonAreRefused)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock wav;
    };
    std::vector<Case> cases;
    // Each call starts from a fresh goodWav, so damage does not add up between cases. The patch
    // gets the block by reference along with the offset of its format data.
    const auto patched = [&] (const char* name, auto patch)
    {
        auto wav = goodWav();
        patch (wav, fmtData (wav));
        cases.push_back ({ name, wav });
    };
    patched ("a rate of two gigahertz", [] (auto& wav, size_t fmt) { tqtest::putLittleEndian32 (wav, fmt + 4, 2000000000u); });
    patched ("a rate of zero", [] (auto& wav, size_t fmt) { tqtest::putLittleEndian32 (wav, fmt + 4, 0); });
    patched ("a negative rate", [] (auto& wav, size_t fmt) { tqtest::putLittleEndian32 (wav, fmt + 4, 0xffffffffu); });
    // A negative rate with a sample size past 64 bits, where the byte rate is divided by it.
    patched ("a byte rate divided by minus one",
             [] (auto& wav, size_t fmt)
             {
                 // Read as signed 32-bit numbers, these are a rate of -1 and a byte rate of
                 // -2147483648. Their quotient, 2147483648, does not fit in 32 signed bits, and on
                 // x86 such a division stops the process.
                 tqtest::putLittleEndian32 (wav, fmt + 4, 0xffffffffu);
                 tqtest::putLittleEndian32 (wav, fmt + 8, 0x80000000u);
                 tqtest::putLittleEndian16 (wav, fmt + 14, 0xffff);
             });
    patched ("no channels", [] (auto& wav, size_t fmt) { tqtest::putLittleEndian16 (wav, fmt + 2, 0); });

    // A frame wider than the reader's read block, with enough frames to read:
    // a mono file of 2.4 M samples declared as 4000 channels of 600 frames.
    {
        // 2.4 M samples of two bytes are 4.8 MB, and 4000 channels make a frame of 8000 bytes,
        // hence the 600 frames. At 8000 Hz they last 0.075 s, above the 0.02 s minimum, so the
        // length is no ground for refusing the file. Byte rate and frame size are patched to agree
        // with the channel count.
        juce::AudioBuffer<float> audio (1, 2400000);
        audio.clear();
        auto wav = tqtest::wavBytes (audio, 8000.0);
        const auto fmt = fmtData (wav);
        tqtest::putLittleEndian16 (wav, fmt + 2, 4000);
        tqtest::putLittleEndian32 (wav, fmt + 8, 8000u * 8000u);
        tqtest::putLittleEndian16 (wav, fmt + 12, 8000);
        cases.push_back ({ "four thousand channels", wav });
    }

    // Channel counts in the extensible format, whose channel map the reader
    // builds one channel at a time (the count is read as a signed 16 bits).
    for (const juce::uint16 channels : { (juce::uint16) 16387, (juce::uint16) 0xffff })
    {
        // Three channels make the writer choose the extensible format, which the tag 0xfffe
        // checked below confirms. As a signed 16-bit number 16387 stays positive, while 0xffff
        // turns into -1.
        auto wav = tqtest::wavBytes (tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25), 3), 48000.0);
        const auto fmt = fmtData (wav);
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (wav.begin() + fmt), 0xfffe);
        tqtest::putLittleEndian16 (wav, fmt + 2, channels);
        cases.push_back ({ channels == 0xffff ? "extensible, 65535 channels" : "extensible, 16387 channels", wav });
    }

    // Metadata chunks claiming more than the file holds: the reader would
    // size a buffer from the claim, or loop at the end of the file.
    for (const char* type : { "bext", "cue ", "smpl", "LIST", "JUNK" })
    {
        // Four bytes follow a claim of almost 4 GB. The types differ because a reader may handle
        // each in code of its own.
        auto wav = goodWav();
        tqtest::appendChunk (wav, type, 0xffffff00u, juce::MemoryBlock ("adtl", 4));
        cases.push_back ({ type, wav });
    }
    {
        // A modest claim this time: 64 bytes announced and 4 present. A limit on absurd sizes
        // would let it through; comparing with the end of the file does not.
        auto wav = goodWav();
        tqtest::appendChunk (wav, "LIST", 64, juce::MemoryBlock ("adtl", 4));
        cases.push_back ({ "a LIST chunk cut short", wav });
    }

    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("header.wav");
        tqtest::writeBytes (file, c.wav);
        EXPECT_EQ (tqtest::refusalOf (file), badAudio);
    }
}

TEST (DamagedImport, MetadataThatFitsIsNoHarm)
{
    auto wav = goodWav();
    // The counterpart of the refusals above: both chunks claim exactly the bytes they hold, so a
    // check that turned away every file with metadata would fail here.
    juce::MemoryBlock description (602, true);
    tqtest::appendChunk (wav, "bext", 602, description);
    tqtest::appendChunk (wav, "LIST", 4, juce::MemoryBlock ("adtl", 4));
    tqtest::ScratchFolder folder;
    const auto file = folder.file ("tagged.wav");
    tqtest::writeBytes (file, wav);
    const auto rhythm = tq::importRhythm (file, 120.0);
    EXPECT_EQ (rhythm.seconds, 2.0);
    // Two seconds at 120 BPM are one bar of four beats with eight strokes; 32 hits are four times
    // that.
    EXPECT_EQ (rhythm.hits.size(), 32u);
}

TEST (DamagedImport, Rf64SizesAreTakenAsFarAsTheFileGoes)
{
    const auto wav = goodWav();
    // What follows the data chunk's eight-byte header up to the end of the block, which is right
    // because that chunk comes last.
    const auto realDataBytes = (juce::int64) (wav.getSize() - dataChunk (wav) - 8);
    struct Case
    {
        const char* name;
        juce::int64 claimedDataBytes;
        const char* outcome;
    };
    // refusalOf gives "analysed" when the import goes through. A terabyte is merely more than the
    // file holds and is cut to what is there. The third size overflows a signed 64-bit number once
    // the position of the data is added to it. The cast on the terabyte comes before the shift, as
    // shifting a plain int by 40 is undefined.
    const Case cases[] = {
        { "honest", realDataBytes, "analysed" },
        { "a terabyte", (juce::int64) 1 << 40, "analysed" },
        { "past any file", std::numeric_limits<juce::int64>::max() - 16, badAudio },
        { "negative", -4, badAudio },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("big.wav");
        tqtest::writeBytes (file, tqtest::asRf64 (wav, c.claimedDataBytes));
        EXPECT_EQ (tqtest::refusalOf (file), c.outcome);
    }
}

TEST (DamagedImport, NonFiniteSamplesAreSilence)
{
    const auto strokes = tqtest::strokeGrid (2.0, 0.25);
    const auto clean = tqtest::drumAudio (2.0, 48000.0, strokes, 2);
    auto damaged = clean;
    // Between strokes, where the clean file is silent.
    for (int i = 0; i < 200; ++i)
    {
        // Strokes fall every 12000 frames, so each run of 200 starts 9000 frames after one and
        // ends well before the next. The runs cover NaN and both infinities, on both channels.
        damaged.setSample (0, 9000 + i, std::numeric_limits<float>::quiet_NaN());
        damaged.setSample (1, 57000 + i, std::numeric_limits<float>::infinity());
        damaged.setSample (0, 81000 + i, -std::numeric_limits<float>::infinity());
    }

    tqtest::ScratchFolder folder;
    // 32 bits are stored as floating point; integer samples could not carry a NaN or an infinity
    // into the file.
    tqtest::writeWav (folder.file ("clean.wav"), clean, 48000.0, 32);
    tqtest::writeWav (folder.file ("damaged.wav"), damaged, 48000.0, 32);
    {
        // The damage really is in the file.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (folder.file ("damaged.wav")));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> back (2, 48000 * 2);
        reader->read (&back, 0, back.getNumSamples(), 0, true, true);
        ASSERT_TRUE (std::isnan (back.getSample (0, 9100)));
        ASSERT_TRUE (std::isinf (back.getSample (1, 57100)));
    }
    // Both imports get the same 0.0 for the tempo, so any difference in the result comes from the
    // damaged samples.
    const auto expected = tq::importRhythm (folder.file ("clean.wav"), 0.0);
    const auto rhythm = tq::importRhythm (folder.file ("damaged.wav"), 0.0);

    EXPECT_EQ (rhythm.sourceBpm, expected.sourceBpm);
    EXPECT_EQ (rhythm.onsets, expected.onsets);
    ASSERT_EQ (rhythm.hits.size(), expected.hits.size());
    for (size_t i = 0; i < rhythm.hits.size(); ++i)
    {
        EXPECT_EQ (rhythm.hits[i].strength, expected.hits[i].strength);
        EXPECT_NEAR (rhythm.hits[i].low, expected.hits[i].low, 1.0e-6);
    }
    ASSERT_NE (rhythm.audio, nullptr);
    // ASSERT stops at the first bad sample instead of reporting thousands of them.
    for (int c = 0; c < rhythm.audio->getNumChannels(); ++c)
        for (int i = 0; i < rhythm.audio->getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (rhythm.audio->getSample (c, i))) << c << ", " << i;
    // Being finite is not enough: the NaN run must come out as zero, the value the clean file has
    // there.
    EXPECT_EQ (rhythm.audio->getSample (0, 9100), 0.0f);
}

} // namespace
