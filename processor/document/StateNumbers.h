#pragma once

// Numbers in the saved state. Read so that nothing a document says puts a
// value outside its range or makes it something other than a number, and
// written so that each one reads back as the same number.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace tq::state
{

// The attribute's number as the framework reads it, NaN and infinities
// included; `fallback` when the element has no such attribute.
double doubleAttribute (const juce::XmlElement& e, const char* name, double fallback);

// The attribute's number when it is finite, `fallback` when not; the second
// form holds it to lo...hi.
double readDouble (const juce::XmlElement& e, const char* name, double fallback);
double readDouble (const juce::XmlElement& e, const char* name, double fallback, double lo, double hi);

// The attribute's whole number held to lo...hi.
int readInt (const juce::XmlElement& e, const char* name, int fallback, int lo, int hi);

// A genre as a document gives it: one this program knows, or the classic
// genre for any other number. A genre idea is one of its genre's recipes.
int knownGenre (int written) noexcept;
inline constexpr int genreRecipes = 8;

// A double as the text that reads back as exactly that double.
juce::String exactly (double value);
void setDouble (juce::XmlElement& e, const char* name, double value);

// Short lists of numbers in one attribute: entries parted by semicolons, the
// numbers of an entry by commas. Each entry has `fields` numbers, or
// `fields + optionalFields`; none at all comes back when any entry is not
// that, is not plain finite numbers, or is one too many.
std::vector<std::vector<double>> readEntries (const juce::String& text, int fields, size_t maxEntries, int optionalFields = 0);

// Whether a number read from such a list is a whole number in lo...hi.
bool wholeIn (double value, int lo, int hi);

} // namespace tq::state
