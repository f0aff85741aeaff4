/*
 * Prints what is heard in one drum file, as text or as JSON. The command settles the path, then
 * the stated tempo, then opens the loop, and last imports the rhythm and finds the strokes; a
 * failure at any step ends the run before anything is printed. Both printers take the same three
 * values but list their fields separately, so a new figure has to be added to each. Bad arguments
 * return 2, and a file that cannot be opened or imported returns 1.
 */
#include "Analyse.h"
#include "DrumLoop.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace tq::cli
{
namespace
{

// Where a hit of the four bars sounds in the file: a loop shorter than four
// bars repeats, so its later hits are its first ones again.
double secondsIntoLoop (const tq::Rhythm& rhythm, const tq::Accent& hit)
{
    // With a loop of 8 beats at 120 BPM, a hit at beat 9.5 wraps to 1.5, which is 0.75 s. The
    // loop's length and tempo must both be above zero.
    return std::fmod (hit.beat, rhythm.beats) * 60.0 / rhythm.sourceBpm;
}

juce::String report (const DrumLoop& loop, const tq::Rhythm& rhythm, const std::vector<tq::Stroke>& strokes)
{
    juce::String text;
    text << "Archivo: " << loop.file.getFullPathName() << "\n";
    text << "Tempo: " << tempoText (loop) << "\n";
    // A stated tempo leaves `detected` empty, so this line appears only for a measured tempo and a
    // silence of at least 5 ms.
    if (loop.detected && loop.detected->leadIn >= 0.005)
        text << "Silencio inicial: " << juce::String (loop.detected->leadIn, 3) << " s\n";
    text << "Loop: " << juce::String (rhythm.beats / 4.0, 2) << " compases (" << juce::String (rhythm.beats, 2) << " tiempos)\n";
    text << "Descripcion: " << rhythm.description << "\n";
    const auto genre = tq::hearGenre (rhythm);
    text << "Genero: " << tq::genreName (genre.genre) << " (" << juce::String (genre.confidence, 2) << ")\n";
    text << "Golpes en los cuatro compases: " << (int) rhythm.hits.size() << "\n\n";

    // The column widths below (7, 10, 8, 7) are those of these headings with their leading spaces;
    // change both together.
    text << "  pulso   segundo  fuerza  grave\n";
    for (const auto& hit : rhythm.hits)
        text << juce::String (hit.beat, 3).paddedLeft (' ', 7) << juce::String (secondsIntoLoop (rhythm, hit), 3).paddedLeft (' ', 10)
             << juce::String (hit.strength, 2).paddedLeft (' ', 8) << juce::String (hit.low, 2).paddedLeft (' ', 7) << "\n";

    // An audio file's own strokes, before the import places them on the four
    // bars: the ghosts and rolls it may fold into a neighbour show here.
    if (! strokes.empty())
    {
        text << "\nGolpes oidos en el archivo: " << (int) strokes.size() << "\n\n";
        text << "  segundo  fuerza  grave\n";
        for (const auto& stroke : strokes)
            text << juce::String (stroke.seconds, 3).paddedLeft (' ', 9) << juce::String (stroke.strength, 2).paddedLeft (' ', 8)
                 << juce::String (stroke.low, 2).paddedLeft (' ', 7) << "\n";
    }
    return text;
}

juce::String json (const DrumLoop& loop, const tq::Rhythm& rhythm, const std::vector<tq::Stroke>& strokes)
{
    // The var takes shared ownership of the object, so the raw pointer stays good for adding
    // properties as long as `result` lives.
    auto* document = new juce::DynamicObject();
    const juce::var result (document);
    document->setProperty ("file", loop.file.getFullPathName());
    document->setProperty ("bpm", rhythm.sourceBpm);
    document->setProperty ("tempoSource", tempoSource (loop));
    // The key is written even without a second candidate, as null, so scripts can count on it
    // being there.
    document->setProperty ("runnerUp", loop.detected && loop.detected->runnerUp > 0.0 ? juce::var (loop.detected->runnerUp) : juce::var());
    // A stated tempo gives 0 here too, because no lead-in was measured.
    document->setProperty ("leadIn", loop.detected ? loop.detected->leadIn : 0.0);
    document->setProperty ("bars", rhythm.beats / 4.0);
    document->setProperty ("beats", rhythm.beats);
    document->setProperty ("description", rhythm.description);
    // The genre the loop sounds like, what was heard of it, and how sure.
    const auto heardGenre = tq::hearGenre (rhythm);
    auto* genre = new juce::DynamicObject();
    genre->setProperty ("name", tq::genreName (heardGenre.genre));
    genre->setProperty ("confidence", heardGenre.confidence);
    genre->setProperty ("evidence", heardGenre.evidence);
    document->setProperty ("genre", juce::var (genre));

    juce::Array<juce::var> hits;
    for (const auto& hit : rhythm.hits)
    {
        // Each row needs an object of its own: a var holds a reference, so a reused object would
        // make all rows show the last hit.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("beat", hit.beat);
        entry->setProperty ("seconds", secondsIntoLoop (rhythm, hit));
        entry->setProperty ("strength", hit.strength);
        entry->setProperty ("low", hit.low);
        hits.add (juce::var (entry));
    }
    document->setProperty ("hits", hits);

    juce::Array<juce::var> heard;
    for (const auto& stroke : strokes)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("seconds", stroke.seconds);
        entry->setProperty ("strength", stroke.strength);
        entry->setProperty ("low", stroke.low);
        heard.add (juce::var (entry));
    }
    // Written as an empty array when there are no strokes, where the text report drops its second
    // table.
    document->setProperty ("strokes", heard);
    return juce::JSON::toString (result, juce::JSON::FormatOptions {}.withMaxDecimalPlaces (4));
}

} // namespace

int analyseCommand (const Arguments& a)
{
    // The loop may also be named as the other commands name it.
    const auto path = a.positional.isEmpty() ? a.value ("--drums") : a.positional[0];
    // Caught here because an empty path would resolve to the working directory itself and be
    // reported as a folder.
    if (path.isEmpty())
    {
        std::cerr << "Falta el loop de drums (WAV o MIDI)\n";
        return 2;
    }

    // Zero stands for no stated tempo and makes openDrumLoop measure it.
    double bpm = 0.0;
    if (const auto error = statedTempo (a, bpm); error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 2;
    }

    const auto loop = openDrumLoop (juce::File::getCurrentWorkingDirectory().getChildFile (path), bpm);
    if (loop.error.isNotEmpty())
    {
        std::cerr << loop.error << "\n";
        return 1;
    }

    tq::Rhythm rhythm;
    std::vector<tq::Stroke> strokes;
    try
    {
        // The import gets the tempo already settled in `loop`, stated or measured, so the rhythm
        // and the printed tempo agree.
        rhythm = tq::importRhythm (loop.file, loop.bpm);
        strokes = tq::findStrokes (loop.file);
    }
    catch (const std::exception& e)
    {
        std::cerr << "Importacion: " << e.what() << "\n";
        return 1;
    }

    // The report ends its own last line; the JSON text does not, so it gets a newline here.
    std::cout << (a.has ("--json") ? json (loop, rhythm, strokes) : report (loop, rhythm, strokes)) << (a.has ("--json") ? "\n" : "");
    return 0;
}

} // namespace tq::cli
