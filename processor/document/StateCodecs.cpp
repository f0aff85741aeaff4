// The short texts some attributes of the saved state hold.

#include "StateCodecs.h"

#include "StateNumbers.h"

namespace tq::state
{

namespace
{

constexpr const char* ownChordsMark = "propia:";
// Far longer than four bars of numerals; a text this long is no progression.
constexpr int longestProgressionText = 80;

// The most keys and bar chords a sample's findings hold.
constexpr size_t maxSampleKeys = 24;
constexpr size_t maxSampleChords = 256;

// The fields of the list entries.
constexpr int keyFields = 3;         // root, minor, confidence
constexpr int chordFields = 5;       // bar, start, root, minor, degree
constexpr int chordDetailFields = 2; // quality, colour
constexpr int shapeFields = 3;       // index, take, steps

// More takes or steps of one idea than anyone makes.
constexpr int mostTakes = 1 << 20;

const char* flagText (bool on)
{
    return on ? "1" : "0";
}

} // namespace

juce::String progressionText (const tq::Progression& progression)
{
    juce::StringArray chords;
    for (const auto& chord : progression.chords)
        chords.add (chord.isKeyChord() ? juce::String (chord.degree + 1) : tq::chordNumeral (chord, true));
    return (progression.kind == tq::Progression::own ? ownChordsMark : "") + chords.joinIntoString ("-");
}

tq::Progression readProgression (const juce::String& written)
{
    auto text = written.trim();
    const bool own = text.startsWith (ownChordsMark);
    if (own)
        text = text.fromFirstOccurrenceOf (ownChordsMark, false, false);
    const auto chords = text.length() <= longestProgressionText && ! text.containsChar ('/') ? tq::parseChords (text) : std::nullopt;
    if (! chords)
        return {};
    return own ? tq::Progression { tq::Progression::own, *chords } : tq::chosenProgression (*chords);
}

juce::String sectionChordsText (const tq::SectionChords& chosen)
{
    juce::StringArray entries;
    for (int kind = 0; kind < tq::sectionKindCount; ++kind)
        if (const auto& chords = chosen[(size_t) kind]; chords && tq::takesChords (kind))
            entries.add (tq::sectionKindWord (kind) + "=" + progressionText ({ tq::Progression::named, *chords }));
    return entries.joinIntoString (";");
}

tq::SectionChords readSectionChords (const juce::String& text)
{
    tq::SectionChords chosen {};
    // A handful of kinds: a text far longer holds no such list.
    if (text.length() > tq::sectionKindCount * (longestProgressionText + 16))
        return chosen;
    for (const auto& entry : juce::StringArray::fromTokens (text, ";", ""))
    {
        const auto kind = tq::sectionKindFromWord (entry.upToFirstOccurrenceOf ("=", false, false));
        const auto chords = entry.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! kind || ! entry.containsChar ('=') || chords.length() > longestProgressionText || chords.containsChar ('/'))
            continue;
        if (const auto read = tq::parseChords (chords))
            chosen[(size_t) *kind] = *read;
    }
    return chosen;
}

juce::String keysText (const tq::Harmony& found)
{
    juce::StringArray entries;
    const auto add = [&entries] (const tq::KeyEstimate& k)
    { entries.add (juce::String (k.root) + "," + flagText (k.minor) + "," + exactly (k.confidence)); };
    add (found.key);
    for (const auto& k : found.alternatives)
        add (k);
    return entries.joinIntoString (";");
}

std::vector<tq::KeyEstimate> readKeys (const juce::String& text)
{
    auto keys = readEntries (text, keyFields, maxSampleKeys);
    // One unreadable key and none is kept.
    for (const auto& k : keys)
        if (! wholeIn (k[0], 0, 11) || ! wholeIn (k[1], 0, 1) || ! (k[2] >= 0.0 && k[2] <= 1.0))
        {
            keys.clear();
            break;
        }
    std::vector<tq::KeyEstimate> estimates;
    for (const auto& k : keys)
        estimates.push_back ({ (int) k[0], k[1] > 0.5, k[2] });
    return estimates;
}

juce::String chordsText (const tq::Harmony& found)
{
    juce::StringArray entries;
    for (const auto& c : found.chords)
    {
        auto entry = juce::String (c.bar) + "," + exactly (c.start) + "," + juce::String (c.root) + "," + flagText (c.minor) + "," +
                     juce::String (c.degree);
        const auto quality = tq::heardQuality (c);
        const auto plain = c.minor ? tq::ChordQuality::minor : tq::ChordQuality::major;
        if (quality != plain || c.colour != tq::ChordColour::triad)
            entry += "," + juce::String ((int) quality) + "," + juce::String ((int) c.colour);
        entries.add (entry);
    }
    return entries.joinIntoString (";");
}

// The quality and colour read are those this version's analysis finds:
// major to augmented, a triad or a seventh.
std::vector<tq::BarChord> readChords (const juce::String& text)
{
    auto chords = readEntries (text, chordFields, maxSampleChords, chordDetailFields);
    const auto plainQuality = [] (const std::vector<double>& c) { return c[3] > 0.5 ? 2 : 1; };
    for (const auto& c : chords)
    {
        const bool detailed = c.size() == (size_t) (chordFields + chordDetailFields);
        if (! wholeIn (c[0], 0, (int) maxSampleChords) || ! (c[1] >= 0.0) || ! wholeIn (c[2], 0, 11) || ! wholeIn (c[3], 0, 1) ||
            ! wholeIn (c[4], -1, 6) || (detailed && (! wholeIn (c[5], 1, 4) || ! wholeIn (c[6], 1, 4) || wholeIn (c[6], 2, 2))))
        {
            chords.clear(); // one unreadable chord and none is kept
            break;
        }
    }
    std::vector<tq::BarChord> barChords;
    for (const auto& c : chords)
    {
        const bool detailed = c.size() == (size_t) (chordFields + chordDetailFields);
        tq::BarChord chord { (int) c[0], c[1], (int) c[2], c[3] > 0.5, (int) c[4] };
        chord.quality = (tq::ChordQuality) (detailed ? (int) c[5] : plainQuality (c));
        chord.colour = detailed ? (tq::ChordColour) (int) c[6] : tq::ChordColour::triad;
        chord.minor = chord.quality == tq::ChordQuality::minor || chord.quality == tq::ChordQuality::diminished;
        barChords.push_back (chord);
    }
    return barChords;
}

juce::String locksText (const tq::LayerLocks& locks)
{
    juce::StringArray layers;
    for (int layer = 0; layer < tq::numLayers; ++layer)
        if (locks[(size_t) layer])
            layers.add (juce::String (layer));
    return layers.joinIntoString (",");
}

// Layers that do not exist are left out, the others kept.
tq::LayerLocks readLocks (const juce::String& text)
{
    tq::LayerLocks locks {};
    for (const auto& entry : readEntries (text.replaceCharacter (',', ';'), 1, (size_t) tq::numLayers))
        if (wholeIn (entry[0], 0, tq::numLayers - 1))
            locks[(size_t) entry[0]] = true;
    return locks;
}

juce::String shapesText (const IdeaShapes& shapes)
{
    juce::StringArray entries;
    for (size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].take != 0 || shapes[i].steps != 0)
            entries.add (juce::String ((int) i) + "," + juce::String (shapes[i].take) + "," + juce::String (shapes[i].steps));
    return entries.joinIntoString (";");
}

// Entries of ideas that do not exist, or with counts no one makes, are left
// out, the others kept.
IdeaShapes readShapes (const juce::String& text)
{
    IdeaShapes shapes {};
    for (const auto& e : readEntries (text, shapeFields, (size_t) Document::numIdeas))
        if (wholeIn (e[0], 0, Document::numIdeas - 1) && wholeIn (e[1], 0, mostTakes) && wholeIn (e[2], 0, mostTakes))
            shapes[(size_t) e[0]] = { (int) e[1], (int) e[2] };
    return shapes;
}

} // namespace tq::state
