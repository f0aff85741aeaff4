#pragma once

// The attributes of the saved document's root element, in one table: each
// one's name, when a load reads it, its writer and its reader. A save writes
// them in the table's order, a load reads them step by step, and what a load
// keeps as unknown is whatever the table does not name, so an attribute is
// added in one place.

#include "PlayerSettings.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tq::document
{
class Document;
} // namespace tq::document

namespace tq::state
{

using tq::document::Document;

// The tempo read when a document names none, for the instrument and for the
// loop: the instrument's own starting tempo.
inline constexpr double defaultTempo = shared::PlayerSettings {}.bpm;

// The steps of a load, in the order it takes them. Most attributes depend on
// nothing but themselves; those that do are read once what they depend on is
// in place.
enum class LoadStep
{
    // Before the state's lock is taken: the drum file to read again, and the
    // tempo to read it at. Readers of this step fill in the progress only.
    loopFile,
    // What the ideas are composed from, and everything that depends on
    // nothing else.
    beforeIdeas,
    // Only when the document holds fewer ideas than there are: the key to
    // compose them all again in.
    recomposingIdeas,
    // Once the ideas are in place: composing them again starts their shapes
    // afresh, so the shapes saved with them come after.
    afterIdeas,
    // The view, which points into the arranged song.
    afterArrangement
};

// What a load has found so far that the reading of later attributes, or the
// load itself, depends on.
struct LoadProgress
{
    juce::String loopPath;           // the drum file the document names
    double loopTempo = defaultTempo; // the tempo the document gives it
    bool loopRead = false;           // that file was read again, or none was named
    bool allIdeasRead = false;       // the document holds every idea
    bool sampleKeysRead = false;     // the sample's keys could be read, and with them its other findings
};

// One attribute as its writer sees it: the root element and the name.
class AttributeOut final
{
public:
    AttributeOut (juce::XmlElement& root, const char* name) noexcept : element (root), attribute (name) {}
    void integer (int value);
    void flag (bool on); // 1 or 0
    void number (double value);
    void text (const juce::String& value);

private:
    juce::XmlElement& element;
    const char* attribute;
};

// One attribute as its reader sees it, with the number readers of the state
// bound to it: whatever the document says, a reader gets a value it can use.
class AttributeIn final
{
public:
    AttributeIn (const juce::XmlElement& root, const char* name) noexcept : element (root), attribute (name) {}
    juce::String text() const; // empty when the document has no such attribute
    int integer (int fallback) const;
    int integer (int fallback, int lo, int hi) const;
    bool flag (bool fallback) const;
    double number (double fallback) const; // finite, or the fallback
    double number (double fallback, double lo, double hi) const;

private:
    const juce::XmlElement& element;
    const char* attribute;
};

struct StateAttribute
{
    using Writer = void (*) (const Document&, AttributeOut&);
    using Reader = void (*) (Document&, const AttributeIn&, LoadProgress&);

    const char* name;
    LoadStep step;
    Writer write; // writes nothing when the attribute is not in use
    Reader read;
};

// The table, reached by the document's save and load (both under its lock,
// but for the step before it) and by the tests.
class StateAttributes final
{
public:
    struct Table
    {
        const StateAttribute* first;
        size_t count;
        const StateAttribute* begin() const noexcept { return first; }
        const StateAttribute* end() const noexcept { return first + count; }
        size_t size() const noexcept { return count; }
    };
    // Every attribute, in the order a save writes them.
    static Table all() noexcept;

    static bool isKnown (const juce::String& name);
    static void write (const Document& document, juce::XmlElement& root);
    static void read (Document& document, const juce::XmlElement& root, LoadStep step, LoadProgress& progress);

private:
    template <int layer>
    static constexpr StateAttribute layerAttribute() noexcept;
};

} // namespace tq::state
