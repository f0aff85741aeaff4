// The host check as the command-line tools print it: what a VST3 host sees,
// four bars played on the host's transport, and the eight start-up ideas.

#include "HostCheck.h"
#include "PluginProcessor.h"

#include <iostream>

namespace tq::host
{

juce::String ideaLine (const TQProcessor& processor, int index)
{
    const auto song = processor.document().idea (index);
    std::array<int, tq::numLayers> perLayer {};
    for (const auto& note : song.notes)
        if (note.layer >= 0 && note.layer < tq::numLayers)
            ++perLayer[(size_t) note.layer];

    juce::String line;
    // A genre idea is named by its genre and recipe, a classic one by its direction.
    const auto name = song.genre != tq::classicGenre ? tq::genreIdeaName (song) : tq::styleName (song.direction);
    // A name as long as the column keeps two spaces before the next.
    constexpr int nameColumn = 17;
    line << "  " << (index + 1) << ". " << (name.length() < nameColumn ? name.paddedRight (' ', nameColumn) : name + "  ")
         << (processor.document().follows (index) ? "Seguir mis golpes  " : "Responder en huecos") << "  fit "
         << juce::String (song.fit, 1).paddedLeft (' ', 5) << "  notas";
    for (int layer = 0; layer < tq::numLayers; ++layer)
        line << "  " << tq::layerName (layer) << " " << perLayer[(size_t) layer];
    return line;
}

int runHostCheck (const juce::File& bundle, const juce::File& wavFile)
{
    std::cout << "VST3 host check of " << bundle.getFullPathName() << "\n";
    const auto report = tq::host::inspect (bundle);
    std::cout << tq::host::describe (report);
    if (report.error.isNotEmpty())
        return 1;

    const auto recording = tq::host::recordThroughHost (bundle, 16.0, 140.0, wavFile);
    if (recording.error.isNotEmpty())
    {
        std::cerr << "error: " << recording.error << "\n";
        return 1;
    }
    std::cout << "\nPlayed 4 bars of the first idea at 140 BPM, following the host's transport:\n"
              << "  audio:  " << wavFile.getFullPathName() << " (" << recording.samples << " samples, 48 kHz, 24-bit), peak "
              << juce::String (juce::Decibels::gainToDecibels (recording.peak, -120.0f), 1) << " dBFS\n"
              << "  MIDI notes sent per channel:";
    for (int channel = 1; channel <= 16; ++channel)
        if (recording.noteOnsPerChannel[(size_t) channel] > 0)
            std::cout << "  " << channel << ": " << recording.noteOnsPerChannel[(size_t) channel];
    std::cout << "\n";

    const TQProcessor processor;
    const auto rhythm = processor.document().rhythm();
    std::cout << "\nIdeas at start-up (" << rhythm.description << ", " << tq::noteName (processor.document().idea (0).root)
              << (processor.document().idea (0).minor ? " menor" : " mayor") << "):\n";
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        std::cout << ideaLine (processor, i) << "\n";
    return 0;
}

} // namespace tq::host
