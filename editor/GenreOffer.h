#pragma once

// The genre a loop sounds like, offered with one click when it is not the
// genre the ideas are written in.

#include "LatestAnswer.h"
#include "WindowLink.h"

#include "PluginProcessor.h"
#include "WindowPart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq::ui
{

// The loop is heard off the message thread after each import, and only the
// answer for the latest import is shown: a button beside the tabs, in every
// tab, where the tempo offer goes (a loop read at the wrong tempo is heard on
// the wrong grid, so the tempo is offered first; importing it again at its
// tempo hears the genre again).
class GenreOffer final : public WindowPart
{
public:
    GenreOffer (TQProcessor& processor, WindowLink link);
    ~GenreOffer() override;

    // Puts the offer on the design surface, hidden until a genre is heard.
    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void layOut();

    // Listens to the rhythm of a loop just imported for the genre it sounds like.
    void listenTo (const tq::Rhythm& rhythm);
    // Any answer still on its way belongs to a loop that is no longer the one in view.
    void withdraw();
    // The genre chosen by hand: an offer of it has been taken.
    void show (int chosenGenre);

    // Whether an offer may show now (the tempo offer goes first).
    std::function<bool()> mayShow;
    // What hears the loop: tq::hearGenre, unless a test answers in its place.
    std::function<tq::HeardGenre (const tq::Rhythm&)> ear;

private:
    void heard (const tq::HeardGenre& found);
    void take();

    TQProcessor& processor;
    WindowLink link;
    // A small face of its own, on two lines: the offer names the genre twice
    // in the tempo offer's place.
    struct SmallText final : juce::LookAndFeel_V4
    {
        juce::Font getTextButtonFont (juce::TextButton&, int) override;
    };
    SmallText look;
    juce::TextButton button;
    int offeredGenre = tq::classicGenre;
    LatestAnswer<tq::HeardGenre> hearing { "TQ genre" };

    JUCE_DECLARE_NON_COPYABLE (GenreOffer)
};

} // namespace tq::ui
