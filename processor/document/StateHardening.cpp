// What stands between a saved state's bytes and the framework's XML parser.

#include "StateHardening.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tq::state
{

namespace
{

// The framework's mark in front of a wrapped document ("VC2!").
constexpr juce::uint32 wrappingMagic = 0x21324356;
// The magic, the text's length, and at least one byte of text.
constexpr int smallestWrapping = 9;
constexpr int wrappingHeader = 8;

// Deeper than any document we write by far; protects the recursive parser.
constexpr int maxNesting = 16;

// Whether the bytes are well-formed UTF-8: every lead byte followed by exactly
// its continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF. The framework's XML reader trusts its text to be UTF-8 and, on a
// broken sequence, reads past the end of it.
bool isWellFormedUtf8 (const juce::uint8* text, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t extra = 0;
        juce::uint32 codePoint = 0;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            codePoint = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            codePoint = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            codePoint = lead & 0x07u;
        }
        else
        {
            return false;
        }
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        const juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (codePoint < smallest[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// The XML text of a wrapped state, or an empty string when the bytes are not
// wrapped as the framework wraps them.
juce::String wrappedText (const void* data, int size)
{
    if (data == nullptr || size < smallestWrapping)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != wrappingMagic)
        return {};
    const auto length = (juce::uint32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || (juce::int64) length > (juce::int64) size - wrappingHeader)
        return {};
    if (! isWellFormedUtf8 (bytes + wrappingHeader, length))
        return {};
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + wrappingHeader), (int) length);
}

// Our documents are three levels deep, declare nothing, and hold no
// processing instruction but the XML declaration in front. Anything nested far
// deeper, carrying a document type with its entities, or with a processing
// instruction after the root element's start is refused before the parser
// sees it: the recursive parser would run out of stack, and text after an
// instruction inside an element (even a damaged one) sends it round in
// circles for ever.
bool plausibleDocument (const juce::String& text)
{
    const auto xml = text.toStdString();
    if (xml.find ("<!DOCTYPE") != std::string::npos || xml.find ("<!ENTITY") != std::string::npos)
        return false;

    const auto skipPast = [&xml] (size_t from, const char* end)
    {
        const auto found = xml.find (end, from);
        return found == std::string::npos ? xml.size() : found + std::strlen (end);
    };

    size_t rootStart = 0;
    while ((rootStart = xml.find ('<', rootStart)) != std::string::npos)
    {
        if (xml.compare (rootStart, 2, "<?") == 0)
            rootStart = skipPast (rootStart + 2, "?>");
        else if (xml.compare (rootStart, 4, "<!--") == 0)
            rootStart = skipPast (rootStart + 4, "-->");
        else
            break;
    }
    if (rootStart != std::string::npos && xml.find ("<?", rootStart) != std::string::npos)
        return false;

    int depth = 0;
    size_t i = 0;
    while ((i = xml.find ('<', i)) != std::string::npos)
    {
        if (xml.compare (i, 4, "<!--") == 0)
            i = skipPast (i + 4, "-->");
        else if (xml.compare (i, 9, "<![CDATA[") == 0)
            i = skipPast (i + 9, "]]>");
        else if (xml.compare (i, 2, "<?") == 0)
            i = skipPast (i + 2, "?>");
        else if (xml.compare (i, 2, "</") == 0)
        {
            depth = std::max (0, depth - 1);
            i = skipPast (i + 2, ">");
        }
        else
        {
            // A start tag: find its end past quoted attribute values.
            char quote = 0;
            size_t j = i + 1;
            for (; j < xml.size(); ++j)
            {
                const char c = xml[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            const bool selfClosing = j < xml.size() && j > i + 1 && xml[j - 1] == '/';
            if (! selfClosing && ++depth > maxNesting)
                return false;
            i = j;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseWrappedDocument (const void* data, int size)
{
    const auto text = wrappedText (data, size);
    if (text.isEmpty() || ! plausibleDocument (text))
        return nullptr;
    return juce::parseXML (text);
}

// The framework's writer breaks on text followed by an element inside one
// element.
std::unique_ptr<juce::XmlElement> keepable (const juce::XmlElement& element)
{
    auto copy = std::make_unique<juce::XmlElement> (element);
    std::vector<juce::XmlElement*> pending { copy.get() };
    while (! pending.empty())
    {
        auto* e = pending.back();
        pending.pop_back();
        if (e->getNumChildElements() == 0)
            continue;
        bool hasElements = false;
        for (auto* child : e->getChildIterator())
            hasElements = hasElements || ! child->isTextElement();
        if (! hasElements)
            continue;
        e->deleteAllTextElements();
        for (auto* child : e->getChildIterator())
            pending.push_back (child);
    }
    return copy;
}

} // namespace tq::state
