/*
 * Copies the state of a processor into a plain value and compares two such values field by field.
 * StateFuzz.cpp takes a snapshot after each accepted load and holds the state after a refused one
 * against it. A field added to ObservedState needs a line both in observe and in operator==, or a
 * change to it goes unnoticed.
 */
#include "ObservedState.h"

#include <cstring>

namespace tqfuzz
{
namespace
{

template <typename Number>
bool same (Number a, Number b)
{
    // Unlike ==, this finds a NaN equal to itself when the bits match, and tells 0.0 from -0.0.
    return std::memcmp (&a, &b, sizeof (Number)) == 0;
}

// Notes, sections and hits compare as the engine's value types do; the
// numbers beside them bit for bit.
template <typename Item>
bool same (const std::vector<Item>& a, const std::vector<Item>& b)
{
    return a == b;
}

bool same (const std::vector<double>& a, const std::vector<double>& b)
{
    // The sizes come first so that memcmp stays within both arrays, and the empty case skips it
    // because data() may then be null.
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (double)) == 0);
}

// Without this overload the single-number template would accept a Song and compare its raw bytes,
// vector pointers included.
bool same (const tq::Song& a, const tq::Song& b)
{
    return same (a.notes, b.notes) && same (a.sections, b.sections) && a.root == b.root && a.minor == b.minor && a.seed == b.seed &&
           same (a.fit, b.fit) && same (a.beats, b.beats) && a.direction == b.direction;
}

bool same (const tq::Rhythm& a, const tq::Rhythm& b)
{
    // The audio is compared by pointer, not by samples: an identical recording in another buffer
    // counts as a change.
    return same (a.onsets, b.onsets) && same (a.hits, b.hits) && same (a.sourceBpm, b.sourceBpm) && same (a.beats, b.beats) &&
           same (a.sampleRate, b.sampleRate) && same (a.seconds, b.seconds) && a.audio == b.audio && a.source == b.source &&
           a.description == b.description && a.imported == b.imported;
}

} // namespace

ObservedState observe (const TQProcessor& processor)
{
    ObservedState state;
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        state.ideas[(size_t) i] = processor.document().idea (i);
    state.arrangement = processor.document().arrangement();
    state.rhythm = processor.document().rhythm();
    state.settings = processor.document().musicalSettings();
    state.seed = processor.document().ideaSeed();
    state.variation = processor.document().ideaVariation();
    state.selected = processor.document().selected;
    state.scope = processor.document().scope;
    state.sectionIndex = processor.document().sectionIndex;
    state.preset = processor.switches().preset;
    // The load counter is part of the state, so a refused load that raised it would show as a
    // difference.
    state.loads = processor.document().stateLoadCount;
    state.bpm = processor.switches().bpm;
    state.gain = processor.switches().gain;
    for (size_t layer = 0; layer < state.layers.size(); ++layer)
        state.layers[layer] = processor.switches().layers[layer];
    state.sync = processor.switches().sync;
    state.loop = processor.switches().loop;
    state.drums = processor.switches().drums;
    state.effects = processor.switches().effects;
    state.playing = processor.switches().playing;
    // Only the number of undo steps is kept, not what they hold.
    state.undoSteps = processor.document().undoSteps();
    state.findings = processor.document().loadFindings();
    return state;
}

bool operator== (const ObservedState& a, const ObservedState& b)
{
    for (size_t i = 0; i < a.ideas.size(); ++i)
        if (! same (a.ideas[i], b.ideas[i]))
            return false;
    // Settings and findings are compared member by member, so a new member in either has to be
    // added here.
    return same (a.arrangement, b.arrangement) && same (a.rhythm, b.rhythm) && a.settings.style == b.settings.style &&
           a.settings.flow == b.settings.flow && a.settings.density == b.settings.density && a.settings.intent == b.settings.intent &&
           a.seed == b.seed && a.variation == b.variation && a.selected == b.selected && a.scope == b.scope &&
           a.sectionIndex == b.sectionIndex && a.preset == b.preset && a.loads == b.loads && same (a.bpm, b.bpm) && same (a.gain, b.gain) &&
           a.layers == b.layers && a.sync == b.sync && a.loop == b.loop && a.drums == b.drums && a.effects == b.effects &&
           a.playing == b.playing && a.undoSteps == b.undoSteps && a.findings.missingLoop == b.findings.missingLoop &&
           a.findings.version == b.findings.version && a.findings.newerVersion == b.findings.newerVersion &&
           a.findings.unknownVersion == b.findings.unknownVersion;
}

} // namespace tqfuzz
