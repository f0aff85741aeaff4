// libFuzzer target for the loop tempo detector, the stroke finder and the
// harmony analysis on audio files: every input is a file named as a WAV file,
// read as the analyse and harmony commands read it. It shares its seeds with the import's target.

#include "ImportChecks.h"
#include "ScratchFolder.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tqfuzz::scratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static const auto file = tqfuzz::scratchFolder().getChildFile ("drums.wav");
    tqfuzz::overwrite (file, data, size);
    tqfuzz::analyseHarmony (file);
    tqfuzz::detectTempoAndStrokes (file, true);
    return 0;
}
