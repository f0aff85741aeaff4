// The harmony analysis of a file: MIDI notes or audio into what is heard,
// then named.

#include "HarmonyFinder.h"
#include "ImportRefusals.h"
#include "TempoListeners.h"

#include <filesystem>

namespace tq::detail
{

void refuseUnusableSample (const juce::File& file)
{
    // Only regular files are opened: a pipe or a device (a path in a project
    // file can name anything) would block the analysis or never end.
    std::error_code error;
    if (std::filesystem::status (file.getFullPathName().toStdString(), error).type() != std::filesystem::file_type::regular)
        refuseImport (unusableSample);

    // Ten minutes of 32-bit float stereo at 192 kHz fill under 1 GB (the
    // length itself is checked once the header is read); a MIDI file is read
    // whole, and no song's notes come near 100 MB.
    const juce::int64 maxFileBytes = file.hasFileExtension ("mid;midi") ? 100'000'000 : 1'000'000'000;
    if (file.getSize() > maxFileBytes)
        refuseImport (unusableSample);
}

} // namespace tq::detail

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
