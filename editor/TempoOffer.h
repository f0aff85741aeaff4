#pragma once

// The loop's own tempo, offered with one click when a drum file was imported
// at another.

#include "LatestAnswer.h"

#include "Engine.h"
#include "WindowPart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tq::ui
{

// Detection runs off the message thread after each import, and only the
// answer for the latest import is shown: a button in the tab row, in every tab.
class TempoOffer final : public WindowPart
{
public:
    TempoOffer() = default;

    // Puts the offer on the design surface, hidden until a tempo is heard.
    void addTo (juce::Component& surface) override;
    void layOut (Tab) override { layOut(); }
    void layOut();

    // Listens to a file just imported at `importedAt` for the tempo it was played at.
    void listenTo (const juce::File& file, double importedAt);
    // Any answer still on its way belongs to a file that is no longer the one in view.
    void withdraw();
    // The user set the tempo field: an offer of that tempo has been taken by hand.
    void tempoTyped (double bpm);

    // The offer was clicked (it is already withdrawn): import the file again at its tempo.
    std::function<void (const juce::File& file, double bpm)> onTake;
    // The offer has just appeared.
    std::function<void()> onShown;
    bool isShowing() const { return button.isVisible(); }

private:
    void heard (const juce::File& file, double importedAt, const std::optional<tq::LoopTempo>& found);
    void take();

    juce::TextButton button;
    juce::File offeredFile;
    double offeredBpm = 0.0;
    LatestAnswer<std::optional<tq::LoopTempo>> detection { "TQ tempo" };

    JUCE_DECLARE_NON_COPYABLE (TempoOffer)
};

} // namespace tq::ui
