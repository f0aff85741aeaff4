// Numbers in the saved state.

#include "StateNumbers.h"

#include "Model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace tq::state
{

namespace
{

// The framework's reader sums an exponent's digits in an int, which overflows
// past nine of them.
constexpr size_t longestReadableExponent = 9;

// A number in a list: no longer than any double needs to be written.
constexpr int longestListNumber = 32;

} // namespace

// Its reader's overflow is undefined, and in practice a wrapped exponent:
// "1e4294967297" read as 10. An exponent that long puts the number beyond any
// double either way, so its digits are read as eight nines instead, which the
// reader takes to infinity or to zero.
double doubleAttribute (const juce::XmlElement& e, const char* name, double fallback)
{
    if (! e.hasAttribute (name))
        return fallback;
    const auto& value = e.getStringAttribute (name);
    const std::string_view text (value.toRawUTF8(), value.getNumBytesAsUTF8());

    size_t i = 0;
    const auto skip = [&text, &i] (std::string_view chars)
    {
        while (i < text.size() && chars.find (text[i]) != std::string_view::npos)
            ++i;
    };
    skip (" \t\r\n");
    skip ("+-");
    skip ("0123456789.");
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        skip ("+-");
        skip ("0");
        const auto digits = i;
        skip ("0123456789");
        if (i - digits > longestReadableExponent)
            return juce::String (std::string (text.substr (0, digits)) + "99999999").getDoubleValue();
    }
    return value.getDoubleValue();
}

double readDouble (const juce::XmlElement& e, const char* name, double fallback)
{
    const double value = doubleAttribute (e, name, fallback);
    return std::isfinite (value) ? value : fallback;
}

double readDouble (const juce::XmlElement& e, const char* name, double fallback, double lo, double hi)
{
    return std::clamp (readDouble (e, name, fallback), lo, hi);
}

int readInt (const juce::XmlElement& e, const char* name, int fallback, int lo, int hi)
{
    return std::clamp (e.getIntAttribute (name, fallback), lo, hi);
}

int knownGenre (int written) noexcept
{
    return written > tq::classicGenre && written < tq::numGenres ? written : (int) tq::classicGenre;
}

// The framework writes a double with sixteen significant digits at most, which
// does not always read back as the same double: a note at 15.489999999999998
// comes back at 15.49, and one that ended exactly at the idea's end then
// reaches a hair past it and is cut on loading. Such a value is written with
// the shortest digits that read back exactly; every other one as the
// framework writes it, so the documents stay as they were.
juce::String exactly (double value)
{
    const auto written = juce::var (value).toString();
    if (! std::isfinite (value) || juce::exactlyEqual (written.getDoubleValue(), value))
        return written;
    char digits[32];
    const auto end = std::to_chars (digits, digits + sizeof (digits), value).ptr;
    return juce::String (digits, (size_t) (end - digits));
}

void setDouble (juce::XmlElement& e, const char* name, double value)
{
    e.setAttribute (name, exactly (value));
}

std::vector<std::vector<double>> readEntries (const juce::String& text, int fields, size_t maxEntries, int optionalFields)
{
    std::vector<std::vector<double>> entries;
    for (const auto& entry : juce::StringArray::fromTokens (text, ";", ""))
    {
        if (entry.trim().isEmpty())
            continue;
        const auto values = juce::StringArray::fromTokens (entry, ",", "");
        if ((values.size() != fields && values.size() != fields + optionalFields) || entries.size() >= maxEntries)
            return {};
        std::vector<double> numbers;
        for (const auto& value : values)
        {
            const auto t = value.trim();
            if (t.isEmpty() || t.length() > longestListNumber || ! t.containsOnly ("0123456789.-+eE"))
                return {};
            numbers.push_back (t.getDoubleValue());
            if (! std::isfinite (numbers.back()))
                return {};
        }
        entries.push_back (std::move (numbers));
    }
    return entries;
}

bool wholeIn (double value, int lo, int hi)
{
    return juce::exactlyEqual (value, std::round (value)) && value >= lo && value <= hi;
}

} // namespace tq::state
