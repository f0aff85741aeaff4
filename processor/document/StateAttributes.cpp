// The attributes of the saved document's root element.
//
// The table is in the order a save writes them, the order documents have
// always had them in, so that a save's bytes stay the same. A load reads them
// step by step (LoadStep), each step in the table's order. Within a step only
// a sample's findings depend on one another: they are read into the sample,
// and only once its keys could be read; the asserts below the table hold that
// order.

#include "StateAttributes.h"

#include "Document.h"
#include "StateCodecs.h"
#include "StateNumbers.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <type_traits>

namespace tq::state
{

void AttributeOut::integer (int value)
{
    element.setAttribute (attribute, value);
}

void AttributeOut::flag (bool on)
{
    element.setAttribute (attribute, on ? 1 : 0);
}

void AttributeOut::number (double value)
{
    setDouble (element, attribute, value);
}

void AttributeOut::text (const juce::String& value)
{
    element.setAttribute (attribute, value);
}

juce::String AttributeIn::text() const
{
    return element.getStringAttribute (attribute);
}

int AttributeIn::integer (int fallback) const
{
    return element.getIntAttribute (attribute, fallback);
}

int AttributeIn::integer (int fallback, int lo, int hi) const
{
    return readInt (element, attribute, fallback, lo, hi);
}

bool AttributeIn::flag (bool fallback) const
{
    return element.getBoolAttribute (attribute, fallback);
}

double AttributeIn::number (double fallback) const
{
    return readDouble (element, attribute, fallback);
}

double AttributeIn::number (double fallback, double lo, double hi) const
{
    return readDouble (element, attribute, fallback, lo, hi);
}

namespace
{

// Every entry is made with this: an attribute has its writer and its reader,
// refused by their types when either is left out (a null function pointer
// cannot be compared in a constant expression under every sanitizer).
template <typename Write, typename Read>
constexpr StateAttribute attribute (const char* name, LoadStep step, Write write, Read read) noexcept
{
    static_assert (! std::is_same_v<Write, std::nullptr_t> && ! std::is_same_v<Read, std::nullptr_t>,
                   "every attribute needs a writer and a reader");
    return { name, step, write, read };
}

// The writer of an attribute that a save never writes: it is only read.
void neverWritten (const Document&, AttributeOut&) {}

constexpr bool sameName (const char* a, const char* b) noexcept
{
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return *a == *b;
}

template <size_t count>
constexpr bool everyOneIsNamed (const StateAttribute (&entries)[count]) noexcept
{
    for (const auto& entry : entries)
        if (entry.name == nullptr || entry.name[0] == 0)
            return false;
    return true;
}

template <size_t count>
constexpr bool namesAreUnique (const StateAttribute (&entries)[count]) noexcept
{
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < i; ++j)
            if (sameName (entries[i].name, entries[j].name))
                return false;
    return true;
}

// Whether a load reads the first attribute before the second: in the same
// step and earlier in the table.
template <size_t count>
constexpr bool readBefore (const StateAttribute (&entries)[count], const char* first, const char* second) noexcept
{
    for (size_t i = 0; i < count; ++i)
        if (sameName (entries[i].name, first))
            for (size_t j = i + 1; j < count; ++j)
                if (sameName (entries[j].name, second))
                    return entries[j].step == entries[i].step;
    return false;
}

// The version a document says it was written by: a whole number from 1 on,
// or 0 when it says none or something else.
constexpr int longestVersionText = 9; // more digits may not fit an int

int versionIn (const juce::String& written)
{
    const auto text = written.trim();
    if (text.isEmpty() || text.length() > longestVersionText || ! text.containsOnly ("0123456789"))
        return 0;
    return text.getIntValue();
}

constexpr const char* layerNames[] = { "layer0", "layer1", "layer2", "layer3", "layer4" };

// What a document that names no value for a switch or a choice gets: a new
// instrument's, as the player's settings and the ideas' settings start.
constexpr shared::PlayerSettings player {};
constexpr tq::Settings ideas {};
static_assert (std::size (layerNames) == tq::numLayers, "one attribute for each layer's switch");

} // namespace

template <int layer>
constexpr StateAttribute StateAttributes::layerAttribute() noexcept
{
    return attribute (
        layerNames[layer], LoadStep::beforeIdeas,
        [] (const Document& d, AttributeOut& out) { out.flag (d.switches.layers[(size_t) layer].load()); },
        // The guide starts off.
        [] (Document& d, const AttributeIn& in, LoadProgress&)
        { d.switches.layers[(size_t) layer] = in.flag (player.layers[(size_t) layer]); });
}

StateAttributes::Table StateAttributes::all() noexcept
{
    using Step = LoadStep;

    // A loop that was missing when the state was loaded is still the user's:
    // its path, tempo and description are saved again until another loop
    // replaces it.
    static constexpr auto loopMissing = [] (const Document& d) { return d.currentRhythm.source.isEmpty() && d.kept.source.isNotEmpty(); };

    static constexpr StateAttribute entries[] = {
        attribute (
            "version", Step::beforeIdeas, [] (const Document&, AttributeOut& out) { out.integer (Document::stateVersion); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            {
                d.kept.version = versionIn (in.text());
                d.kept.newer = d.kept.version > Document::stateVersion;
                d.kept.unknown = d.kept.version == 0;
            }),
        attribute (
            "seed", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.seed); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.seed = in.integer (103); }),
        attribute (
            "variation", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.variation); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.variation = in.integer (0); }),
        attribute (
            "selected", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.selected.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.selected = in.integer (0, 0, Document::numIdeas - 1); }),
        attribute (
            "style", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.settings.style); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.settings.style = in.integer (ideas.style, 0, 4); }),
        attribute (
            "flow", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.settings.flow); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.settings.flow = in.integer (ideas.flow, 0, 2); }),
        attribute (
            "density", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.settings.density); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.settings.density = in.integer (ideas.density, 0, 2); }),
        attribute (
            "intent", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.settings.intent); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.settings.intent = in.integer (ideas.intent, 0, tq::numIntents - 1); }),
        attribute (
            "bpm", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.number (d.switches.bpm.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.switches.bpm = in.number (defaultTempo, tq::lowestBpm, tq::highestBpm); }),
        attribute (
            "preset", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.integer (d.switches.preset.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.switches.preset = in.integer (player.preset, 0, tq::numPresets - 1); }),
        attribute (
            "gain", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.number ((double) d.switches.gain.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.switches.gain = (float) in.number ((double) player.gain, 0.0, 0.8); }),
        attribute (
            "sync", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.flag (d.switches.sync.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.switches.sync = in.flag (player.sync); }),
        attribute (
            "loop", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.flag (d.switches.loop.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.switches.loop = in.flag (player.loop); }),
        attribute (
            "drums", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.flag (d.switches.drums.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.switches.drums = in.flag (player.drums); }),
        attribute (
            "effects", Step::beforeIdeas, [] (const Document& d, AttributeOut& out) { out.flag (d.switches.effects.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.switches.effects = in.flag (player.effects); }),
        // Without a song the view is the idea.
        attribute (
            "scope", Step::afterArrangement, [] (const Document& d, AttributeOut& out) { out.integer (d.scope.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.scope = d.hasSong() ? in.integer (tq::ideaScope, tq::ideaScope, tq::songScope) : tq::ideaScope; }),
        attribute (
            "sectionIndex", Step::afterArrangement, [] (const Document& d, AttributeOut& out) { out.integer (d.sectionIndex.load()); },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.sectionIndex = d.hasSong() ? in.integer (0, 0, (int) d.arrangedSong.sections.size() - 1) : 0; }),
        // The loop is read again from its file by the load itself, which
        // keeps its path and tempo when the file cannot be read.
        attribute (
            "source", Step::loopFile,
            [] (const Document& d, AttributeOut& out) { out.text (loopMissing (d) ? d.kept.source : d.currentRhythm.source); },
            [] (Document&, const AttributeIn& in, LoadProgress& progress) { progress.loopPath = in.text(); }),
        attribute (
            "sourceBpm", Step::loopFile,
            [] (const Document& d, AttributeOut& out) { out.number (loopMissing (d) ? d.kept.sourceBpm : d.currentRhythm.sourceBpm); },
            [] (Document&, const AttributeIn& in, LoadProgress& progress) { progress.loopTempo = in.number (defaultTempo); }),
        attribute (
            "description", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out) { out.text (loopMissing (d) ? d.kept.description : d.currentRhythm.description); },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.kept.description = in.text(); }),
        layerAttribute<0>(),
        layerAttribute<1>(),
        layerAttribute<2>(),
        layerAttribute<3>(),
        layerAttribute<4>(),
        // The key of a document with fewer ideas than there are, which are
        // composed again in it. Every idea carries its own key, and a save
        // writes them all.
        attribute ("root", Step::recomposingIdeas, neverWritten,
                   [] (Document& d, const AttributeIn& in, LoadProgress&) { d.ideas[0].root = in.integer (0, 0, 11); }),
        attribute ("minor", Step::recomposingIdeas, neverWritten,
                   [] (Document& d, const AttributeIn& in, LoadProgress&) { d.ideas[0].minor = in.flag (true); }),
        // From here on, what is written only when in use, so that a project
        // made without it keeps the bytes it always had.
        attribute (
            "keyboard", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.switches.keyboard.load())
                    out.integer (1);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.switches.keyboard = in.flag (player.keyboard); }),
        // The transposition loaded is one the host has been told of.
        attribute (
            "keyShift", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (const int shift = d.switches.keyShift.load(); shift != 0)
                    out.integer (shift);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            {
                d.switches.keyShift = in.integer (player.keyShift, 0, 11);
                d.notifiedShift = d.switches.keyShift.load();
            }),
        attribute (
            "progression", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (! d.settings.progression.isAutomatic())
                    out.text (progressionText (d.settings.progression));
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.settings.progression = readProgression (in.text()); }),
        attribute (
            "voicing", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.settings.voicing != tq::rootPositionVoicing)
                    out.integer (d.settings.voicing);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.settings.voicing = in.integer (ideas.voicing, 0, tq::numVoicings - 1); }),
        // A genre the document's program does not know writes classic ideas.
        attribute (
            "genre", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.settings.genre != tq::classicGenre)
                    out.integer (d.settings.genre);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.settings.genre = knownGenre (in.integer (ideas.genre)); }),
        // The chords chosen for kinds of the song's sections, read into the song.
        attribute (
            "sectionChords", Step::afterArrangement,
            [] (const Document& d, AttributeOut& out)
            {
                if (const auto text = sectionChordsText (d.arrangedSong.sectionChords); d.hasSong() && text.isNotEmpty())
                    out.text (text);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            { d.arrangedSong.sectionChords = d.hasSong() ? readSectionChords (in.text()) : tq::SectionChords {}; }),
        attribute (
            "glideBend", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.switches.glideBend.load())
                    out.integer (1);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.switches.glideBend = in.flag (false); }),
        attribute (
            "locks", Step::afterIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (const auto text = locksText (d.locks); text.isNotEmpty())
                    out.text (text);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.locks = readLocks (in.text()); }),
        // The takes and steps belong to the ideas saved with them.
        attribute (
            "ideaShapes", Step::afterIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (const auto text = shapesText (d.shapes); text.isNotEmpty())
                    out.text (text);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress& progress)
            { d.shapes = progress.allIdeasRead ? readShapes (in.text()) : IdeaShapes {}; }),
        attribute (
            "human", Step::afterIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.human != 0)
                    out.integer (d.human);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&) { d.human = in.integer (0, 0, 100); }),
        // The user's sample: its path, kept whatever else can be read, and
        // its findings, which are left out when its keys cannot be read.
        attribute (
            "sample", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.currentSample)
                    out.text (d.currentSample->path);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress&)
            {
                const auto path = in.text();
                d.currentSample = path.isEmpty() ? std::nullopt : std::optional<Document::Sample> (Document::Sample { path, {} });
            }),
        attribute (
            "sampleKeys", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.currentSample)
                    out.text (keysText (d.currentSample->harmony));
            },
            [] (Document& d, const AttributeIn& in, LoadProgress& progress)
            {
                if (! d.currentSample)
                    return;
                const auto keys = readKeys (in.text());
                if (keys.empty())
                    return;
                auto& found = d.currentSample->harmony;
                found.key = keys.front();
                found.alternatives.assign (keys.begin() + 1, keys.end());
                progress.sampleKeysRead = true;
            }),
        attribute (
            "sampleBpm", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.currentSample && d.currentSample->harmony.bpm > 0.0)
                    out.number (d.currentSample->harmony.bpm);
            },
            [] (Document& d, const AttributeIn& in, LoadProgress& progress)
            {
                if (d.currentSample && progress.sampleKeysRead)
                    d.currentSample->harmony.bpm = in.number (0.0, 0.0, 1000.0);
            }),
        attribute (
            "sampleChords", Step::beforeIdeas,
            [] (const Document& d, AttributeOut& out)
            {
                if (d.currentSample && ! d.currentSample->harmony.chords.empty())
                    out.text (chordsText (d.currentSample->harmony));
            },
            [] (Document& d, const AttributeIn& in, LoadProgress& progress)
            {
                if (d.currentSample && progress.sampleKeysRead)
                    d.currentSample->harmony.chords = readChords (in.text());
            }),
    };

    static_assert (everyOneIsNamed (entries), "every attribute has a name");
    static_assert (namesAreUnique (entries), "an attribute is named once");
    static_assert (readBefore (entries, "sample", "sampleKeys") && readBefore (entries, "sampleKeys", "sampleBpm") &&
                       readBefore (entries, "sampleKeys", "sampleChords"),
                   "a sample's findings are read into it, once its keys are");
    return { entries, std::size (entries) };
}

bool StateAttributes::isKnown (const juce::String& name)
{
    const auto table = all();
    return std::any_of (table.begin(), table.end(), [&name] (const StateAttribute& a) { return name == a.name; });
}

void StateAttributes::write (const Document& document, juce::XmlElement& root)
{
    for (const auto& a : all())
    {
        AttributeOut out (root, a.name);
        a.write (document, out);
    }
}

void StateAttributes::read (Document& document, const juce::XmlElement& root, LoadStep step, LoadProgress& progress)
{
    for (const auto& a : all())
        if (a.step == step)
            a.read (document, AttributeIn (root, a.name), progress);
}

} // namespace tq::state
