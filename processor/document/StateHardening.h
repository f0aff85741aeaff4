#pragma once

// What stands between a saved state's bytes and the framework's XML parser,
// and between what a load keeps and the framework's XML writer. The parser
// trusts its input: broken UTF-8, deep nesting and some processing
// instructions make it read out of bounds, run out of stack or loop for
// ever, so such bytes never reach it.

#include <juce_core/juce_core.h>

#include <memory>

namespace tq::state
{

// The document in a state wrapped as the framework wraps one (a magic
// number, the text's length, the text), parsed; nothing when the bytes are
// not wrapped so, are not well-formed UTF-8, or hold text the parser must not
// see, or when the parser finds no document in them.
std::unique_ptr<juce::XmlElement> parseWrappedDocument (const void* data, int size);

// A copy of an element that the framework's writer can write again: text
// next to elements inside one element (mixed content, which no version of
// ours writes) is dropped; text alone in an element stays.
std::unique_ptr<juce::XmlElement> keepable (const juce::XmlElement& element);

} // namespace tq::state
