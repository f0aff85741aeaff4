#pragma once

// The note roll under the tabs' controls: the notes of every layer that is
// on, the drum hits, the chord names over the bars and the playback cursor.

#include "PluginProcessor.h"
#include "WindowPart.h"

#include <juce_graphics/juce_graphics.h>

namespace tq::ui
{

// Drawn on the design surface in the canvas's own paint, under the controls,
// with the rest of the window's drawing: the same pixels at every scale of
// the window, and one repaint of the canvas is all the 15 Hz cursor needs.
// Nothing is cached: every repaint reads the processor afresh.
class NoteRoll final : public WindowPart
{
public:
    explicit NoteRoll (TQProcessor& owner) : processor (owner) {}

    // The chosen idea, or in the song tab the chosen section of the song.
    void paint (juce::Graphics& g, bool songTab);
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown != Tab::exports)
            paint (g, shown == Tab::song);
    }

private:
    void paintChordNames (juce::Graphics& g, const tq::Song& shown, float left, float width, float top);

    TQProcessor& processor;
};

} // namespace tq::ui
