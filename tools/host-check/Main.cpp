// Prints what a VST3 host sees when it scans and opens the built plug-in,
// plays four bars through it, and lists the eight ideas it composes at start.
// Usage: tq-host-check [bundle.vst3] [recording.wav]

#include "HostCheck.h"

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto bundle = argc > 1 ? here.getChildFile (juce::String::fromUTF8 (argv[1])) : tq::host::installedBundle();
    const auto wav = argc > 2 ? here.getChildFile (juce::String::fromUTF8 (argv[2]))
                              : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-host-check.wav");
    return tq::host::runHostCheck (bundle, wav);
}
