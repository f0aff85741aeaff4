/*
 * Opens a drum file and settles its tempo, either the stated one or one measured from the file. An
 * empty `detected` is what later tells a stated tempo from a measured one, so both text functions
 * are meant for a loop whose `error` is empty.
 */
#include "DrumLoop.h"

#include <stdexcept>

namespace tq::cli
{

DrumLoop openDrumLoop (const juce::File& file, double statedBpm)
{
    DrumLoop loop;
    loop.file = file;

    // Said plainly before the import's own messages, which speak of formats.
    const auto path = file.getFullPathName();
    // Folders come first because they also count as existing.
    if (file.isDirectory())
        loop.error = "Es una carpeta, no un archivo de drums: " + path;
    else if (! file.exists())
        loop.error = "No existe el archivo: " + path;
    else if (! file.hasReadAccess())
        loop.error = "No se puede leer el archivo: " + path;
    if (loop.error.isNotEmpty())
        return loop;

    // A stated tempo skips the measuring altogether, so `detected` stays empty.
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
    const auto text = juce::String (loop.bpm, 1) + " BPM, ";
    return text + (loop.detected ? tq::tempoEvidence (*loop.detected) : juce::String ("indicado con --bpm"));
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
    // Reached only by a rule without a case above, which gives an empty text.
    return {};
}

} // namespace tq::cli
