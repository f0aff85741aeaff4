// Offline render: what plays, rendered into a WAV by a player of its own,
// driven block by block as the audio thread drives the processor's, so that
// the file sounds exactly like playback.

#include "Exports.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace tq::exports
{

namespace
{

constexpr int renderBlock = 512;
constexpr int tailSamples = 96000; // two seconds for the releases, echo and reverb

// Rendered blocks on their way to the file, as the writer's integers: a block
// becomes integers exactly as the framework's float writing makes them
// (clipped to full scale, rounded to nearest), and the writer receives a
// stretch of blocks at a time instead of one small write per block.
class PendingSamples
{
public:
    explicit PendingSamples (juce::AudioFormatWriter& w) : writer (w) {}

    bool add (const juce::AudioBuffer<float>& block, int numSamples)
    {
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (numSamples - done, capacity - count);
            for (int c = 0; c < 2; ++c)
            {
                const float* in = block.getReadPointer (c, done);
                int* out = samples[(size_t) c].data() + count;
                for (int i = 0; i < n; ++i)
                    out[i] = toInteger (in[i]);
            }
            count += n;
            done += n;
            if (count == capacity && ! flush())
                return false;
        }
        return true;
    }

    bool flush()
    {
        if (count == 0)
            return true;
        const int* channels[] = { samples[0].data(), samples[1].data(), nullptr };
        const bool written = writer.write (channels, count);
        count = 0;
        return written;
    }

private:
    static int toInteger (float sample) noexcept
    {
        const double x = sample;
        if (x <= -1.0)
            return std::numeric_limits<int>::min();
        if (x >= 1.0)
            return std::numeric_limits<int>::max();
        return juce::roundToInt (std::numeric_limits<int>::max() * x);
    }

    static constexpr int capacity = 16384;
    juce::AudioFormatWriter& writer;
    std::array<std::vector<int>, 2> samples { std::vector<int> (capacity), std::vector<int> (capacity) };
    int count = 0;
};

} // namespace

bool Exports::render (const MakeOfflinePlayer& makePlayer, const RenderSpec& spec, const juce::File& file,
                      std::function<bool (double)> progress)
{
    // The music runs on the playback clock, which keeps the tempo within
    // 20...300 BPM: the file is as long as what plays.
    if (! std::isfinite (spec.bpm))
        return false;
    const double tempo = tq::clampBpm (spec.bpm);
    const double beats = spec.song.beats >= 0.0 && std::isfinite (spec.song.beats) ? spec.song.beats : 0.0;

    // The song as the only idea, played once from its start.
    PlaybackData data;
    data.song = spec.song;
    data.rhythm = spec.rhythm;
    data.start = 0.0;
    data.length = spec.song.beats;
    data.ideas[0] = spec.song;
    data.idea = 0;

    // Its tempo, sound, layers and drums, played once from the top on its own
    // clock, without keys.
    SharedSwitches switches;
    switches.setPlayerSettings (spec);
    switches.sync = false;
    switches.loop = false;
    switches.keyboard = false;
    switches.keyShift = 0;
    const auto music = (juce::int64) std::ceil (beats * 60.0 / tempo * renderRate);
    return renderWith (makePlayer, data, switches, file, music, nullptr, std::move (progress));
}

bool Exports::renderWith (const MakeOfflinePlayer& makePlayer, const PlaybackData& data, SharedSwitches& switches, const juce::File& file,
                          juce::int64 music, const std::function<void (juce::int64, int, juce::MidiBuffer&)>& keys,
                          std::function<bool (double)> progress)
{
    const auto player = makePlayer (switches, renderRate);
    switches.playing = true;

    const juce::TemporaryFile temporary (file);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 32768);
    if (! stream->openedOk())
        return false;
    stream->setPosition (0);
    stream->truncate();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), renderRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    auto* const out = stream.release(); // now the writer's

    const auto total = music + tailSamples;
    juce::AudioBuffer<float> buffer (2, renderBlock);
    juce::MidiBuffer midi;
    PendingSamples pending (*writer);
    for (juce::int64 pos = 0; pos < total;)
    {
        auto len = (int) std::min<juce::int64> (renderBlock, total - pos);
        if (pos < music)
            len = (int) std::min<juce::int64> (len, music - pos); // no block straddles the end of the music
        buffer.setSize (2, len, false, false, true);
        if (pos >= music)
            switches.playing = false; // the voices release and the effects ring out

        midi.clear();
        if (keys != nullptr)
            keys (pos, len, midi);
        player->process (buffer, midi, data);
        buffer.applyGain (0.5f); // headroom: playback is soft-clipped to full scale
        if (! pending.add (buffer, len))
            return false;

        pos += len;
        if (progress != nullptr && ! progress ((double) pos / (double) total))
            return false;
    }

    if (! pending.flush() || ! writer->flush()) // the writer's flush writes the final header
        return false;
    const auto end = out->getPosition();
    writer.reset(); // its last buffered bytes go out unchecked: the size below tells
    if (temporary.getFile().getSize() != end)
        return false;
    return tq::moveIntoPlaceDurably (temporary.getFile(), file);
}

} // namespace tq::exports
