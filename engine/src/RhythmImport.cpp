#include "RhythmImport.h"
#include "Engine.h"
#include "ImportRefusals.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace tq
{
namespace detail
{

void refuseImport (const char* message)
{
    throw std::runtime_error (message);
}

void refuseUnusableFile (const juce::File& file)
{
    // Only regular files are opened: a pipe or a device (a path in a project
    // file can name anything) would block the import or never end.
    std::error_code error;
    if (std::filesystem::status (file.getFullPathName().toStdString(), error).type() != std::filesystem::file_type::regular)
        refuseImport (file.hasFileExtension ("mid;midi") ? importMessage::badMidi : importMessage::badAudio);

    // A drum loop is small; anything bigger was dropped by mistake.
    constexpr juce::int64 maxFileBytes = 100'000'000;
    if (file.getSize() > maxFileBytes)
        refuseImport (importMessage::tooLarge);
}

void finishHits (Rhythm& rhythm)
{
    auto& hits = rhythm.hits;
    std::sort (hits.begin(), hits.end(), [] (const Accent& a, const Accent& b) { return a.beat < b.beat; });

    // A flam or a doubled trigger is one hit: the later stroke only lends its
    // loudness and weight to the one it follows.
    std::vector<Accent> kept;
    kept.reserve (hits.size());
    for (const auto& hit : hits)
    {
        if (! kept.empty() && hit.beat - kept.back().beat < 0.045)
        {
            auto& last = kept.back();
            last.strength = std::max (last.strength, hit.strength);
            last.low = std::max (last.low, hit.low);
            continue;
        }
        kept.push_back (hit);
    }
    hits = std::move (kept);

    rhythm.onsets.clear();
    rhythm.onsets.reserve (hits.size());
    for (const auto& hit : hits)
        rhythm.onsets.push_back (hit.beat);

    if (rhythm.onsets.empty())
        refuseImport (importMessage::noHits);
}

} // namespace detail

Rhythm importRhythm (const juce::File& file, double bpm)
{
    Rhythm rhythm;
    rhythm.imported = true;
    rhythm.source = file.getFullPathName();

    detail::refuseUnusableFile (file);
    if (file.hasFileExtension ("mid;midi"))
        detail::readMidiRhythm (file, bpm, rhythm);
    else
        detail::readAudioRhythm (file, bpm, rhythm);

    detail::finishHits (rhythm);
    return rhythm;
}

} // namespace tq
