// The processor's editor factory for the binaries that never open a window
// (the command line, the benchmarks of the engine and the processor): it
// makes none, so they link no window code. The plug-in and the binaries that
// do open one link the window's own factory instead.

#include "PluginProcessor.h"

juce::AudioProcessorEditor* TQProcessor::createEditor()
{
    return nullptr;
}
