// Offline render and export: the current view as a WAV, or as a stems
// package, made by driving a player of their own, block by block as the
// audio thread drives the processor's, so that the files sound exactly like
// playback.

#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

constexpr double renderRate = 48000.0;
constexpr int renderBlock = 512;
constexpr int tailSamples = 96000;                   // two seconds for the releases, echo and reverb
constexpr double maxPerformanceBeats = 4.0 * 1000.0; // a thousand bars: keys beyond are no performance
constexpr const char* failedMessage = "Exportacion no completada; revisa carpeta/permiso.";

// Numbers as the standard stream writes them: six significant digits, no
// trailing zeros (140, 92.5).
juce::String plainNumber (double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

juce::String readMe (const tq::Song& song, double bpm)
{
    juce::String text;
    text << "TQ Motif Loom Pro 0.3\nBPM: " << plainNumber (bpm) << "\nTonalidad creativa: " << tq::noteName (song.root)
         << (song.minor ? " menor" : " mayor")
         << "\nTodos los WAV comienzan juntos, 48 kHz / 24 bits, +2 s de cola.\nGuia vocal: notas de referencia; no es una voz "
            "cantada.\nStems sin FX, con margen de nivel; no son masters.\n";
    for (const auto& section : song.sections)
        text << section.name << " | compas " << plainNumber (section.start / 4.0 + 1.0) << " | " << plainNumber (section.beats / 4.0)
             << " compases\n";
    return text;
}

juce::String stemName (int stem)
{
    if (stem < tq::numLayers)
        return juce::String::formatted ("%02d-", stem + 1) + tq::layerName (stem) + ".wav";
    return "06-Drums-referencia.wav";
}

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

constexpr int exportNiceness = 10;

// An export shares the machine with the host playing: it takes at most half
// the cores (at least one, at most four), each thread below the host's.
int exportWorkers()
{
    return std::clamp ((int) std::thread::hardware_concurrency() / 2, 1, 4);
}

// Lowers the calling thread's priority by ten steps of niceness (to the
// lowest at most): on Linux each thread has its own.
void yieldToTheHost()
{
    const auto thread = (id_t)::syscall (SYS_gettid);
    errno = 0;
    const int nice = ::getpriority (PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority (PRIO_PROCESS, thread, std::min (nice + exportNiceness, 19));
}

} // namespace

TQProcessor::RenderSpec TQProcessor::snapshot (bool withDrums, int layer) const
{
    const juce::ScopedLock lock (stateLock);
    RenderSpec spec;
    const auto [start, length] = range();
    spec.song = tq::extract (activeSong(), start, length);
    spec.rhythm = currentRhythm;
    for (int k = 0; k < tq::numLayers; ++k)
        spec.layers[(size_t) k] = layer < 0 ? layers[(size_t) k].load() : k == layer;
    spec.bpm = heardTempo();
    spec.gain = gain.load();
    spec.preset = preset.load();
    spec.effects = effects.load();
    spec.drums = withDrums;
    return spec;
}

bool TQProcessor::render (const RenderSpec& spec, const juce::File& file, std::function<bool (double)> progress)
{
    // The music runs on the playback clock, which keeps the tempo within
    // 20...300 BPM: the file is as long as what plays.
    if (! std::isfinite (spec.bpm))
        return false;
    const double tempo = juce::jlimit (20.0, 300.0, spec.bpm);
    const double beats = spec.song.beats >= 0.0 && std::isfinite (spec.song.beats) ? spec.song.beats : 0.0;

    // The song as the only idea, played once from its start.
    PlaybackData data;
    data.song = spec.song;
    data.rhythm = spec.rhythm;
    data.start = 0.0;
    data.length = spec.song.beats;
    data.ideas[0] = spec.song;
    data.idea = 0;

    SharedSwitches switches;
    switches.bpm = spec.bpm;
    switches.gain = spec.gain;
    switches.preset = spec.preset;
    switches.effects = spec.effects;
    switches.drums = spec.drums;
    for (int k = 0; k < tq::numLayers; ++k)
        switches.layers[(size_t) k] = spec.layers[(size_t) k];
    switches.sync = false;
    switches.loop = false;
    const auto music = (juce::int64) std::ceil (beats * 60.0 / tempo * renderRate);
    return renderWith (data, switches, file, music, nullptr, std::move (progress));
}

bool TQProcessor::renderWith (const PlaybackData& data, SharedSwitches& switches, const juce::File& file, juce::int64 music,
                              const std::function<void (juce::int64, int, juce::MidiBuffer&)>& keys, std::function<bool (double)> progress)
{
    const auto player = std::make_unique<Player> (switches, nullptr);
    player->prepare (renderRate);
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
        player->process (buffer, midi, &data, nullptr, renderRate);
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

bool TQProcessor::renderPerformance (const std::vector<std::pair<double, juce::MidiMessage>>& keys, const juce::File& file)
{
    // What plays now, as a project reopened plays it: its view, its sound
    // and its transposition, on the instrument's own clock, with the
    // keyboard on and none of its choices known yet.
    std::shared_ptr<PlaybackData> data;
    {
        const juce::ScopedLock lock (stateLock);
        data = playbackData();
    }
    data->keyChoicesKnown = 0;
    SharedSwitches switches;
    switches.bpm = bpm.load();
    switches.gain = gain.load();
    switches.preset = preset.load();
    switches.effects = effects.load();
    switches.drums = drums.load();
    for (int k = 0; k < tq::numLayers; ++k)
        switches.layers[(size_t) k] = layers[(size_t) k].load();
    switches.loop = loop.load();
    switches.keyShift = keyShift.load();
    switches.keyboard = true;
    switches.sync = false;
    switches.fadeTailsRequested = true; // as a state that was loaded asks
    const double tempo = juce::jlimit (20.0, 300.0, switches.bpm.load());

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
    return renderWith (*data, switches, file, music,
                       [&] (juce::int64 pos, int len, juce::MidiBuffer& midi)
                       {
                           for (; next < timed.size() && timed[next].first < pos + len; ++next)
                               midi.addEvent (timed[next].second, (int) std::max<juce::int64> (0, timed[next].first - pos));
                       });
}

bool TQProcessor::exportAudio (const juce::File& target, bool withDrums, int layer) const
{
    return render (snapshot (withDrums, layer), target);
}

bool TQProcessor::beginExport (const juce::File& target, bool package, bool withDrums, int layer)
{
    if (isThreadRunning())
        return false;

    pendingExport = snapshot (withDrums, layer);
    exportTarget = target.getFullPathName();
    exportStems = package;
    const auto note = hostTempoNote();
    exportTempoNote = note.isEmpty() ? note : " (" + note + ")";
    exportProgress = 0.0f;
    {
        const juce::ScopedLock lock (stateLock);
        exportStatusText = "Exportando...";
    }
    startThread();
    return true;
}

juce::String TQProcessor::exportStatus() const
{
    const juce::ScopedLock lock (stateLock);
    return exportStatusText;
}

bool TQProcessor::renderPackage (const RenderSpec& request, juce::File& folder)
{
    folder = folder.getNonexistentChildFile ("TQ-Cancion-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"), "", false);
    if (! folder.createDirectory())
        return false;
    if (! tq::exportMidi (request.song, request.bpm, folder.getChildFile ("Cancion.mid"), -1))
        return false;

    // Dry stems, one layer each, then the drums alone as a level reference.
    // Every stem is a render of its own on a private processor, so they run
    // side by side, one per core; the first failure stops the others.
    constexpr int numStems = 6;
    std::array<std::atomic<double>, numStems> stemDone {};
    std::atomic<int> nextStem { 0 };
    std::atomic<bool> failed { false };
    const auto renderStems = [&]
    {
        for (int stem = nextStem++; stem < numStems && ! failed.load(); stem = nextStem++)
        {
            auto spec = request;
            for (int k = 0; k < tq::numLayers; ++k)
                spec.layers[(size_t) k] = k == stem;
            spec.effects = false;
            spec.drums = stem == 5;
            const auto done = [&, stem] (double fraction)
            {
                stemDone[(size_t) stem] = fraction;
                double total = 0.0;
                for (const auto& d : stemDone)
                    total += d.load();
                // Several stems report at once: the bar only ever moves forward.
                const auto shown = (float) (total / numStems);
                for (float seen = exportProgress.load(); seen < shown && ! exportProgress.compare_exchange_weak (seen, shown);)
                {
                }
                return ! threadShouldExit() && ! failed.load();
            };
            if (! render (spec, folder.getChildFile (stemName (stem)), done))
                failed = true;
        }
    };

    const int helpers = exportWorkers() - 1;
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back (
            [&renderStems]
            {
                yieldToTheHost();
                renderStems();
            });
    renderStems();
    for (auto& thread : threads)
        thread.join();
    if (failed.load())
        return false;

    // A package reported as saved is complete: the read-me too.
    const auto text = readMe (request.song, request.bpm);
    return tq::replaceFileSafely (folder.getChildFile ("LEEME.txt"),
                                  [&text] (juce::OutputStream& out) { return out.writeText (text, false, false, "\r\n"); }) &&
           tq::syncToDisk (folder.getParentDirectory()); // and the package folder's own name
}

void TQProcessor::run()
{
    yieldToTheHost();
    const auto request = pendingExport;
    auto target = juce::File (exportTarget);

    bool ok;
    if (exportStems)
    {
        ok = renderPackage (request, target);
    }
    else
    {
        ok = render (request, target,
                     [this] (double fraction)
                     {
                         exportProgress = (float) fraction;
                         return ! threadShouldExit();
                     });
    }

    {
        const juce::ScopedLock lock (stateLock);
        exportStatusText = ok ? "Guardado: " + target.getFileName() + exportTempoNote : juce::String (failedMessage);
    }
    exportProgress = ok ? 1.0f : 0.0f;
}
