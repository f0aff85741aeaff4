#pragma once

// The IDEAS tab's own controls: genre, direction, groove, density and sound; the
// eight ideas; CREAR CANCION; and the keyboard's switch with its
// transposition. The chords and the shaping of the chosen idea are groups of
// their own in the same tab.

#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"
#include "WindowTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace tq::ui
{

class IdeasTab final : public WindowPart
{
public:
    IdeasTab (TQProcessor& processor, WindowLink link);

    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void paintIn (juce::Graphics& g, Tab shown) override
    {
        if (shown == Tab::ideas)
            paint (g);
    }
    void layOut();
    void showIn (Tab tab) override;
    // The captions over the lists and under the ideas.
    void paint (juce::Graphics& g);

    void show (const tq::Settings& settings);
    // The keyboard chose another idea or transposition since the last show().
    bool keyboardMoved() const;

    std::function<void (Tab tab)> onTab; // CREAR CANCION goes on to the song

private:
    void attachHandlers();

    TQProcessor& processor;
    WindowLink link;
    bool showing = false; // show() writes the controls: their handlers act only on the user's changes

    juce::ComboBox genreBox, styleBox, flowBox, densityBox, soundBox;
    std::array<juce::TextButton, TQProcessor::numIdeas> ideaButtons;
    juce::TextButton createSongButton { "CREAR CANCION" };
    juce::ToggleButton keyboardToggle { "TECLADO" };
    juce::Label keyShiftLabel; // the keyboard's transposition, beside the ideas

    // The idea and transposition shown: the keyboard changes them from the
    // audio side, and the window follows.
    int shownIdea = -1;
    int shownShift = -1;

    JUCE_DECLARE_NON_COPYABLE (IdeasTab)
};

} // namespace tq::ui
