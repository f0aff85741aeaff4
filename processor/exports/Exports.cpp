// The export thread: one WAV, or a stems package rendered on up to four
// threads below the host's priority, with its progress and its status.

#include "Exports.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace tq::exports
{

namespace
{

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

Exports::Exports (MakeOfflinePlayer make, std::atomic<float>& done) :
    juce::Thread ("TQ export"), makePlayer (std::move (make)), progress (done)
{
}

Exports::~Exports()
{
    signalThreadShouldExit();
    stopThread (-1);
}

bool Exports::begin (const RenderSpec& request, const juce::File& destination, bool package, const juce::String& note)
{
    if (isThreadRunning())
        return false;

    pending = request;
    target = destination.getFullPathName();
    stems = package;
    tempoNote = note;
    progress = 0.0f;
    {
        const juce::ScopedLock lock (statusLock);
        statusText = "Exportando...";
    }
    startThread();
    return true;
}

juce::String Exports::status() const
{
    const juce::ScopedLock lock (statusLock);
    return statusText;
}

bool Exports::renderPackage (const RenderSpec& request, juce::File& folder)
{
    folder = folder.getNonexistentChildFile ("TQ-Cancion-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S"), "", false);
    if (! folder.createDirectory())
        return false;
    if (! tq::exportMidi (request.song, request.bpm, folder.getChildFile ("Cancion.mid"), -1, request.glideBend))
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
                for (float seen = progress.load(); seen < shown && ! progress.compare_exchange_weak (seen, shown);)
                {
                }
                return ! threadShouldExit() && ! failed.load();
            };
            if (! render (makePlayer, spec, folder.getChildFile (stemName (stem)), done))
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

void Exports::run()
{
    yieldToTheHost();
    const auto request = pending;
    auto written = juce::File (target);

    bool ok;
    if (stems)
    {
        ok = renderPackage (request, written);
    }
    else
    {
        ok = render (makePlayer, request, written,
                     [this] (double fraction)
                     {
                         progress = (float) fraction;
                         return ! threadShouldExit();
                     });
    }

    {
        const juce::ScopedLock lock (statusLock);
        statusText = ok ? "Guardado: " + written.getFileName() + tempoNote : juce::String (failedMessage);
    }
    progress = ok ? 1.0f : 0.0f;
}

} // namespace tq::exports
