#pragma once

// What a file chooser asks the user for, and the way the window opens one.

#include <juce_core/juce_core.h>

#include <functional>

namespace tq::ui
{

struct ChooserRequest
{
    juce::String title;
    juce::File initialFile;
    juce::String patterns;
    int flags = 0; // juce::FileBrowserComponent's flags
};

// Opens a chooser and calls back on the message thread with the picked
// file, or an empty one when the user cancels; never once the window is gone.
using ChooseFile = std::function<void (const ChooserRequest&, std::function<void (const juce::File&)>)>;

} // namespace tq::ui
