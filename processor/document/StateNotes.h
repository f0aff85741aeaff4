#pragma once

// The elements of the saved state that hold notes and hits: an idea or the
// arranged song as its key, length and direction with its sections and notes,
// and a drum hit of the rhythm. A reader keeps what it can use and skips, one
// by one, the notes, sections and hits that it cannot.

#include "Engine.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tq::state
{

void writeNotes (juce::XmlElement& element, const tq::Song& song);
tq::Song readNotes (const juce::XmlElement& element);

void writeHit (juce::XmlElement& element, const tq::Accent& hit);
// Nothing for a hit outside the four bars.
std::optional<tq::Accent> readHit (const juce::XmlElement& element);

} // namespace tq::state
