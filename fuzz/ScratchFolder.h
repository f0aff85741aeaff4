#pragma once

// The one folder a fuzz target writes its files into: private to the process
// and removed when the process ends, however it ends.

#include <juce_core/juce_core.h>

namespace tqfuzz
{

// The folder, made on first use inside the temporary folder. A small watcher
// process, forked on first use, removes it once this process is gone: a
// crash, a sanitizer report or libFuzzer's own exit on a timeout skip every
// destructor and exit handler, and would otherwise leave the files behind.
// Call it before the framework starts any thread (from LLVMFuzzerInitialize).
const juce::File& scratchFolder();

// Writes the bytes over a file in place; aborts when it cannot. The
// framework's replaceWithData writes a new file and renames it over the old
// one, which the file system flushes to disk at once, costing more than many
// an input's whole analysis; and it deletes the file for an empty input
// instead of leaving it empty.
void overwrite (const juce::File& file, const void* data, size_t size);

} // namespace tqfuzz
