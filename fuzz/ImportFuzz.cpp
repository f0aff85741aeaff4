// libFuzzer target for the drum import of audio files. An input is a file,
// named as a WAV file and imported as a user's drop or a project's reload
// would be, followed by one byte that picks the tempo the caller states:
// 0 asks for the estimate; 1...252 state 20 to 300 BPM; 253, 254 and 255
// state what only a damaged project holds (a negative tempo, a tiny and a
// huge one). The tempo detector and the stroke finder read the same files in
// a target of their own (TempoFuzz.cpp): each opening of a file costs as much
// as a small file's whole analysis.

#include "ImportChecks.h"
#include "ScratchFolder.h"

#include <cstdint>

namespace
{

double statedTempo (std::uint8_t code)
{
    switch (code)
    {
    case 0:
        return 0.0;
    case 253:
        return -120.0;
    case 254:
        return 1.0e-300;
    case 255:
        return 1.0e300;
    default:
        return 20.0 + (code - 1) * 280.0 / 251.0;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    tqfuzz::scratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const auto file = tqfuzz::scratchFolder().getChildFile ("drums.wav");
    tqfuzz::overwrite (file, data, size - 1);
    tqfuzz::importAtTempo (file, statedTempo (data[size - 1]), true);
    return 0;
}
