// The saved state: one "VLOOM" XML document in the framework's binary wrapping.
// Reading trusts nothing: every number is checked or clamped, every list is
// bounded, and a document that is not ours leaves the state as it was.
//
// The root's attributes are in their table (StateAttributes.cpp); here the
// document is put together and taken apart: the attributes, the drum hits,
// the ideas, the arranged song, and whatever a document of another version
// carries that this one does not know.

#include "Document.h"
#include "StateAttributes.h"
#include "StateHardening.h"
#include "StateNotes.h"

#include <utility>

namespace tq::document
{

using namespace tq::state;

namespace
{

constexpr const char* documentTag = "VLOOM";
constexpr const char* hitTag = "hit";
constexpr const char* ideaTag = "idea";
constexpr const char* arrangementTag = "arrangement";

constexpr size_t maxHits = 5000;
constexpr int maxIdeas = 8;
static_assert (maxIdeas == Document::numIdeas, "a document holds at most the ideas there are");

// What a document may carry that this version does not know, kept to be saved
// again; far more than a newer version would add.
constexpr int maxUnknownAttributes = 256;
constexpr int maxUnknownElements = 256;

bool isKnownElement (const juce::XmlElement& e)
{
    return e.hasTagName (hitTag) || e.hasTagName (ideaTag) || e.hasTagName (arrangementTag);
}

} // namespace

void Document::save (juce::MemoryBlock& destData) const
{
    const juce::ScopedLock lock (stateLock);

    juce::XmlElement root (documentTag);
    StateAttributes::write (*this, root);
    for (const auto& attribute : kept.attributes)
        root.setAttribute (attribute.name, attribute.value.toString());

    for (const auto& hit : currentRhythm.hits)
        writeHit (*root.createNewChildElement (hitTag), hit);
    for (const auto& idea : ideas)
        writeNotes (*root.createNewChildElement (ideaTag), idea);
    if (hasSong())
        writeNotes (*root.createNewChildElement (arrangementTag), arrangedSong);
    for (const auto* element : kept.elements)
        root.addChildElement (new juce::XmlElement (*element));

    juce::AudioProcessor::copyXmlToBinary (root, destData);
}

bool Document::load (const void* data, int sizeInBytes)
{
    const auto xml = parseWrappedDocument (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (documentTag))
        return false;

    // The drums are re-read from their file, outside the lock: the analysis
    // may take a while. The path is only ever opened as a drum file.
    LoadProgress progress;
    StateAttributes::read (*this, *xml, LoadStep::loopFile, progress);
    tq::Rhythm restored;
    const auto& source = progress.loopPath;
    const bool sourceExists = juce::File::isAbsolutePath (source) && juce::File (source).existsAsFile();
    progress.loopRead = source.isEmpty();
    if (sourceExists)
    {
        try
        {
            restored = tq::importRhythm (juce::File (source), progress.loopTempo);
            progress.loopRead = true;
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
    for (const auto* element : xml->getChildWithTagNameIterator (hitTag))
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
    kept.source = progress.loopRead ? juce::String() : source;
    kept.sourceBpm = progress.loopTempo;

    kept.attributes.clear();
    for (int i = 0; i < xml->getNumAttributes() && kept.attributes.size() < maxUnknownAttributes; ++i)
        if (const auto name = xml->getAttributeName (i); ! StateAttributes::isKnown (name))
            kept.attributes.set (name, xml->getAttributeValue (i));
    kept.elements.clear();
    for (const auto* child : xml->getChildIterator())
        if (! child->isTextElement() && ! isKnownElement (*child) && kept.elements.size() < maxUnknownElements)
            kept.elements.add (keepable (*child).release());

    StateAttributes::read (*this, *xml, LoadStep::beforeIdeas, progress);

    int ideasRead = 0;
    for (const auto* idea : xml->getChildWithTagNameIterator (ideaTag))
    {
        if (ideasRead == maxIdeas)
            break;
        ideas[(size_t) ideasRead++] = readNotes (*idea);
    }
    progress.allIdeasRead = ideasRead == maxIdeas;
    if (! progress.allIdeasRead)
    {
        StateAttributes::read (*this, *xml, LoadStep::recomposingIdeas, progress);
        rebuild();
    }
    StateAttributes::read (*this, *xml, LoadStep::afterIdeas, progress);
    ideaHistory.clear();

    arrangedSong = tq::Song();
    if (const auto* arrangement = xml->getChildByName (arrangementTag))
        arrangedSong = readNotes (*arrangement);
    StateAttributes::read (*this, *xml, LoadStep::afterArrangement, progress);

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
    kept.sourceBpm = defaultTempo;
}

} // namespace tq::document
