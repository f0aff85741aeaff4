#pragma once

// The --section-chords option of the song command: chords for kinds of
// section, "coro=VI-VII-i-i,verso=i-iv-i-v".

#include "Engine.h"

#include <juce_core/juce_core.h>

namespace tq::cli
{

// Reads the option's entries into `chosen`, the kind by its word (verso,
// precoro, coro, puente), the chords as --chords reads them in the key; the
// message for the first entry that cannot be read, or empty.
juce::String readSectionChords (const juce::String& given, int root, bool minor, SectionChords& chosen);

} // namespace tq::cli
