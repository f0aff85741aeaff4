// The saved state: one "VLOOM" XML document in the framework's binary wrapping.
// Reading trusts nothing: every number is checked or clamped, every list is
// bounded, and a document that is not ours leaves the state as it was.

#include "Document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr size_t maxHits = 5000;
constexpr int maxIdeas = 8;
constexpr size_t maxNotes = 20000;
constexpr size_t maxSections = 32;

// Deeper than any document we write by far; protects the recursive parser.
constexpr int maxNesting = 16;

// What a document may carry that this version does not know, kept to be saved
// again; far more than a newer version would add.
constexpr int maxUnknownAttributes = 256;
constexpr int maxUnknownElements = 256;

// The attributes and elements of the root that this version reads or writes.
bool isKnownAttribute (const juce::String& name)
{
    static const juce::StringArray known { "version",  "seed",        "variation",    "selected",   "style",     "flow",        "density",
                                           "intent",   "bpm",         "preset",       "gain",       "sync",      "loop",        "drums",
                                           "effects",  "scope",       "sectionIndex", "source",     "sourceBpm", "description", "layer0",
                                           "layer1",   "layer2",      "layer3",       "layer4",     "root",      "minor",       "keyboard",
                                           "keyShift", "progression", "sample",       "sampleKeys", "sampleBpm", "sampleChords", "voicing",  "locks",       "ideaShapes",   "human" };
    return known.contains (name);
}

// Chosen chords: the key's own as their degrees 1...7 ("6-4-1-5"), others as
// numerals ("1-4-V-1", "1-bVII-4-1"), marked "propia:" when the user wrote
// them bar by bar rather than picked them from the list.
constexpr const char* ownChordsMark = "propia:";
constexpr int longestProgressionText = 80;

juce::String progressionText (const tq::Progression& progression)
{
    juce::StringArray chords;
    for (const auto& chord : progression.chords)
        chords.add (chord.isKeyChord() ? juce::String (chord.degree + 1) : tq::chordNumeral (chord, true));
    return (progression.kind == tq::Progression::own ? ownChordsMark : "") + chords.joinIntoString ("-");
}

// Automatic when the document names none or none that can be read; chords
// that this version does not list are the user's own.
tq::Progression readProgression (const juce::XmlElement& xml)
{
    auto text = xml.getStringAttribute ("progression").trim();
    const bool own = text.startsWith (ownChordsMark);
    if (own)
        text = text.fromFirstOccurrenceOf (ownChordsMark, false, false);
    const auto chords = text.length() <= longestProgressionText && ! text.containsChar ('/') ? tq::parseChords (text) : std::nullopt;
    if (! chords)
        return {};
    return own ? tq::Progression { tq::Progression::own, *chords } : tq::chosenProgression (*chords);
}

bool isKnownElement (const juce::XmlElement& e)
{
    return e.hasTagName ("hit") || e.hasTagName ("idea") || e.hasTagName ("arrangement");
}

// An element kept to be saved again, as the framework's writer can write it:
// it breaks on text followed by an element inside one element (mixed
// content, which no version of ours writes), so such text is dropped; text
// alone in an element stays.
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

// The version a document says it was written by: a whole number from 1 on,
// or 0 when it says none or something else.
int documentVersion (const juce::XmlElement& root)
{
    const auto text = root.getStringAttribute ("version").trim();
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return 0;
    return text.getIntValue();
}

// The attribute's number as the framework reads it. Its reader sums an
// exponent's digits in an int, which overflows past nine of them (undefined,
// and in practice a wrapped exponent: "1e4294967297" read as 10). An exponent
// that long puts the number beyond any double either way, so its digits are
// read as eight nines instead, which the reader takes to infinity or to zero.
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
        if (i - digits > 9)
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

// A sample's findings as short lists: its keys ("root,minor,confidence",
// the found key first, then the runners-up) and its chords by bar
// ("bar,start,root,minor,degree"), entries parted by semicolons.
constexpr size_t maxSampleKeys = 24;
constexpr size_t maxSampleChords = 256;

// The entries of such a list as numbers, each with `fields` of them; none at
// all when any entry is not that.
std::vector<std::vector<double>> readEntries (const juce::String& text, int fields, size_t maxEntries, int optionalFields = 0)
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
            if (t.isEmpty() || t.length() > 32 || ! t.containsOnly ("0123456789.-+eE"))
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

// What a document says of its sample; nothing when it names none. Findings
// that cannot be read are left out, and the path is kept.
std::optional<Document::Sample> readSample (const juce::XmlElement& xml)
{
    const auto path = xml.getStringAttribute ("sample");
    if (path.isEmpty())
        return std::nullopt;
    Document::Sample sample { path, {} };
    auto& found = sample.harmony;

    auto keys = readEntries (xml.getStringAttribute ("sampleKeys"), 3, maxSampleKeys);
    for (const auto& k : keys)
        if (! wholeIn (k[0], 0, 11) || ! wholeIn (k[1], 0, 1) || ! (k[2] >= 0.0 && k[2] <= 1.0))
            keys.clear();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const tq::KeyEstimate key { (int) keys[i][0], keys[i][1] > 0.5, keys[i][2] };
        if (i == 0)
            found.key = key;
        else
            found.alternatives.push_back (key);
    }
    if (keys.empty())
        return sample;

    found.bpm = readDouble (xml, "sampleBpm", 0.0, 0.0, 1000.0);
    // Each chord: bar, start, root, minor, degree, and where the sound is
    // more than a major or minor triad, its quality and colour.
    auto chords = readEntries (xml.getStringAttribute ("sampleChords"), 5, maxSampleChords, 2);
    const auto plainQuality = [] (const std::vector<double>& c) { return c[3] > 0.5 ? 2 : 1; };
    for (const auto& c : chords)
    {
        const bool detailed = c.size() == 7;
        if (! wholeIn (c[0], 0, (int) maxSampleChords) || ! (c[1] >= 0.0) || ! wholeIn (c[2], 0, 11) || ! wholeIn (c[3], 0, 1) ||
            ! wholeIn (c[4], -1, 6) || (detailed && (! wholeIn (c[5], 1, 4) || ! wholeIn (c[6], 1, 4) || wholeIn (c[6], 2, 2))))
            chords.clear();
    }
    for (const auto& c : chords)
    {
        const bool detailed = c.size() == 7;
        tq::BarChord chord { (int) c[0], c[1], (int) c[2], c[3] > 0.5, (int) c[4] };
        chord.quality = (tq::ChordQuality) (detailed ? (int) c[5] : plainQuality (c));
        chord.colour = detailed ? (tq::ChordColour) (int) c[6] : tq::ChordColour::triad;
        chord.minor = chord.quality == tq::ChordQuality::minor || chord.quality == tq::ChordQuality::diminished;
        found.chords.push_back (chord);
    }
    return sample;
}

// The locked layers as their numbers ("0,3": the motif and the bass).
juce::String locksText (const tq::LayerLocks& locks)
{
    juce::StringArray layers;
    for (int layer = 0; layer < tq::numLayers; ++layer)
        if (locks[(size_t) layer])
            layers.add (juce::String (layer));
    return layers.joinIntoString (",");
}

tq::LayerLocks readLocks (const juce::String& text)
{
    tq::LayerLocks locks {};
    for (const auto& entry : readEntries (text.replaceCharacter (',', ';'), 1, (size_t) tq::numLayers))
        if (wholeIn (entry[0], 0, tq::numLayers - 1))
            locks[(size_t) entry[0]] = true;
    return locks;
}

// Each shaped idea as "index,take,steps", the others left out.
juce::String shapesText (const std::array<Document::IdeaShape, Document::numIdeas>& shapes)
{
    juce::StringArray entries;
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].take != 0 || shapes[i].steps != 0)
            entries.add (juce::String ((int) i) + "," + juce::String (shapes[i].take) + "," + juce::String (shapes[i].steps));
    return entries.joinIntoString (";");
}

std::array<Document::IdeaShape, Document::numIdeas> readShapes (const juce::String& text)
{
    constexpr int mostTakes = 1 << 20;
    std::array<Document::IdeaShape, Document::numIdeas> shapes {};
    for (const auto& e : readEntries (text, 3, (size_t) Document::numIdeas))
        if (wholeIn (e[0], 0, Document::numIdeas - 1) && wholeIn (e[1], 0, mostTakes) && wholeIn (e[2], 0, mostTakes))
            shapes[(size_t) e[0]] = { (int) e[1], (int) e[2] };
    return shapes;
}

juce::String keysText (const tq::Harmony& found)
{
    juce::StringArray entries;
    const auto add = [&entries] (const tq::KeyEstimate& k)
    { entries.add (juce::String (k.root) + "," + (k.minor ? "1" : "0") + "," + exactly (k.confidence)); };
    add (found.key);
    for (const auto& k : found.alternatives)
        add (k);
    return entries.joinIntoString (";");
}

juce::String chordsText (const tq::Harmony& found)
{
    juce::StringArray entries;
    for (const auto& c : found.chords)
    {
        auto entry = juce::String (c.bar) + "," + exactly (c.start) + "," + juce::String (c.root) + "," + (c.minor ? "1" : "0") + "," +
                     juce::String (c.degree);
        const auto quality = tq::heardQuality (c);
        const auto plain = c.minor ? tq::ChordQuality::minor : tq::ChordQuality::major;
        if (quality != plain || c.colour != tq::ChordColour::triad)
            entry += "," + juce::String ((int) quality) + "," + juce::String ((int) c.colour);
        entries.add (entry);
    }
    return entries.joinIntoString (";");
}

void writeNotes (juce::XmlElement& element, const tq::Song& song)
{
    element.setAttribute ("root", song.root);
    element.setAttribute ("minor", song.minor ? 1 : 0);
    element.setAttribute ("seed", (int) song.seed);
    setDouble (element, "beats", song.beats);
    element.setAttribute ("direction", song.direction);
    setDouble (element, "fit", song.fit);

    // Children are put in front, last first: appending would walk the whole
    // child list for every note of a long song.
    for (auto section = song.sections.rbegin(); section != song.sections.rend(); ++section)
    {
        auto* s = new juce::XmlElement ("section");
        s->setAttribute ("name", section->name);
        s->setAttribute ("kind", section->kind);
        setDouble (*s, "start", section->start);
        setDouble (*s, "beats", section->beats);
        s->setAttribute ("locked", section->locked ? 1 : 0);
        s->setAttribute ("revision", section->revision);
        element.prependChildElement (s);
    }
    for (auto note = song.notes.rbegin(); note != song.notes.rend(); ++note)
    {
        auto* n = new juce::XmlElement ("n");
        setDouble (*n, "b", note->beat);
        setDouble (*n, "d", note->duration);
        n->setAttribute ("p", note->pitch);
        n->setAttribute ("v", note->velocity);
        n->setAttribute ("l", note->layer);
        element.prependChildElement (n);
    }
}

tq::Song readNotes (const juce::XmlElement& element)
{
    tq::Song song;
    song.root = readInt (element, "root", 0, 0, 11);
    song.minor = element.getBoolAttribute ("minor", true);
    song.seed = (unsigned int) element.getIntAttribute ("seed", 103);
    song.beats = readDouble (element, "beats", 16.0, 4.0, 1024.0);
    song.direction = readInt (element, "direction", 1, 1, 4);
    song.fit = readDouble (element, "fit", 0.0);

    for (const auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("n"))
        {
            if (song.notes.size() >= maxNotes)
                continue;
            const double b = doubleAttribute (*child, "b", 0.0);
            const double d = doubleAttribute (*child, "d", 0.0);
            const int p = child->getIntAttribute ("p", 0);
            const int l = child->getIntAttribute ("l", 0);
            if (! std::isfinite (b) || ! std::isfinite (d) || b < 0.0 || b >= song.beats || d <= 0.0 || p < 0 || p > 127 || l < 0 || l > 4)
                continue;
            song.notes.push_back ({ b, std::min (d, song.beats - b), p, std::clamp (child->getIntAttribute ("v", 0), 1, 127), l });
        }
        else if (child->hasTagName ("section"))
        {
            if (song.sections.size() >= maxSections)
                continue;
            tq::Section section;
            section.name = child->getStringAttribute ("name");
            section.kind = readInt (*child, "kind", 0, 0, 5);
            section.start = doubleAttribute (*child, "start", 0.0);
            section.beats = doubleAttribute (*child, "beats", 16.0);
            section.locked = child->getBoolAttribute ("locked", false);
            section.revision = child->getIntAttribute ("revision", 0);
            // Written as "not (fits)" so that NaN and infinities are refused too.
            if (! (section.start >= 0.0 && section.beats > 0.0 && section.start + section.beats <= song.beats))
                continue;
            song.sections.push_back (std::move (section));
        }
    }
    return song;
}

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
    if (data == nullptr || size < 9)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return {};
    const auto length = (juce::uint32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0 || (juce::int64) length > (juce::int64) size - 8)
        return {};
    if (! isWellFormedUtf8 (bytes + 8, length))
        return {};
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length);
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

void Document::save (juce::MemoryBlock& destData) const
{
    const juce::ScopedLock lock (stateLock);

    juce::XmlElement root ("VLOOM");
    root.setAttribute ("version", stateVersion);
    root.setAttribute ("seed", seed);
    root.setAttribute ("variation", variation);
    root.setAttribute ("selected", selected.load());
    root.setAttribute ("style", settings.style);
    root.setAttribute ("flow", settings.flow);
    root.setAttribute ("density", settings.density);
    root.setAttribute ("intent", settings.intent);
    setDouble (root, "bpm", switches.bpm.load());
    root.setAttribute ("preset", switches.preset.load());
    setDouble (root, "gain", (double) switches.gain.load());
    root.setAttribute ("sync", switches.sync.load() ? 1 : 0);
    root.setAttribute ("loop", switches.loop.load() ? 1 : 0);
    root.setAttribute ("drums", switches.drums.load() ? 1 : 0);
    root.setAttribute ("effects", switches.effects.load() ? 1 : 0);
    root.setAttribute ("scope", scope.load());
    root.setAttribute ("sectionIndex", sectionIndex.load());
    // A loop that was missing when the state was loaded is still the user's:
    // its path is saved again until another loop replaces it.
    const bool loopMissing = currentRhythm.source.isEmpty() && kept.source.isNotEmpty();
    root.setAttribute ("source", loopMissing ? kept.source : currentRhythm.source);
    setDouble (root, "sourceBpm", loopMissing ? kept.sourceBpm : currentRhythm.sourceBpm);
    root.setAttribute ("description", loopMissing ? kept.description : currentRhythm.description);
    for (int layer = 0; layer < tq::numLayers; ++layer)
        root.setAttribute ("layer" + juce::String (layer), switches.layers[(size_t) layer].load() ? 1 : 0);
    // Written only when in use, so that a project made without the keyboard
    // keeps the bytes it always had.
    if (switches.keyboard.load())
        root.setAttribute ("keyboard", 1);
    if (const int shift = switches.keyShift.load(); shift != 0)
        root.setAttribute ("keyShift", shift);
    if (! settings.progression.isAutomatic())
        root.setAttribute ("progression", progressionText (settings.progression));
    if (settings.voicing != tq::rootPositionVoicing)
        root.setAttribute ("voicing", settings.voicing);
    if (const auto text = locksText (locks); text.isNotEmpty())
        root.setAttribute ("locks", text);
    if (const auto text = shapesText (shapes); text.isNotEmpty())
        root.setAttribute ("ideaShapes", text);
    if (human != 0)
        root.setAttribute ("human", human);
    if (currentSample)
    {
        const auto& found = currentSample->harmony;
        root.setAttribute ("sample", currentSample->path);
        root.setAttribute ("sampleKeys", keysText (found));
        if (found.bpm > 0.0)
            setDouble (root, "sampleBpm", found.bpm);
        if (! found.chords.empty())
            root.setAttribute ("sampleChords", chordsText (found));
    }
    for (const auto& attribute : kept.attributes)
        root.setAttribute (attribute.name, attribute.value.toString());

    for (const auto& hit : currentRhythm.hits)
    {
        auto* h = root.createNewChildElement ("hit");
        setDouble (*h, "beat", hit.beat);
        setDouble (*h, "strength", (double) hit.strength);
        setDouble (*h, "low", (double) hit.low);
    }
    for (const auto& idea : ideas)
        writeNotes (*root.createNewChildElement ("idea"), idea);
    if (hasSong())
        writeNotes (*root.createNewChildElement ("arrangement"), arrangedSong);
    for (const auto* element : kept.elements)
        root.addChildElement (new juce::XmlElement (*element));

    juce::AudioProcessor::copyXmlToBinary (root, destData);
}

bool Document::load (const void* data, int sizeInBytes)
{
    const auto text = wrappedText (data, sizeInBytes);
    if (text.isEmpty() || ! plausibleDocument (text))
        return false;
    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName ("VLOOM"))
        return false;

    // The drums are re-read from their file, outside the lock: the analysis
    // may take a while. The path is only ever opened as a drum file.
    tq::Rhythm restored;
    const auto source = xml->getStringAttribute ("source");
    const bool sourceExists = juce::File::isAbsolutePath (source) && juce::File (source).existsAsFile();
    bool loopRead = source.isEmpty();
    if (sourceExists)
    {
        try
        {
            restored = tq::importRhythm (juce::File (source), readDouble (*xml, "sourceBpm", 140.0));
            loopRead = true;
        }
        catch (...)
        {
            restored = tq::Rhythm();
            restored.description = "No se pudo recargar WAV";
        }
    }

    const juce::ScopedLock lock (stateLock);
    currentRhythm = std::move (restored);
    currentRhythm.hits.clear();
    currentRhythm.onsets.clear();
    for (const auto* hit : xml->getChildWithTagNameIterator ("hit"))
    {
        if (currentRhythm.hits.size() >= maxHits)
            break;
        const double beat = doubleAttribute (*hit, "beat", 0.0);
        if (! (std::isfinite (beat) && beat >= 0.0 && beat < 16.0))
            continue;
        // Strength and low are shares of 0...1; the composer turns them into
        // velocities, so nothing outside that range may reach it.
        const auto strength = (float) readDouble (*hit, "strength", 0.7, 0.0, 1.0);
        const auto low = (float) readDouble (*hit, "low", 0.5, 0.0, 1.0);
        currentRhythm.hits.push_back ({ beat, strength, low });
        currentRhythm.onsets.push_back (beat);
    }
    if (! sourceExists && source.isNotEmpty())
        currentRhythm.description = "WAV ausente: importa otra vez para oirlo";

    kept.source = loopRead ? juce::String() : source;
    kept.sourceBpm = readDouble (*xml, "sourceBpm", 140.0);
    kept.description = xml->getStringAttribute ("description");
    kept.version = documentVersion (*xml);
    kept.newer = kept.version > stateVersion;
    kept.unknown = kept.version == 0;
    kept.attributes.clear();
    for (int i = 0; i < xml->getNumAttributes() && kept.attributes.size() < maxUnknownAttributes; ++i)
        if (const auto name = xml->getAttributeName (i); ! isKnownAttribute (name))
            kept.attributes.set (name, xml->getAttributeValue (i));
    kept.elements.clear();
    for (const auto* child : xml->getChildIterator())
        if (! child->isTextElement() && ! isKnownElement (*child) && kept.elements.size() < maxUnknownElements)
            kept.elements.add (keepable (*child).release());

    seed = xml->getIntAttribute ("seed", 103);
    variation = xml->getIntAttribute ("variation", 0);
    selected = readInt (*xml, "selected", 0, 0, numIdeas - 1);
    settings.style = readInt (*xml, "style", 0, 0, 4);
    settings.flow = readInt (*xml, "flow", 0, 0, 2);
    settings.density = readInt (*xml, "density", 1, 0, 2);
    settings.intent = readInt (*xml, "intent", tq::intentDevelop, 0, tq::numIntents - 1);
    settings.progression = readProgression (*xml);
    settings.voicing = readInt (*xml, "voicing", tq::rootPositionVoicing, 0, tq::numVoicings - 1);
    currentSample = readSample (*xml);
    switches.bpm = readDouble (*xml, "bpm", 140.0, tq::lowestBpm, tq::highestBpm);
    switches.preset = readInt (*xml, "preset", tq::pluckPreset, 0, tq::numPresets - 1);
    switches.gain = (float) readDouble (*xml, "gain", 0.5, 0.0, 0.8);
    switches.sync = xml->getBoolAttribute ("sync", false);
    switches.loop = xml->getBoolAttribute ("loop", true);
    switches.drums = xml->getBoolAttribute ("drums", true);
    switches.effects = xml->getBoolAttribute ("effects", true);
    for (int layer = 0; layer < tq::numLayers; ++layer)
        switches.layers[(size_t) layer] =
            xml->getBoolAttribute ("layer" + juce::String (layer), layer != tq::guideLayer); // the guide starts off
    switches.keyboard = xml->getBoolAttribute ("keyboard", false);
    switches.keyShift = readInt (*xml, "keyShift", 0, 0, 11);
    notifiedShift = switches.keyShift.load();

    int ideasRead = 0;
    for (const auto* idea : xml->getChildWithTagNameIterator ("idea"))
    {
        if (ideasRead == maxIdeas)
            break;
        ideas[(size_t) ideasRead++] = readNotes (*idea);
    }
    if (ideasRead < maxIdeas)
    {
        ideas[0].root = readInt (*xml, "root", 0, 0, 11);
        ideas[0].minor = xml->getBoolAttribute ("minor", true);
        rebuild();
    }

    // The takes and steps belong to the ideas saved with them.
    shapes = ideasRead == maxIdeas ? readShapes (xml->getStringAttribute ("ideaShapes")) : decltype (shapes) {};
    locks = readLocks (xml->getStringAttribute ("locks"));
    human = readInt (*xml, "human", 0, 0, 100);
    ideaHistory.clear();

    arrangedSong = tq::Song();
    if (const auto* arrangement = xml->getChildByName ("arrangement"))
        arrangedSong = readNotes (*arrangement);

    scope = hasSong() ? readInt (*xml, "scope", tq::ideaScope, tq::ideaScope, tq::songScope) : tq::ideaScope;
    sectionIndex = hasSong() ? readInt (*xml, "sectionIndex", 0, 0, (int) arrangedSong.sections.size() - 1) : 0;

    history.clear(); // an undo never crosses a load
    supersedeKeyChoices();
    switches.playing = false;
    switches.fadeTailsRequested = true;
    restartPlayback();
    ++stateLoadCount;
    return true;
}

Document::LoadFindings Document::loadFindings() const
{
    const juce::ScopedLock lock (stateLock);
    return { kept.source, kept.version, kept.newer, kept.unknown };
}

void Document::forgetMissingLoop()
{
    kept.source = {};
    kept.description = {};
    kept.sourceBpm = 140.0;
}
