#pragma once

// The plug-in bundle the host tests load (their first argument), and an
// instance of it opened as a host opens one.

#include "HostCheck.h"

#include <memory>

extern juce::File bundleUnderTest;

namespace tqtest
{

// The bundle's plug-in, scanned and opened at 48 kHz with 512-sample blocks;
// empty, with the reason in `error`, when the scan finds nothing or the
// instance cannot be created. Call on the message thread.
inline std::unique_ptr<juce::AudioPluginInstance> hostBundleUnderTest (juce::String& error)
{
    const auto found = tq::host::scan (bundleUnderTest, error);
    if (found.isEmpty())
        return {};
    return tq::host::instantiate (*found.getFirst(), 48000.0, 512, error);
}

} // namespace tqtest
