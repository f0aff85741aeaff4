// The harmony analysis of a file: MIDI notes or audio into what is heard,
// then named.

#include "HarmonyFinder.h"
#include "RhythmImport.h"

namespace tq
{

Harmony analyseHarmony (const juce::File& file, double bpm)
{
    if (file.hasFileExtension ("mid;midi"))
    {
        const auto read = detail::readPitchedNotes (file);
        if (read.notes.empty())
            detail::refuseImport (detail::importMessage::noPitchedNotes);
        return detail::nameHarmony (detail::hearNotes (read.notes, bpm > 0.0 ? bpm : read.bpm, 0.0));
    }
    return detail::nameHarmony (detail::hearAudio (file, bpm));
}

bool isMelodicMidi (const juce::File& file) noexcept
{
    if (! file.hasFileExtension ("mid;midi"))
        return false;
    try
    {
        const auto read = detail::readPitchedNotes (file);
        return ! read.notes.empty() && read.drumNotes == 0;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace tq
