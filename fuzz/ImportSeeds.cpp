// Writes the seed corpus of the audio drum import fuzzer into the folder given
// as its argument: valid WAV files of several layouts and sample formats, with
// and without metadata. They are as short and as coarse as the analysis takes
// (a few strokes at 4 kHz): every sample costs the fuzzer time on every input
// made from them, and the file's structure is where the faults hide. Built
// with TQ_SEEDS_STATE_TEMPO, each file is followed by the byte that picks the
// tempo the import's fuzzer states.

#include "support/DrumFiles.h"

#include <cstdio>

namespace
{

constexpr double sampleRate = 4000.0;

juce::MemoryBlock wavSeed (double seconds, int channels, int bits)
{
    return tqtest::wavBytes (tqtest::drumAudio (seconds, sampleRate, tqtest::strokeGrid (seconds, 0.1), channels), sampleRate, bits);
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    auto tagged = wavSeed (0.4, 1, 8);
    tqtest::appendChunk (tagged, "bext", 602, juce::MemoryBlock (602, true));
    tqtest::appendChunk (tagged, "LIST", 20, juce::MemoryBlock ("INFOINAM\x08\0\0\0drums\0\0\0", 20));
    tqtest::appendChunk (tagged, "LIST", 20, juce::MemoryBlock ("adtllabl\x08\0\0\0\x01\0\0\0ab\0\0", 20));

    // A loop whose ACID chunk states its tempo, the strokes starting after a lead-in.
    const auto acid = tqtest::wavBytesWith (tqtest::acidLoop (150.0, 2),
                                            tqtest::drumAudio (0.8, sampleRate, tqtest::strokeGrid (0.8, 0.2, 2, 0.05), 1), sampleRate);

    const std::pair<const char*, juce::MemoryBlock> seeds[] = {
        { "mono-8bit.wav", wavSeed (0.4, 1, 8) },
        { "stereo-16bit.wav", wavSeed (0.3, 2, 16) },
        { "mono-24bit.wav", wavSeed (0.3, 1, 24) },
        { "mono-float.wav", wavSeed (0.25, 1, 32) },
        { "three-channels.wav", wavSeed (0.2, 3, 16) },
        { "tagged.wav", tagged },
        { "rf64.wav", tqtest::asRf64 (wavSeed (0.3, 1, 8), 2400) },
        { "acid.wav", acid },
    };
    for (const auto& [name, bytes] : seeds)
    {
        auto seed = bytes;
#ifdef TQ_SEEDS_STATE_TEMPO
        // The import's target reads the stated tempo from the last byte:
        // the estimate for most; about 120, 20 and a huge tempo for a few.
        const std::pair<const char*, juce::uint8> stated[] = { { "mono-8bit.wav", 90 }, { "tagged.wav", 1 }, { "acid.wav", 255 } };
        juce::uint8 tempo = 0;
        for (const auto& [statedName, code] : stated)
            if (juce::String (name) == statedName)
                tempo = code;
        seed.append (&tempo, 1);
#endif
        if (! folder.getChildFile (name).replaceWithData (seed.getData(), seed.getSize()))
            return 1;
    }
    return 0;
}
