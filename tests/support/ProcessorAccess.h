#pragma once

// What a test may reach inside the processor: its state lock, held to keep
// the state (and an export's last step) still while the test looks.

#include "PluginProcessor.h"

struct TQProcessorTestAccess
{
    static juce::CriticalSection& stateLock (TQProcessor& p) noexcept { return p.document.stateLock; }
};
