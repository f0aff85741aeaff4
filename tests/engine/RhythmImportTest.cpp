/*
 * Writes generated WAV and MIDI files to a scratch folder and imports them, to pin down which
 * files are accepted and what an accepted one yields. The first two tests compare one string for
 * each file, "analysed" or the Spanish refusal the user would read, so they also fix which check
 * speaks first. The last test reads the imported rhythms themselves and holds audio and MIDI to
 * the same rules.
 */
#include "Engine.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// A two-second loop padded with a JUNK chunk to exactly `bytes` bytes (the
// padding is a hole in the file, so nothing is written for it).
void writePaddedWav (const juce::File& file, juce::int64 bytes)
{
    auto wav = tqtest::wavBytes (tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25), 2), 48000.0);
    // The 8 taken off are the new chunk's own id and size fields, so header and padding together
    // reach the total. The total must be larger than the plain WAV plus 8, or the unsigned size
    // would wrap.
    tqtest::appendChunk (wav, "JUNK", (juce::uint32) (bytes - (juce::int64) wav.getSize() - 8));
    tqtest::putLittleEndian32 (wav, 4, (juce::uint32) (bytes - 8));
    tqtest::writeBytes (file, wav);
    // Comes last, since it stretches the file just written to the length its headers already
    // announce.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) bytes);
}

TEST (RhythmImport, FilesUpTo100MillionBytesAreAnalysed)
{
    struct Case
    {
        juce::int64 bytes;
        const char* outcome;
    };
    // The limit is inclusive and decimal: 100000000 bytes pass and one more is refused, well
    // before 100 binary megabytes (104857600).
    const Case cases[] = {
        { 1000000, "analysed" },
        { 100000000, "analysed" },
        { 100000001, "Archivo demasiado grande (maximo 100 MB)" },
        { 300000000, "Archivo demasiado grande (maximo 100 MB)" },
    };
    tqtest::ScratchFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        const auto file = folder.file ("padded.wav");
        writePaddedWav (file, c.bytes);
        ASSERT_EQ (file.getSize(), c.bytes);
        EXPECT_EQ (tqtest::refusalOf (file), c.outcome);
    }

    // The limit comes before the file is read at all, whatever its kind.
    const auto midi = folder.file ("huge.mid");
    // WAV bytes under a MIDI name would get the MIDI format refusal if they were read; the size
    // message shows that the size check runs first.
    writePaddedWav (midi, 100000001);
    EXPECT_EQ (tqtest::refusalOf (midi), "Archivo demasiado grande (maximo 100 MB)");
}

TEST (RhythmImport, TheExtensionChoosesTheReader)
{
    tqtest::ScratchFolder folder;
    const auto wav = tqtest::wavBytes (tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25)), 48000.0);
    const auto midiFile = folder.file ("song.mid");
    tqtest::writeMidi (midiFile, { tqtest::noteTrack ({ { 0.0 }, { 1.0 } }) });
    juce::MemoryBlock midi;
    midiFile.loadFileAsData (midi);

    struct Case
    {
        const char* name;
        const juce::MemoryBlock& bytes;
        const char* outcome;
    };
    // Each refusal names the reader that was picked. Case is ignored, the last extension decides,
    // and a name without one goes to the WAV reader.
    const Case cases[] = {
        { "loop.wav", wav, "analysed" },
        { "loop.WAV", wav, "analysed" },
        { "loop.mid", midi, "analysed" },
        { "wav.mid", wav, "Usa un MIDI musical PPQ valido" },
        { "wav.midi", wav, "Usa un MIDI musical PPQ valido" },
        { "midi.wav", midi, "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { "no-extension", wav, "Usa WAV de bateria entre 0.02 y 120 segundos" },
        { "loop.mid.wav", wav, "analysed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file (c.name);
        tqtest::writeBytes (file, c.bytes);
        EXPECT_EQ (tqtest::refusalOf (file), c.outcome);
    }
}

TEST (RhythmImport, EveryRhythmHoldsSortedMergedHitsAndTheirOnsets)
{
    tqtest::ScratchFolder folder;
    const auto wav = folder.file ("loop.wav");
    tqtest::writeWav (wav, tqtest::drumAudio (3.0, 44100.0, tqtest::strokeGrid (3.0, 0.11, 3)), 44100.0);
    const auto mid = folder.file ("loop.mid");
    // Out of order and over two tracks, with pairs to merge: 0.5 and 0.52, then 2.0 and 2.01, lie
    // closer than the 0.045 beats required below.
    tqtest::writeMidi (mid, { tqtest::noteTrack ({ { 3.0 }, { 0.5 }, { 0.52 }, { 2.0, 36 }, { 1.0 }, { 0.0, 36, 100, 5.0 } }),
                              tqtest::noteTrack ({ { 2.01 }, { 7.9 } }) });

    for (const auto& rhythm : { tq::importRhythm (wav, 0.0), tq::importRhythm (wav, 300.0), tq::importRhythm (mid, 0.0) })
    {
        SCOPED_TRACE (rhythm.description);
        ASSERT_FALSE (rhythm.hits.empty());
        ASSERT_EQ (rhythm.onsets.size(), rhythm.hits.size());
        for (size_t i = 0; i < rhythm.hits.size(); ++i)
        {
            EXPECT_EQ (rhythm.onsets[i], rhythm.hits[i].beat);
            EXPECT_GE (rhythm.hits[i].beat, 0.0);
            EXPECT_LT (rhythm.hits[i].beat, 16.0);
            EXPECT_GE (rhythm.hits[i].strength, 0.0f);
            EXPECT_LE (rhythm.hits[i].strength, 1.0f);
            EXPECT_GE (rhythm.hits[i].low, 0.0f);
            EXPECT_LE (rhythm.hits[i].low, 1.0f);
            if (i > 0)
            {
                // A negative gap fails as well, so this also proves the hits are sorted.
                EXPECT_GE (rhythm.hits[i].beat - rhythm.hits[i - 1].beat, 0.045);
            }
        }
    }
}

} // namespace
