// The saved state: one "VLOOM" XML document in the framework's binary wrapping.
// Reading trusts nothing: every number is checked or clamped, every list is
// bounded, and a document that is not ours leaves the state as it was.

#include "Document.h"
#include "StateHardening.h"
#include "StateNotes.h"
#include "StateNumbers.h"

#include <optional>
#include <utility>

using namespace tq::state;

namespace
{

constexpr size_t maxHits = 5000;
constexpr int maxIdeas = 8;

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

// The version a document says it was written by: a whole number from 1 on,
// or 0 when it says none or something else.
int documentVersion (const juce::XmlElement& root)
{
    const auto text = root.getStringAttribute ("version").trim();
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return 0;
    return text.getIntValue();
}

// A sample's findings as short lists: its keys ("root,minor,confidence",
// the found key first, then the runners-up) and its chords by bar
// ("bar,start,root,minor,degree"), entries parted by semicolons.
constexpr size_t maxSampleKeys = 24;
constexpr size_t maxSampleChords = 256;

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
        writeHit (*root.createNewChildElement ("hit"), hit);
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
    const auto xml = parseWrappedDocument (data, sizeInBytes);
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
    for (const auto* element : xml->getChildWithTagNameIterator ("hit"))
    {
        if (currentRhythm.hits.size() >= maxHits)
            break;
        if (const auto hit = readHit (*element))
        {
            currentRhythm.hits.push_back (*hit);
            currentRhythm.onsets.push_back (hit->beat);
        }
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
