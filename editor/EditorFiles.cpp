// Files and the window: drum files dropped on it.

#include "PluginEditor.h"

// Dropped files are not taken yet.
bool TQEditor::isInterestedInFileDrag (const juce::StringArray&)
{
    return false;
}

void TQEditor::filesDropped (const juce::StringArray&, int, int) {}
