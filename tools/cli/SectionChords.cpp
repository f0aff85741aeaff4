/*
 * Turns a comma-separated list of word=chords entries into chord terms stored by section kind.
 * Each entry passes through word lookup, chord parsing in the key and conversion, and the first
 * failure ends the reading with a message.
 */
#include "SectionChords.h"

namespace tq::cli
{

juce::String readSectionChords (const juce::String& given, int root, bool minor, SectionChords& chosen)
{
    const auto refused = [&given] (const juce::String& why)
    {
        return "Valor no valido para --section-chords: " + given + " (" + why +
               "; por ejemplo coro=VI-VII-i-i,verso=i-iv-i-v; secciones verso, precoro, coro, puente; acordes como en --chords)";
    };
    const auto entries = juce::StringArray::fromTokens (given, ",", "");
    if (entries.isEmpty())
        return refused ("sin secciones");
    for (const auto& entry : entries)
    {
        const auto word = entry.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto kind = sectionKindFromWord (word);
        if (! kind)
            return refused ("seccion desconocida o que no lleva acordes propios: " + word);
        const auto written = entry.fromFirstOccurrenceOf ("=", false, false).trim();
        // Without "=", `word` is the whole entry and `written` is empty, so the entry is refused
        // here.
        const auto chords = entry.containsChar ('=') ? parseChordsInKey (written, root, minor) : std::nullopt;
        if (! chords)
            return refused ("acordes no validos para " + word + ": " + written);
        // Stored at once: a repeated section keeps its last chords, and entries before a refused
        // one stay.
        chosen[(size_t) *kind] = inKeyTerms (*chords, minor);
    }
    return {};
}

} // namespace tq::cli
