// The elements of the saved state that hold notes and hits.

#include "StateNotes.h"

#include "StateNumbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq::state
{

namespace
{

// Far more than any idea or song the composer writes.
constexpr size_t maxNotes = 20000;
constexpr size_t maxSections = 32;

// A hit belongs to the four bars of the loop.
constexpr double loopBeats = 16.0;

} // namespace

void writeNotes (juce::XmlElement& element, const tq::Song& song)
{
    element.setAttribute ("root", song.root);
    element.setAttribute ("minor", song.minor ? 1 : 0);
    element.setAttribute ("seed", (int) song.seed);
    setDouble (element, "beats", song.beats);
    element.setAttribute ("direction", song.direction);
    setDouble (element, "fit", song.fit);
    // Classic material carries neither, as it always has.
    if (song.genre != tq::classicGenre)
        element.setAttribute ("genre", song.genre);
    if (song.recipe != 0)
        element.setAttribute ("recipe", song.recipe);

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
    song.genre = knownGenre (element.getIntAttribute ("genre", tq::classicGenre));
    const int recipe = element.getIntAttribute ("recipe", 0);
    song.recipe = song.genre != tq::classicGenre && recipe >= 0 && recipe < genreRecipes ? recipe : 0;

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

void writeHit (juce::XmlElement& element, const tq::Accent& hit)
{
    setDouble (element, "beat", hit.beat);
    setDouble (element, "strength", (double) hit.strength);
    setDouble (element, "low", (double) hit.low);
}

std::optional<tq::Accent> readHit (const juce::XmlElement& element)
{
    const double beat = doubleAttribute (element, "beat", 0.0);
    if (! (std::isfinite (beat) && beat >= 0.0 && beat < loopBeats))
        return std::nullopt;
    // Strength and low are shares of 0...1; the composer turns them into
    // velocities, so nothing outside that range may reach it.
    const auto strength = (float) readDouble (element, "strength", 0.7, 0.0, 1.0);
    const auto low = (float) readDouble (element, "low", 0.5, 0.0, 1.0);
    return tq::Accent { beat, strength, low };
}

} // namespace tq::state
