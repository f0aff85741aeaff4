// The import's own decoding of PCM WAV files against the framework's reader:
// the same floats, sample for sample, whatever the piece boundaries.

#include "internal/DrumAudioFile.h"
#include "support/DrumFiles.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

TEST (DrumAudioRead, DecodesLikeTheFrameworkReader)
{
    ScratchFolder folder;
    struct Case
    {
        // decodedHere says whether the import's own decoder should take the file, seen as a
        // non-null pcm. The float file is left to the framework's reader.
        const char* name;
        int bits;
        int channels;
        bool cutShort;
        bool decodedHere;
    };
    const Case cases[] = {
        { "16-bit mono", 16, 1, false, true },           { "16-bit stereo", 16, 2, false, true },
        { "24-bit stereo", 24, 2, false, true },         { "24-bit mono cut short", 24, 1, true, true },
        { "24-bit three channels", 24, 3, false, true }, { "32-bit float", 32, 2, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 30011 frames are no multiple of 4096 or 777. The sweep runs at a different speed in each
        // channel, so swapped channels show, and the changing factor sets neighbouring samples
        // apart, so a shift by one shows too.
        juce::AudioBuffer<float> audio (c.channels, 30011);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, (float) std::sin (0.001 * i * i / (ch + 1)) * (i % 7 == 0 ? 1.0f : -0.37f));
        auto bytes = wavBytes (audio, 48000.0, c.bits);
        // Leaves a sample incomplete: 90033 bytes less 1001 are 89032, one byte over a multiple of
        // three (two if the chunk was padded to an even size).
        if (c.cutShort)
            bytes.setSize (bytes.getSize() - 1001, false);
        const auto file = folder.file (juce::String (c.name).replace (" ", "-") + ".wav");
        writeBytes (file, bytes);

        auto opened = tq::detail::openDrumAudio (file);
        ASSERT_NE (opened.reader, nullptr);
        EXPECT_EQ (opened.pcm != nullptr, c.decodedHere);
        const int channels = std::min (c.channels, 2);

        // Opened a second time so that neither side's reads disturb the other's position.
        auto reference = tq::detail::openDrumAudio (file);
        const auto frames = (int) opened.frames;
        for (const int piece : { 4096, 777, 1 })
        {
            juce::AudioBuffer<float> ours (channels, piece), theirs (channels, piece);
            // The step leaves gaps, so reads do not simply continue from the last one. With 777
            // the starts are 0, 10106, 20212 and 30318, the last beyond the end. Both buffers are
            // cleared first, so a reader that leaves the frames past the end untouched matches one
            // that zeroes them.
            for (int start = 0; start < frames + piece; start += piece * 13 + 5)
            {
                ours.clear();
                theirs.clear();
                ASSERT_TRUE (tq::detail::readDrumAudio (opened, ours.getArrayOfWritePointers(), channels, start, piece));
                ASSERT_TRUE (reference.reader->read (theirs.getArrayOfWritePointers(), channels, start, piece));
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < piece; ++i)
                        ASSERT_EQ (ours.getSample (ch, i), theirs.getSample (ch, i)) << "piece " << piece << " at " << start + i;
            }
        }
    }
}

} // namespace
