/*
 * Gives the names and default presets that go with numeric ids, and tidies a song's notes in
 * place. The lookups accept any number: styles outside the listed cases take the default, while
 * pitch classes and layers are clamped to the ends of their tables. The tidying sorts, then
 * shortens, then erases, because shortening relies on the order and erasing on the final
 * durations.
 */
#include "Engine.h"
#include "SongTidy.h"

#include <algorithm>
#include <array>

namespace tq
{

juce::String styleName (int style)
{
    switch (style)
    {
    case 1:
        return "Urbano nocturno";
    case 2:
        return "Regueton clasico";
    case 3:
        return "Trap atmosferico";
    default:
        return "Rap melodico";
    }
}

juce::String noteName (int pitchClass)
{
    static constexpr std::array<const char*, 12> names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[(size_t) std::clamp (pitchClass, 0, 11)];
}

juce::String layerName (int layer)
{
    static constexpr std::array<const char*, numLayers> names { "Motivo", "Acordes", "Respuesta", "Bajo-808", "Guia vocal" };
    return names[(size_t) std::clamp (layer, 0, numLayers - 1)];
}

int defaultPreset (int style)
{
    switch (style)
    {
    case 1:
        return pluckPreset;
    case 2:
        return leadPreset;
    case 3:
        return bellPreset;
    default:
        return keysPreset;
    }
}

void clean (Song& song)
{
    auto& notes = song.notes;
    // Stable, so notes on the same beat keep their relative order.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.beat < b.beat; });

    for (size_t i = 0; i < notes.size(); ++i)
    {
        auto& note = notes[i];
        // A note starting at or after the song's end gets a duration of zero or less here and is
        // erased below.
        note.duration = std::min (note.duration, song.beats - note.beat);

        for (size_t j = i + 1; j < notes.size(); ++j)
        {
            const auto& later = notes[j];
            if (later.layer == note.layer && later.pitch == note.pitch)
            {
                // End just before the next attack of the same key, but never
                // shrink a note to nothing.
                const double gap = std::max (later.beat - note.beat - 0.015, 0.02);
                // A note at beat 1 lasting 1.5, with the same key again at beat 2, is cut to
                // 0.985; the minimum never lengthens one.
                note.duration = std::min (note.duration, gap);
                break;
            }
        }
    }

    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [&] (const Note& n) { return n.beat < 0.0 || n.beat >= song.beats || n.duration <= 0.0; }),
                 notes.end());
}

} // namespace tq
