/*
 * Runs the engine's importers and detectors on one file and aborts the process when a result
 * breaks a rule on range, order or size. Each entry point wraps its engine call and the matching
 * check in mayRefuse, so a returned result is checked in full while a std::runtime_error is judged
 * by its text. The caller's audio flag selects the rules; the file is not inspected to decide it.
 */
#include "ImportChecks.h"

#include "Engine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tqfuzz
{
namespace
{

void require (bool condition)
{
    // Aborting raises no exception, so mayRefuse cannot take a failed check for a refusal, and it
    // works in builds that define NDEBUG too.
    if (! condition)
        std::abort();
}

void checkRhythm (const tq::Rhythm& rhythm, bool audio)
{
    require (rhythm.imported);
    // An import without hits has to end as a refusal; an empty rhythm that comes back aborts.
    require (! rhythm.hits.empty() && rhythm.onsets.size() == rhythm.hits.size());
    for (size_t i = 0; i < rhythm.hits.size(); ++i)
    {
        const auto& hit = rhythm.hits[i];
        require (juce::exactlyEqual (rhythm.onsets[i], hit.beat));
        // NaN fails these comparisons, so no separate finiteness test is needed.
        require (hit.beat >= 0.0 && hit.beat < 16.0);
        require (hit.strength >= 0.0f && hit.strength <= 1.0f);
        require (hit.low >= 0.0f && hit.low <= 1.0f);
        // The gap also proves ascending order without duplicates: 1.00 then 1.05 passes, 1.00 then
        // 1.04 aborts.
        require (i == 0 || hit.beat - rhythm.hits[i - 1].beat >= 0.045);
    }
    require (std::isfinite (rhythm.sourceBpm) && rhythm.sourceBpm > 0.0);
    require (rhythm.beats > 0.0 && rhythm.beats <= 16.0);

    if (audio)
    {
        require (rhythm.sourceBpm >= 20.0 && rhythm.sourceBpm <= 300.0);
        require (rhythm.audio != nullptr && rhythm.audio->getNumChannels() >= 1 && rhythm.audio->getNumChannels() <= 2);
        // The half sample allows for rounding to whole samples: a product of 1000.6 admits 1001
        // samples but not 1002.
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

void checkTempo (const tq::LoopTempo& tempo, bool audio)
{
    require (std::isfinite (tempo.bpm) && tempo.bpm > 0.0);
    if (audio)
        require (tempo.bpm >= 60.0 && tempo.bpm <= 200.0);
    require (std::isfinite (tempo.bars) && tempo.bars >= 0.0);
    require (tempo.leadIn >= 0.0 && tempo.runnerUp >= 0.0);
}

void checkStrokes (const std::vector<tq::Stroke>& strokes, bool audio)
{
    // A MIDI file may only yield an empty list, while audio may yield one or not.
    require (audio || strokes.empty());
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const auto& stroke = strokes[i];
        require (stroke.seconds >= 0.0 && stroke.seconds <= 120.0);
        require (i == 0 || stroke.seconds - strokes[i - 1].seconds >= 0.027);
        require (stroke.strength >= 0.0f && stroke.strength <= 1.0f);
        require (stroke.low >= 0.0f && stroke.low <= 1.0f);
    }
}

void checkKey (const tq::KeyEstimate& key)
{
    require (key.root >= 0 && key.root <= 11);
    require (std::isfinite (key.confidence) && key.confidence >= 0.0 && key.confidence <= 1.0);
}

void checkHarmony (const tq::Harmony& found)
{
    checkKey (found.key);
    require (found.alternatives.size() <= 3);
    for (const auto& k : found.alternatives)
    {
        checkKey (k);
        // An alternative may tie with the chosen key but not beat it; the order among the
        // alternatives is left open.
        require (k.confidence <= found.key.confidence);
    }
    require (found.chords.size() <= 256);
    for (size_t i = 0; i < found.chords.size(); ++i)
    {
        const auto& c = found.chords[i];
        // Bars count from 1 and rise strictly, so a bar holds at most one chord, but gaps are
        // fine: 1, 2, 5 passes, 2, 2 aborts.
        require (c.bar >= 1 && (i == 0 || c.bar > found.chords[i - 1].bar));
        require (c.root >= 0 && c.root <= 11 && c.degree >= -1 && c.degree <= 6);
        require (std::isfinite (c.start) && c.start >= 0.0);
    }
}

bool isUserMessage (const char* text)
{
    // The whole text must match, so rewording one of these messages in the engine means changing
    // it here as well.
    for (const char* message : { "Archivo demasiado grande (maximo 100 MB)", "Usa un MIDI musical PPQ valido",
                                 "Usa WAV de bateria entre 0.02 y 120 segundos", "WAV silencioso", "No hay ataques claros suficientes",
                                 "Sin golpes detectados", "El MIDI no tiene notas con altura: solo bateria (canal 10) o nada",
                                 "Usa una muestra WAV, AIFF, FLAC, Ogg o MIDI de hasta 10 minutos" })
        if (std::strcmp (text, message) == 0)
            return true;
    return false;
}

template <typename Step>
void mayRefuse (const Step& step)
{
    // Other exception types, such as std::bad_alloc, are not caught here and travel on to the
    // caller.
    try
    {
        step();
    }
    catch (const std::runtime_error& refusal)
    {
        require (isUserMessage (refusal.what()));
    }
}

} // namespace

void importAtTempo (const juce::File& file, double bpm, bool audio)
{
    mayRefuse ([&] { checkRhythm (tq::importRhythm (file, bpm), audio); });
}

void importBothWays (const juce::File& file, bool audio)
{
    for (const double bpm : { 0.0, 20.0 })
        importAtTempo (file, bpm, audio);
}

void analyseHarmony (const juce::File& file)
{
    // Each tempo has its own mayRefuse, so a refusal at the first does not skip the second.
    for (const double bpm : { 0.0, 20.0 })
        mayRefuse ([&] { checkHarmony (tq::analyseHarmony (file, bpm)); });
}

void detectTempoAndStrokes (const juce::File& file, bool audio)
{
    mayRefuse ([&] { checkTempo (tq::detectTempo (file), audio); });
    mayRefuse ([&] { checkStrokes (tq::findStrokes (file), audio); });
}

} // namespace tqfuzz
