// The host tests run on JUCE's message thread, as a DAW's plug-in scan does.
// The first argument is the plug-in bundle to load (.vst3 or .lv2).

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

juce::File bundleUnderTest;

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <path to the .vst3 or .lv2 bundle>\n", argv[0]);
        return 2;
    }
    bundleUnderTest = juce::File (juce::String::fromUTF8 (argv[1]));

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
