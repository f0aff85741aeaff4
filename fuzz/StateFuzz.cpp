// Fuzzes the loading of saved states and project files: whatever the bytes,
// loading must neither crash nor hang nor grow without bound, and a document
// that is refused must leave the state as it was.

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    static TQProcessor processor;
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    if (processor.loadState (data, (int) size))
    {
        // What loaded must save again.
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        if (after.getSize() < 9)
            std::abort();
    }
    else
    {
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        if (after != before)
            std::abort(); // a refused document changed the state
    }
    return 0;
}
