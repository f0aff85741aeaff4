#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in window. It holds only view state; everything musical is read
// back from the processor.
class TQEditor final : public juce::AudioProcessorEditor
{
public:
    explicit TQEditor (TQProcessor& processor);
    ~TQEditor() override = default;

    void paint (juce::Graphics& g) override;

private:
    TQProcessor& owner; // the base class keeps it only as a plain AudioProcessor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
