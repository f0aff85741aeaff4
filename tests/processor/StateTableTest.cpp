// The table of the saved document's root attributes. Every attribute goes
// through a save and a load: a value other than the one its absence gives is
// read, written as it was given, read into a fresh processor and written
// again as the same bytes. The table and the cases are checked against each
// other, so an attribute added to the table needs its case here (and an entry
// without its writer or reader does not build at all).

#include "PluginProcessor.h"
#include "StateAttributes.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tqtest;

namespace
{

// What else a document needs for an attribute to be read at all.
using Context = void (*) (juce::XmlElement&);

// An empty function rather than a null pointer, so the travel test can call the context of a case
// without checking for one.
void nothingElse (juce::XmlElement&) {}

// A song, which the view points into.
void withSong (juce::XmlElement& document)
{
    // The song comes out of a real save, so its element has the form the writer gives it. It is
    // made in a processor of its own, and the document under test gains nothing but the song.
    TQProcessor arranged;
    arranged.document().createArrangement();
    const auto arrangedDocument = documentOf (arranged);
    const auto* song = arrangedDocument->getChildByName ("arrangement");
    // A fatal assertion returns from this helper alone, which is possible because contexts return
    // void. The calling test goes on with a document that has no song, and the failure stays
    // recorded.
    ASSERT_NE (song, nullptr);
    // A deep copy, because the arranged document still owns the original and frees it when this
    // function ends. The receiving document takes ownership of the copy.
    document.addChildElement (new juce::XmlElement (*song));
}

// A loop that is not where the document says: its tempo and description are
// kept to be saved again.
void withMissingLoop (juce::XmlElement& document)
{
    document.setAttribute ("source", "/nonexistent/folder/loop.wav");
}

// Names a sample and none of its findings. The case for the keys uses this one, since it brings
// the keys itself.
void withSample (juce::XmlElement& document)
{
    document.setAttribute ("sample", "/home/productor/samples/riff.wav");
}

// A sample whose keys can be read: only then are its other findings.
void withSampleKeys (juce::XmlElement& document)
{
    withSample (document);
    document.setAttribute ("sampleKeys", "9,1,0.8125");
}

// No ideas: they are composed again, in the document's key.
void withoutIdeas (juce::XmlElement& document)
{
    // The first idea is looked up afresh on each pass, because removing an element with true also
    // deletes it and leaves the old pointer dangling. The loop ends when the lookup gives null.
    while (auto* idea = document.getChildByName ("idea"))
        document.removeChildElement (idea, true);
}

// Seventeen significant digits tell any two different doubles apart, so comparing these texts is
// as strict as comparing the numbers. 97.5 stays "97.5", while the double nearest to 0.1 reads
// "0.10000000000000001".
juce::String number (double value)
{
    return juce::String::formatted ("%.17g", value);
}

juce::String flag (bool on)
{
    return on ? "1" : "0";
}

// The slashes keep neighbouring fields from running together: root 9, minor, with a confidence of
// 0.8125 reads "9/1/0.8125".
juce::String keyText (const tq::KeyEstimate& key)
{
    return juce::String (key.root) + "/" + flag (key.minor) + "/" + number (key.confidence);
}

// A part of the sample's findings as text; no sample at all reads as a value of its own.
juce::String findings (TQProcessor& p, const std::function<juce::String (const tq::Harmony&)>& part)
{
    // One call serves both the test and the read, so the findings come from the same sample that
    // was checked.
    const auto sample = p.document().sample();
    return sample ? part (sample->harmony) : "(no sample)";
}

// What a save writes of an attribute that the processor shows nowhere else.
juce::String savedText (TQProcessor& p, const char* name)
{
    return documentOf (p)->getStringAttribute (name, "(none)");
}

// One row of the travel test: how to put an attribute into a document, and how to see what became
// of it. Holding the result as text lets a single loop compare numbers, switches and whole lists
// alike.
struct Case
{
    // Has to match the table's spelling exactly, since both tests look the attribute up by this
    // text.
    juce::String name;
    // Has to be spelled the way the writer spells it if the attribute is written, because the
    // saved text is compared character by character: "97.5" passes where "97.50" would not. It
    // also has to differ in effect from a missing attribute.
    juce::String value; // as the document gives it
    bool written;       // false: only read, from older documents
    // Runs before the attribute is set, and its additions are in both documents that the test
    // compares.
    Context context;
    // A std::function and not a plain pointer, because the layer cases capture their index.
    std::function<juce::String (TQProcessor&)> held; // what the processor makes of it
};

// The values lie inside their ranges, since a clamped one would be saved as something else: a gain
// of 0.25 stays below the limit of 0.8, and preset 4 below the highest, 5.
std::vector<Case> cases()
{
    // The version can only be "3" here. Saves write that number whatever was loaded, and a missing
    // version reads as 0, so the two still differ.
    std::vector<Case> all {
        { "version", "3", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().loadFindings().version); } },
        { "seed", "500", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().ideaSeed()); } },
        { "variation", "2", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().ideaVariation()); } },
        { "selected", "5", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().selected.load()); } },
        { "style", "3", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().musicalSettings().style); } },
        { "flow", "2", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().musicalSettings().flow); } },
        { "density", "2", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().musicalSettings().density); } },
        { "intent", "3", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().musicalSettings().intent); } },
        { "bpm", "97.5", true, nothingElse, [] (TQProcessor& p) { return number (p.switches().bpm.load()); } },
        { "preset", "4", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.switches().preset.load()); } },
        { "gain", "0.25", true, nothingElse, [] (TQProcessor& p) { return number (p.switches().gain.load()); } },
        { "sync", "1", true, nothingElse, [] (TQProcessor& p) { return flag (p.switches().sync.load()); } },
        { "loop", "0", true, nothingElse, [] (TQProcessor& p) { return flag (p.switches().loop.load()); } },
        { "drums", "0", true, nothingElse, [] (TQProcessor& p) { return flag (p.switches().drums.load()); } },
        { "effects", "0", true, nothingElse, [] (TQProcessor& p) { return flag (p.switches().effects.load()); } },
        { "scope", "2", true, withSong, [] (TQProcessor& p) { return juce::String (p.document().scope.load()); } },
        { "sectionIndex", "1", true, withSong, [] (TQProcessor& p) { return juce::String (p.document().sectionIndex.load()); } },
        { "source", "/nonexistent/folder/loop.wav", true, nothingElse,
          [] (TQProcessor& p) { return p.document().loadFindings().missingLoop; } },
        { "sourceBpm", "97.5", true, withMissingLoop, [] (TQProcessor& p) { return savedText (p, "sourceBpm"); } },
        { "description", "Mi loop", true, withMissingLoop, [] (TQProcessor& p) { return savedText (p, "description"); } },
        { "root", "9", false, withoutIdeas, [] (TQProcessor& p) { return juce::String (p.document().idea (0).root); } },
        { "minor", "0", false, withoutIdeas, [] (TQProcessor& p) { return flag (p.document().idea (0).minor); } },
        { "keyboard", "1", true, nothingElse, [] (TQProcessor& p) { return flag (p.switches().keyboard.load()); } },
        { "keyShift", "7", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.switches().keyShift.load()); } },
        { "progression", "propia:2-2-3-3", true, nothingElse,
          [] (TQProcessor& p)
          {
              // The kind goes into the text along with the four fields of the chords, so a
              // progression that comes back with the right chords under another kind still counts
              // as changed.
              const auto progression = p.document().musicalSettings().progression;
              auto text = juce::String ((int) progression.kind);
              for (const auto& chord : progression.chords)
                  text << " " << chord.degree << "/" << chord.accidental << "/" << (int) chord.quality << "/" << (int) chord.colour;
              return text;
          } },
        { "voicing", "1", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().musicalSettings().voicing); } },
        { "genre", "3", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().musicalSettings().genre); } },
        { "glideBend", "1", true, nothingElse, [] (TQProcessor& p) { return flag (p.switches().glideBend.load()); } },
        { "locks", "1,4", true, nothingElse,
          [] (TQProcessor& p)
          {
              // One digit for each lock in order, so it matters which layers are locked and not
              // just how many.
              juce::String text;
              for (const bool locked : p.document().layerLocks())
                  text << flag (locked);
              return text;
          } },
        { "sectionChords", "precoro=4-4-6-7;coro=6-7-1-1", true, withSong,
          [] (TQProcessor& p)
          {
              // Kinds without chords of their own add nothing. The kind's number stands before the
              // chords, so the same chords under another kind read differently.
              juce::String text;
              for (int kind = 0; kind < tq::sectionKindCount; ++kind)
                  if (const auto chords = p.document().sectionChords (kind))
                      text << kind << ":" << tq::progressionName (*chords, true) << " ";
              return text;
          } },
        { "ideaShapes", "3,2,1", true, nothingElse,
          [] (TQProcessor& p)
          {
              // All ideas are read although the value lists three numbers, so a shape that lands
              // on the wrong idea shows up.
              juce::String text;
              for (int i = 0; i < TQProcessor::numIdeas; ++i)
                  text << p.document().ideaShape (i).take << "/" << p.document().ideaShape (i).steps << " ";
              return text;
          } },
        { "human", "35", true, nothingElse, [] (TQProcessor& p) { return juce::String (p.document().humanFeel()); } },
        { "sample", "/home/productor/samples/riff.wav", true, nothingElse,
          [] (TQProcessor& p) { return p.document().sample() ? p.document().sample()->path : "(no sample)"; } },
        { "sampleKeys", "9,1,0.8125;0,0,0.1", true, withSample,
          [] (TQProcessor& p)
          {
              return findings (p,
                               [] (const tq::Harmony& found)
                               {
                                   // The main key comes first and the alternatives follow in their
                                   // order, so a swap between them changes the text.
                                   auto text = keyText (found.key);
                                   for (const auto& key : found.alternatives)
                                       text << " " << keyText (key);
                                   return text;
                               });
          } },
        { "sampleBpm", "92.5", true, withSampleKeys,
          [] (TQProcessor& p) { return findings (p, [] (const tq::Harmony& found) { return number (found.bpm); }); } },
        { "sampleChords", "1,0.0,9,1,0;2,2.5,2,1,3", true, withSampleKeys,
          [] (TQProcessor& p)
          {
              return findings (p,
                               [] (const tq::Harmony& found)
                               {
                                   // All seven fields of a chord are in the text, so losing any
                                   // one of them on the way through a save makes the comparison
                                   // fail.
                                   juce::String text;
                                   for (const auto& c : found.chords)
                                       text << c.bar << "/" << number (c.start) << "/" << c.root << "/" << flag (c.minor) << "/" << c.degree
                                            << "/" << (int) c.quality << "/" << (int) c.colour << " ";
                                   return text;
                               });
          } },
    };
    // The guide starts off, the other layers on.
    for (int layer = 0; layer < tq::numLayers; ++layer)
        all.push_back ({ "layer" + juce::String (layer), layer == tq::guideLayer ? "1" : "0", true, nothingElse,
                         [layer] (TQProcessor& p) { return flag (p.switches().layers[(size_t) layer].load()); } });
    return all;
}

// Checks the pairing in both directions: a table entry without a case fails in the first loop, a
// case without a table entry in the second.
TEST (StateTable, EveryAttributeHasItsCaseAndIsKnown)
{
    const auto table = tq::state::StateAttributes::all();
    const auto all = cases();
    for (const auto& attribute : table)
    {
        SCOPED_TRACE (attribute.name);
        EXPECT_NE (attribute.write, nullptr);
        EXPECT_NE (attribute.read, nullptr);
        EXPECT_TRUE (tq::state::StateAttributes::isKnown (attribute.name)) << "not kept as unknown";
        // Exactly one, not at least one: a forgotten case counts 0 and one entered twice counts 2,
        // and both fail.
        EXPECT_EQ (std::count_if (all.begin(), all.end(), [&attribute] (const Case& c) { return c.name == attribute.name; }), 1)
            << "one case for each attribute";
    }
    // Finds a case whose name is misspelled or whose attribute has left the table, which the count
    // above cannot see.
    for (const auto& c : all)
        EXPECT_TRUE (std::any_of (table.begin(), table.end(), [&c] (const tq::state::StateAttribute& a) { return c.name == a.name; }))
            << c.name << " is in the table";
    // A name outside the table has to be refused, or the checks above would also pass with a
    // lookup that accepts anything.
    EXPECT_FALSE (tq::state::StateAttributes::isKnown ("performance"));
}

// Four processors take part for each case: fresh supplies the base document, absent loads it
// without the attribute, p loads it with the attribute, and q loads what p saved.
TEST (StateTable, EveryAttributeTravelsThroughASaveAndALoad)
{
    // The loop keeps the returned vector alive until it ends, so the references to its cases stay
    // valid.
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name + "=" + c.value);
        TQProcessor fresh;
        auto document = documentOf (fresh);
        // The fatal assertions end the whole test, so later cases are not run after one fails. The
        // other checks let the loop go on.
        ASSERT_NE (document, nullptr);
        // The context is added before the copy is made, so the two documents differ in the tested
        // attribute alone. Added later, it could itself cause the difference the test looks for.
        c.context (*document);

        juce::XmlElement without (*document);
        // A fresh save already writes many of the attributes, bpm for one, so absence has to be
        // made by removing them.
        without.removeAttribute (c.name);
        TQProcessor absent;
        ASSERT_TRUE (load (absent, without));

        document->setAttribute (c.name, c.value);
        TQProcessor p;
        ASSERT_TRUE (load (p, *document));
        const auto held = c.held (p);
        // Were both the same, a reader that ignores the attribute would pass all the checks below.
        EXPECT_NE (held, c.held (absent)) << "a value other than the one its absence gives";

        // The raw bytes are kept because they are used three times: decoded to look at the
        // attribute, loaded into q, and compared with what q saves.
        const auto first = saved (p);
        const auto written = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());
        ASSERT_NE (written, nullptr);
        // An attribute that is only read from older documents must not come back in the save.
        if (c.written)
            EXPECT_EQ (written->getStringAttribute (c.name), c.value);
        else
            EXPECT_FALSE (written->hasAttribute (c.name));

        // A new processor, so whatever it holds of the attribute comes from the saved bytes and
        // not from an earlier load.
        TQProcessor q;
        ASSERT_TRUE (q.loadState (first.getData(), (int) first.getSize()));
        EXPECT_EQ (c.held (q), held);
        // Compares the whole block, so a change in any other attribute, in the order or in the
        // spelling of a number fails here too.
        EXPECT_EQ (saved (q), first);
    }
}

} // namespace
