// libFuzzer target for the drum import. Each input becomes a file on disk, as
// a user's drop would: a MIDI file when it starts like one, a WAV file
// otherwise. It is imported with an estimated and with a stated tempo, and
// every rhythm that comes back must keep the rhythm's invariants; the loop
// tempo detector and the strokes it hears must keep theirs.

#include "Engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace
{

bool startsLikeMidi (const std::uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp (data, "MThd", 4) == 0)
        return true;
    // A RIFF-wrapped MIDI file (RMID) carries its MThd a few words in.
    if (size >= 12 && std::memcmp (data, "RIFF", 4) == 0 && std::memcmp (data + 8, "RMID", 4) == 0)
        return true;
    return false;
}

juce::File scratchFile (const char* extension)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("tq-import-fuzz-" + juce::String (getpid()) + "." + extension);
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}

void checkRhythm (const tq::Rhythm& rhythm, bool audioFile)
{
    require (rhythm.imported);
    require (! rhythm.hits.empty() && rhythm.onsets.size() == rhythm.hits.size());
    for (size_t i = 0; i < rhythm.hits.size(); ++i)
    {
        const auto& hit = rhythm.hits[i];
        require (juce::exactlyEqual (rhythm.onsets[i], hit.beat));
        require (hit.beat >= 0.0 && hit.beat < 16.0);
        require (hit.strength >= 0.0f && hit.strength <= 1.0f);
        require (hit.low >= 0.0f && hit.low <= 1.0f);
        require (i == 0 || hit.beat - rhythm.hits[i - 1].beat >= 0.045);
    }
    require (std::isfinite (rhythm.sourceBpm) && rhythm.sourceBpm > 0.0);
    require (rhythm.beats > 0.0 && rhythm.beats <= 16.0);

    if (audioFile)
    {
        require (rhythm.sourceBpm >= 20.0 && rhythm.sourceBpm <= 300.0);
        require (rhythm.audio != nullptr && rhythm.audio->getNumChannels() >= 1 && rhythm.audio->getNumChannels() <= 2);
        require ((double) rhythm.audio->getNumSamples() <= rhythm.seconds * rhythm.sampleRate + 0.5);
        for (int c = 0; c < rhythm.audio->getNumChannels(); ++c)
            for (int i = 0; i < rhythm.audio->getNumSamples(); ++i)
                require (std::isfinite (rhythm.audio->getSample (c, i)));
    }
    else
    {
        require (rhythm.audio == nullptr);
    }
}

void checkTempo (const tq::LoopTempo& tempo, bool audioFile)
{
    require (std::isfinite (tempo.bpm) && tempo.bpm > 0.0);
    if (audioFile)
        require (tempo.bpm >= 60.0 && tempo.bpm <= 200.0);
    require (std::isfinite (tempo.bars) && tempo.bars >= 0.0);
    require (tempo.leadIn >= 0.0 && tempo.runnerUp >= 0.0);
}

void checkStrokes (const std::vector<tq::Stroke>& strokes, bool audioFile)
{
    require (audioFile || strokes.empty());
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const auto& stroke = strokes[i];
        require (stroke.seconds >= 0.0 && stroke.seconds <= 120.0);
        require (i == 0 || stroke.seconds - strokes[i - 1].seconds >= 0.027);
        require (stroke.strength >= 0.0f && stroke.strength <= 1.0f);
        require (stroke.low >= 0.0f && stroke.low <= 1.0f);
    }
}

bool isUserMessage (const char* text)
{
    for (const char* message :
         { "Archivo demasiado grande (maximo 100 MB)", "Usa un MIDI musical PPQ valido", "Usa WAV de bateria entre 0.02 y 120 segundos",
           "WAV silencioso", "No hay ataques claros suficientes", "Sin golpes detectados" })
        if (std::strcmp (text, message) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static const auto midiFile = scratchFile ("mid");
    static const auto audioFile = scratchFile ("wav");

    const bool midi = startsLikeMidi (data, size);
    const auto& file = midi ? midiFile : audioFile;
    if (! file.replaceWithData (data, size))
        std::abort();

    // The expected end for most inputs is a refusal: one of the messages for the user.
    const auto mayRefuse = [] (const auto& step)
    {
        try
        {
            step();
        }
        catch (const std::runtime_error& refusal)
        {
            require (isUserMessage (refusal.what()));
        }
    };
    for (const double bpm : { 0.0, 20.0 })
        mayRefuse ([&] { checkRhythm (tq::importRhythm (file, bpm), ! midi); });
    mayRefuse ([&] { checkTempo (tq::detectTempo (file), ! midi); });
    mayRefuse ([&] { checkStrokes (tq::findStrokes (file), ! midi); });
    return 0;
}
