// A drum file is imported at the tempo in the field, which is often not the
// loop's: a loop played at 100 and imported at 140 gets its hits, its length
// and every idea on the wrong grid. After each import the tempo detector
// listens to the same file on a background thread; when it hears another
// tempo, a button offers it, and one click imports the file again at that tempo.

#include "TempoOffer.h"

#include "Palette.h"

#include <cmath>

namespace tq::ui
{

namespace
{

// Tempos closer than this are the same loop played as imported.
constexpr double sameTempo = 0.02;

bool closeTempos (double a, double b)
{
    return a > 0.0 && b > 0.0 && std::abs (a / b - 1.0) <= sameTempo;
}

// No decimals for a whole tempo, else one: "100", "92.5".
juce::String tempoLabel (double bpm)
{
    const auto tenths = std::lround (bpm * 10.0);
    return tenths % 10 == 0 ? juce::String (tenths / 10) : juce::String ((double) tenths / 10.0, 1);
}

} // namespace

// Shown in every tab once the loop's own tempo is heard to differ: a plain
// button with the accent in its text, so it is not taken for a marked tab.
void TempoOffer::addTo (juce::Component& surface)
{
    surface.addChildComponent (button);
    button.setColour (juce::TextButton::textColourOffId, tq::palette::accent.brighter (0.35f));
    button.onClick = [this] { take(); };
}

void TempoOffer::layOut()
{
    button.setBounds (472, 110, 160, 30);
}

void TempoOffer::listenTo (const juce::File& file, double importedAt)
{
    detection.ask (
        [file]
        {
            std::optional<tq::LoopTempo> found;
            try
            {
                found = tq::detectTempo (file);
            }
            catch (const std::exception&)
            {
                // The import's own message already told the user about the file.
            }
            return found;
        },
        [this, file, importedAt] (const std::optional<tq::LoopTempo>& found) { heard (file, importedAt, found); });
}

void TempoOffer::heard (const juce::File& file, double importedAt, const std::optional<tq::LoopTempo>& found)
{
    if (! found.has_value())
        return;

    const double offered = (double) std::lround (found->bpm * 10.0) / 10.0;
    if (offered <= 0.0 || closeTempos (offered, importedAt))
        return;

    offeredFile = file;
    offeredBpm = offered;
    button.setButtonText ("USAR " + tempoLabel (offered) + " BPM");
    button.setTooltip ("Tempo del loop: " + tempoLabel (offered) + " BPM, " + tq::tempoEvidence (*found) + ". Importado a " +
                       tempoLabel (importedAt) + " BPM: un clic lo importa de nuevo a su tempo.");
    button.setVisible (true);
    if (onShown != nullptr)
        onShown();
}

void TempoOffer::take()
{
    const auto file = offeredFile;
    const double offered = offeredBpm;
    withdraw();
    if (onTake != nullptr)
        onTake (file, offered);
}

void TempoOffer::withdraw()
{
    detection.forget();
    offeredFile = juce::File();
    offeredBpm = 0.0;
    button.setVisible (false);
}

void TempoOffer::tempoTyped (double bpm)
{
    if (button.isVisible() && closeTempos (bpm, offeredBpm))
        withdraw();
}

} // namespace tq::ui
