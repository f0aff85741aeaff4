#include "DrumLoop.h"

#include <cmath>
#include <stdexcept>

namespace tq::cli
{

DrumLoop openDrumLoop (const juce::File& file, double statedBpm)
{
    DrumLoop loop;
    loop.file = file;

    // Said plainly before the import's own messages, which speak of formats.
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        loop.error = "Es una carpeta, no un archivo de drums: " + path;
    else if (! file.exists())
        loop.error = "No existe el archivo: " + path;
    else if (! file.hasReadAccess())
        loop.error = "No se puede leer el archivo: " + path;
    if (loop.error.isNotEmpty())
        return loop;

    if (statedBpm > 0.0)
    {
        loop.bpm = statedBpm;
        return loop;
    }
    try
    {
        loop.detected = tq::detectTempo (file);
        loop.bpm = loop.detected->bpm;
    }
    catch (const std::exception& e)
    {
        loop.error = juce::String ("Importacion: ") + e.what();
    }
    return loop;
}

juce::String tempoText (const DrumLoop& loop)
{
    auto text = juce::String (loop.bpm, 1) + " BPM, ";
    if (! loop.detected)
        return text + "indicado con --bpm";

    const auto& tempo = *loop.detected;
    switch (tempo.rule)
    {
    case tq::TempoRule::metadata:
        text << "leido del propio archivo";
        break;
    case tq::TempoRule::loopLength:
    {
        const auto bars = (int) std::lround (tempo.bars);
        text << "detectado por la duracion del loop (" << bars << (bars == 1 ? " compas)" : " compases)");
        break;
    }
    case tq::TempoRule::estimate:
        text << "estimado de los golpes (la duracion no da compases enteros)";
        break;
    case tq::TempoRule::defaultTempo:
        text << "por defecto (el MIDI no indica tempo)";
        break;
    }
    if (tempo.runnerUp > 0.0)
        text << "; alternativa cercana: " << juce::String (tempo.runnerUp, 1) << " BPM";
    return text;
}

juce::String tempoSource (const DrumLoop& loop)
{
    if (! loop.detected)
        return "stated";
    switch (loop.detected->rule)
    {
    case tq::TempoRule::metadata:
        return "metadata";
    case tq::TempoRule::loopLength:
        return "loop length";
    case tq::TempoRule::estimate:
        return "estimate";
    case tq::TempoRule::defaultTempo:
        return "default";
    }
    return {};
}

} // namespace tq::cli
