// The processor's export commands: what plays, copied out of the document
// as a render request or a snapshot, and handed to the exports.

#include "PluginProcessor.h"

#include "Document.h"
#include "Player.h"

#include <algorithm>
#include <cmath>

using tq::document::Document;
using tq::exports::Exports;
using tq::player::Player;

namespace
{

constexpr double maxPerformanceBeats = 4.0 * 1000.0; // a thousand bars: keys beyond are no performance
constexpr double renderRate = Exports::renderRate;

} // namespace

bool TQProcessor::render (const tq::shared::RenderSpec& spec, const juce::File& file, std::function<bool (double)> progress)
{
    return Exports::render (Player::makeOffline, spec, file, std::move (progress));
}

bool TQProcessor::renderPerformance (const std::vector<std::pair<double, juce::MidiMessage>>& keys, const juce::File& file)
{
    // What plays now, as a project reopened plays it: its view, its sound
    // and its transposition, on the instrument's own clock, with the
    // keyboard on and none of its choices known yet.
    const auto data = musicalDocument->playbackSnapshot();
    data->keyChoicesKnown = 0;
    auto settings = shared.playerSettings();
    settings.keyboard = true;
    settings.sync = false;
    tq::shared::SharedSwitches switches;
    switches.setPlayerSettings (settings);
    switches.fadeTailsRequested = true; // as a state that was loaded asks
    const double tempo = tq::clampBpm (switches.bpm.load());

    // The keys in time order, at samples of the project's tempo: the file's
    // beats are the music's beats.
    std::vector<std::pair<juce::int64, juce::MidiMessage>> timed;
    double lastBeat = 0.0;
    for (const auto& [beat, message] : keys)
    {
        if (! (std::isfinite (beat) && beat >= 0.0 && beat <= maxPerformanceBeats))
            continue;
        timed.push_back ({ (juce::int64) std::llround (beat * 60.0 / tempo * renderRate), message });
        lastBeat = std::max (lastBeat, beat);
    }
    std::stable_sort (timed.begin(), timed.end(), [] (const auto& x, const auto& y) { return x.first < y.first; });

    // It plays at least the view once, and on to the bar after the last key.
    const double beats = std::max (data->length, (std::floor (lastBeat / beatsPerBar) + 1.0) * beatsPerBar);
    const auto music = (juce::int64) std::ceil (beats * 60.0 / tempo * renderRate);
    size_t next = 0;
    return Exports::renderWith (Player::makeOffline, *data, switches, file, music,
                                [&] (juce::int64 pos, int len, juce::MidiBuffer& midi)
                                {
                                    for (; next < timed.size() && timed[next].first < pos + len; ++next)
                                        midi.addEvent (timed[next].second, (int) std::max<juce::int64> (0, timed[next].first - pos));
                                });
}

bool TQProcessor::exportAudio (const juce::File& target, bool withDrums, int layer) const
{
    return render (musicalDocument->snapshot (withDrums, layer), target);
}

bool TQProcessor::beginExport (const juce::File& target, bool package, bool withDrums, int layer)
{
    const auto note = hostTempoNote();
    return exports.begin (musicalDocument->snapshot (withDrums, layer), target, package, note.isEmpty() ? note : " (" + note + ")");
}

juce::String TQProcessor::exportStatus() const
{
    return exports.status();
}
