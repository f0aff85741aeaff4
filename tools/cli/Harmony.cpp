/*
 * Analyses the harmony of one sample from the command line and prints the result. The command
 * checks its arguments first, resolves the path, and hands file and tempo to tq::analyseHarmony;
 * the single result then goes to one of two formatters, a Spanish table or JSON. Both only read
 * that result and return a string, so printing stays in the command. Messages about failures go to
 * stderr, with exit code 2 for a wrong call and 1 for a file that is absent or cannot be analysed.
 */
#include "Harmony.h"

#include "Engine.h"

#include <iostream>
#include <stdexcept>

namespace tq::cli
{
namespace
{

juce::String confidenceText (double confidence)
{
    return juce::String (confidence, 2);
}

juce::String report (const juce::File& file, const tq::Harmony& found)
{
    juce::String text;
    text << "Archivo: " << file.getFullPathName() << "\n";
    text << "Tonalidad: " << tq::keyName (found.key.root, found.key.minor) << " (confianza " << confidenceText (found.key.confidence)
         << ")\n";
    juce::StringArray others;
    for (const auto& k : found.alternatives)
        others.add (tq::keyName (k.root, k.minor) + " " + confidenceText (k.confidence));
    text << "Alternativas: " << others.joinIntoString (", ") << "\n";
    // An empty chord list ends the report after the key and its alternatives; the command still
    // returns 0.
    if (found.chords.empty())
    {
        text << "Acordes: sin tempo, no se cuentan compases (indica --bpm)\n";
        return text;
    }
    text << "Tempo de los compases: " << juce::String (found.bpm, 1) << " BPM\n\n";
    text << "  compas  segundo  acorde  grado\n";
    // The paddings follow the header: 8 characters to the end of "compas", 9 more to the end of
    // "segundo", then two spaces and 6 for "acorde".
    for (const auto& c : found.chords)
        text << juce::String (c.bar).paddedLeft (' ', 8) << juce::String (c.start, 2).paddedLeft (' ', 9) << "  "
             << tq::heardChordName (found.key, c).paddedRight (' ', 6) << "  "
             << tq::chordNumeral (tq::heardChord (found.key.root, found.key.minor, c), found.key.minor) << "\n";
    return text;
}

juce::String json (const tq::Harmony& found)
{
    const auto keyObject = [] (const tq::KeyEstimate& k)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("root", k.root);
        o->setProperty ("minor", k.minor);
        o->setProperty ("confidence", k.confidence);
        o->setProperty ("name", tq::keyName (k.root, k.minor));
        return juce::var (o);
    };
    const juce::var result = keyObject (found.key);
    // The key's own object doubles as the root of the document. This pointer is borrowed: `result`
    // holds the reference that keeps the object alive until the text is made.
    auto* document = result.getDynamicObject();
    juce::Array<juce::var> alternatives;
    for (const auto& k : found.alternatives)
        alternatives.add (keyObject (k));
    document->setProperty ("alternatives", alternatives);
    document->setProperty ("bpm", found.bpm);
    juce::Array<juce::var> chords;
    for (const auto& c : found.chords)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("bar", c.bar);
        o->setProperty ("start", c.start);
        o->setProperty ("root", c.root);
        o->setProperty ("minor", c.minor);
        o->setProperty ("degree", c.degree);
        // Numeral and name come from the same calls as in the table, so both outputs agree; "root"
        // and "minor" are the chord's fields unchanged.
        o->setProperty ("numeral", tq::chordNumeral (tq::heardChord (found.key.root, found.key.minor, c), found.key.minor));
        o->setProperty ("name", tq::heardChordName (found.key, c));
        chords.add (juce::var (o));
    }
    document->setProperty ("chords", chords);
    return juce::JSON::toString (result, juce::JSON::FormatOptions {}.withMaxDecimalPlaces (4));
}

} // namespace

int harmonyCommand (const Arguments& a)
{
    if (a.positional.isEmpty())
    {
        std::cerr << "Falta la muestra (MIDI o audio)\n";
        return 2;
    }
    double bpm = 0.0;
    if (const auto error = statedTempo (a, bpm); error.isNotEmpty())
    {
        std::cerr << error << "\n";
        return 2;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (a.positional[0]);
    if (! file.existsAsFile())
    {
        std::cerr << "No existe el archivo: " << file.getFullPathName() << "\n";
        return 1;
    }
    try
    {
        // Analysis finishes before anything reaches stdout, so a script never gets half a document
        // when it throws.
        const auto found = tq::analyseHarmony (file, bpm);
        std::cout << (a.has ("--json") ? json (found) + "\n" : report (file, found));
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "Muestra: " << e.what() << "\n";
        return 1;
    }
}

} // namespace tq::cli
