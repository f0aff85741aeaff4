// libFuzzer target for the MIDI readers: every input is a file named as a
// Standard MIDI File, imported as a user's drop of drums would be and
// analysed as a melodic riff.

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
    static const auto file = tqfuzz::scratchFolder().getChildFile ("drums.mid");
    tqfuzz::overwrite (file, data, size);
    tqfuzz::importBothWays (file, false);
    tqfuzz::analyseHarmony (file);
    tqfuzz::detectTempoAndStrokes (file, false);
    return 0;
}
