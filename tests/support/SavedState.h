#pragma once

// A processor's saved state as bytes and as its document, and a document
// loaded back, as a host saves and restores it.

#include "PluginProcessor.h"

#include <memory>

namespace tqtest
{

inline juce::MemoryBlock saved (TQProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> documentOf (TQProcessor& p)
{
    const auto block = saved (p);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Whether the processor took the document.
inline bool load (TQProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return p.loadState (block.getData(), (int) block.getSize());
}

} // namespace tqtest
