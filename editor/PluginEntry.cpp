// Where the plug-in comes together: the host's entry point and the processor's
// window. Both live here, in one object file linked directly into every binary
// that creates a processor, so the processor library never depends on the GUI.

#include "PluginEditor.h"
#include "PrivateFolder.h"

juce::AudioProcessorEditor* TQProcessor::createEditor()
{
    return new TQEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Files dragged into a host in earlier sessions would pile up: those over
    // a day old go as an instance starts (a glance at a small folder).
    if (const auto folder = tq::dragOutFolder(); folder != juce::File())
        tq::removeDragOutFilesBefore (folder, juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds (tq::dragOutFileLifetimeMs));
    return new TQProcessor();
}
