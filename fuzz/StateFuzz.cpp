// Fuzzes the loading of saved states and project files: whatever the bytes,
// loading must neither crash nor hang nor grow without bound, what loaded must
// save again, and a document that is refused must leave the state as it was.
//
// One processor loads every input, as a host's instance loads one state after
// another: each load starts from whatever the last one left, and only a load
// that was accepted is saved.

#include "ObservedState.h"
#include "PluginProcessor.h"
#include "StateMutator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);
extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    static TQProcessor processor;
    static auto before = tqfuzz::observe (processor);

    if (processor.loadState (data, (int) size))
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        if (saved.getSize() < 9)
            std::abort();
        before = tqfuzz::observe (processor);
    }
    else if (tqfuzz::observe (processor) != before)
    {
        std::abort(); // a refused document changed the state
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return tqfuzz::mutateState (data, size, maxSize, seed);
}
