// The loop's own tempo, offered in the window. A drum file is imported at the
// tempo in the field, which is often not the loop's: a loop played at 100 and
// imported at 140 gets its hits, its length and every idea on the wrong grid.
// After each import the tempo detector listens to the same file on a
// background thread; when it hears another tempo, a button offers it, and one
// click imports the file again at that tempo.

#include "Palette.h"
#include "PluginEditor.h"

#include <cmath>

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

//==============================================================================
void TQEditor::detectTempoOf (const juce::File& file, double importedAt)
{
    if (detection == nullptr)
        detection = std::make_unique<juce::ThreadPool> (juce::ThreadPoolOptions().withThreadName ("TQ tempo").withNumberOfThreads (1));

    // A detection still waiting in the queue belongs to an older import.
    detection->removeAllJobs (false, 0);

    // The job holds no part of the window: its answer travels back through the
    // message queue and finds the window only if it is still open.
    detection->addJob (
        [safe = juce::Component::SafePointer<TQEditor> (this), forImport = importCount, file, importedAt]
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
            juce::MessageManager::callAsync (
                [safe, forImport, file, importedAt, found]
                {
                    if (safe != nullptr)
                        safe->tempoDetected (forImport, file, importedAt, found);
                });
        });
}

void TQEditor::tempoDetected (int forImport, const juce::File& file, double importedAt, const std::optional<tq::LoopTempo>& found)
{
    if (forImport != importCount || ! found.has_value())
        return;

    const double offered = (double) std::lround (found->bpm * 10.0) / 10.0;
    if (offered <= 0.0 || closeTempos (offered, importedAt))
        return;

    offeredFile = file;
    offeredBpm = offered;
    tempoOfferButton.setButtonText ("USAR " + tempoLabel (offered) + " BPM");
    tempoOfferButton.setTooltip ("Tempo del loop: " + tempoLabel (offered) + " BPM, " + tq::tempoEvidence (*found) + ". Importado a "
                                 + tempoLabel (importedAt) + " BPM: un clic lo importa de nuevo a su tempo.");
    tempoOfferButton.setVisible (true);
}

void TQEditor::useOfferedTempo()
{
    const auto file = offeredFile;
    const double offered = offeredBpm;
    const double before = processor.bpm.load();
    withdrawTempoOffer();
    TQProcessor::Edit edit (processor);

    // The import takes the processor's tempo; the field shows it without its
    // handler, as the import itself already stops and restarts the playhead.
    processor.bpm = offered;
    if (! load (file))
    {
        processor.bpm = before;
        edit.cancel(); // nothing changed after all
    }
    bpmSlider.setValue (processor.bpm.load(), juce::dontSendNotification);
}

// Any answer still on its way belongs to a file that is no longer the one in view.
void TQEditor::withdrawTempoOffer()
{
    ++importCount;
    offeredFile = juce::File();
    offeredBpm = 0.0;
    tempoOfferButton.setVisible (false);
}

void TQEditor::userSetTempo (double bpm)
{
    if (tempoOfferButton.isVisible() && closeTempos (bpm, offeredBpm))
        withdrawTempoOffer();
}
