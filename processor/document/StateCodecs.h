#pragma once

// The short texts some attributes of the saved state hold: the chosen chords,
// a sample's keys and chords, the locked layers and the shaped ideas. Each
// has its writer and its reader; a reader takes whatever a document says and
// gives back only what it can use.

#include "Document.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace tq::state
{

using tq::document::Document;

// Chosen chords: the key's own as their degrees 1...7 ("6-4-1-5"), others as
// numerals ("1-4-V-1", "1-bVII-4-1"), marked "propia:" when the user wrote
// them bar by bar rather than picked them from the list. Automatic when the
// text holds none that can be read; chords that this version does not list
// are the user's own.
juce::String progressionText (const tq::Progression& progression);
tq::Progression readProgression (const juce::String& text);

// The chords chosen for kinds of song section as "kind=chords" entries
// parted by semicolons ("coro=6-7-1-1;puente=4-5-bVII-1"), the kind by its
// word (verso, precoro, coro, puente), the chords as a chosen progression's.
// An entry that cannot be read is left out; the others are kept.
juce::String sectionChordsText (const tq::SectionChords& chosen);
tq::SectionChords readSectionChords (const juce::String& text);

// A sample's keys as "root,minor,confidence" entries parted by semicolons, the
// found key first, then the runners-up. None when any entry is unreadable.
juce::String keysText (const tq::Harmony& found);
std::vector<tq::KeyEstimate> readKeys (const juce::String& text);

// A sample's chords by bar as "bar,start,root,minor,degree" entries, and
// where the sound is more than a major or minor triad, its quality and
// colour after them. None when any entry is unreadable.
juce::String chordsText (const tq::Harmony& found);
std::vector<tq::BarChord> readChords (const juce::String& text);

// The locked layers as their numbers ("0,3": the motif and the bass).
juce::String locksText (const tq::LayerLocks& locks);
tq::LayerLocks readLocks (const juce::String& text);

// Each shaped idea as "index,take,steps", the others left out.
using IdeaShapes = std::array<Document::IdeaShape, Document::numIdeas>;
juce::String shapesText (const IdeaShapes& shapes);
IdeaShapes readShapes (const juce::String& text);

} // namespace tq::state
