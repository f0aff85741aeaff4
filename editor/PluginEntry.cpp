// Where the plug-in comes together: the host's entry point and the processor's
// window. Both live here, in one object file linked directly into every binary
// that creates a processor, so the processor library never depends on the GUI.

#include "PluginEditor.h"

juce::AudioProcessorEditor* TQProcessor::createEditor()
{
    return new TQEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TQProcessor();
}
