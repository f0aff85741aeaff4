/*
 * Saves, damages and reloads the processor's state and checks what comes back. Many of the tests
 * take a document as XML from a processor, change its attributes or children, load it and read the
 * result through document() and switches(). Others compare saved blocks byte for byte, which also
 * catches changes that no single check names. Data that must be refused goes to loadState as raw
 * blocks, either a damaged save or text put in the state's wrapping by wrappedText. Songs are
 * compared with sameSong, which allows for the rounding of numbers written as text.
 */
#include "PluginProcessor.h"
#include "support/DrumFiles.h"
#include "support/MusicFixtures.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

using namespace tqtest;

namespace
{

// Doubles travel as the framework's XML text, exact to about 15 digits.
bool same (double a, double b)
{
    // The tolerance is relative above 1 and absolute below it: at beat 200 it is 2e-10, at beat
    // 0.25 it is 1e-12. A NaN is not the same as anything, itself included, because the comparison
    // is then false.
    return std::abs (a - b) <= 1e-12 * std::max (1.0, std::abs (a));
}

// Compares notes and sections by position, so the same notes in another order count as a different
// song. Times and the fit get the tolerance of same; the other fields have to match exactly.
bool sameSong (const tq::Song& a, const tq::Song& b)
{
    // The sizes have to agree first, since the loops below index b by the length of a.
    if (a.notes.size() != b.notes.size() || a.sections.size() != b.sections.size())
        return false;
    for (size_t i = 0; i < a.notes.size(); ++i)
    {
        const auto& x = a.notes[i];
        const auto& y = b.notes[i];
        if (! same (x.beat, y.beat) || ! same (x.duration, y.duration) || x.pitch != y.pitch || x.velocity != y.velocity ||
            x.layer != y.layer)
            return false;
    }
    for (size_t i = 0; i < a.sections.size(); ++i)
    {
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];
        if (x.name != y.name || x.kind != y.kind || ! same (x.start, y.start) || ! same (x.beats, y.beats) || x.locked != y.locked ||
            x.revision != y.revision)
            return false;
    }
    return a.root == b.root && a.minor == b.minor && a.seed == b.seed && same (a.beats, b.beats) && a.direction == b.direction &&
           same (a.fit, b.fit);
}

// Document text in the state's wrapping, exactly as given.
juce::MemoryBlock wrappedText (const std::string& text)
{
    // The layout is a four-byte magic, a four-byte length, the text and a zero byte, so the block
    // is 9 bytes longer than the text. "<a>" gives 12 bytes with a length field of 3.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The length counts the text without its closing zero. The stream writes integers with the low
    // byte first, which is the order the wrapping test reads.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    // The stream may have given the block spare capacity, and flushing trims it to what was
    // written. This has to happen before the return, while the stream is still open on the block.
    out.flush();
    return block;
}

// Pins the saved form itself: first the frame around the text, then the start of the text, with
// the names, order and spelling of the attributes.
TEST (State, WrappedAsTheFrameworkDoes)
{
    TQProcessor p;
    const auto block = saved (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The frame takes 9 bytes. A smaller block would make the unsigned subtractions below wrap
    // round to huge lengths and the reads run past its end.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // A text of 1000 bytes makes a block of 1009, and the field then holds 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const juce::String text (reinterpret_cast<const char*> (bytes + 8), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    // The start tag closes right after layer4, so a fresh state has to leave out attributes such
    // as keyboard, keyShift and locks. A new attribute that is written at its default value would
    // fail here. The first 600 characters are shown on failure, enough to see the tag.
    EXPECT_TRUE (
        text.contains ("<VLOOM version=\"3\" seed=\"204\" variation=\"0\" selected=\"0\" style=\"0\" flow=\"0\" density=\"1\" "
                       "intent=\"0\" bpm=\"140.0\" preset=\"1\" gain=\"0.5\" sync=\"0\" loop=\"1\" drums=\"1\" effects=\"1\" "
                       "scope=\"0\" sectionIndex=\"0\" source=\"\" sourceBpm=\"140.0\" description=\"DEMO interno: importa tus drums\" "
                       "layer0=\"1\" layer1=\"1\" layer2=\"1\" layer3=\"1\" layer4=\"0\">"))
        << text.substring (0, 600);
}

// The values are set away from those of a fresh processor before saving, so a field that is not
// saved or not read shows as a default in the restored one.
TEST (State, AFreshStateRestoresIntoAnotherProcessor)
{
    TQProcessor original;
    original.document().generate (7, false, true);
    // In order: style 3, flow 2, density 0 and intent 1, as the checks below read them back.
    original.document().setMusicalSettings ({ 3, 2, 0, 1 });
    original.document().select (5);
    original.switches().bpm = 97.5;
    original.switches().gain = 0.3f;
    original.switches().preset = 4;
    original.switches().sync = true;
    original.switches().loop = false;
    original.switches().drums = false;
    original.switches().effects = false;
    original.switches().layers[1] = false;
    original.switches().layers[4] = true;
    // Set so that the last check means something: a transport that is running at the time of the
    // save must not be running after the load.
    original.switches().playing = true;

    TQProcessor restored;
    const auto block = saved (original);
    ASSERT_TRUE (restored.loadState (block.getData(), (int) block.getSize()));

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (sameSong (restored.document().idea (i), original.document().idea (i))) << i;
    EXPECT_EQ (restored.document().ideaSeed(), original.document().ideaSeed());
    // The one call to generate moved the variation from 0 to 1. This has to come back as a number,
    // apart from the ideas it produced.
    EXPECT_EQ (restored.document().ideaVariation(), 1);
    EXPECT_EQ (restored.document().selected.load(), 5);
    EXPECT_EQ (restored.document().musicalSettings().style, 3);
    EXPECT_EQ (restored.document().musicalSettings().flow, 2);
    EXPECT_EQ (restored.document().musicalSettings().density, 0);
    EXPECT_EQ (restored.document().musicalSettings().intent, 1);
    EXPECT_DOUBLE_EQ (restored.switches().bpm.load(), 97.5);
    EXPECT_FLOAT_EQ (restored.switches().gain.load(), 0.3f);
    EXPECT_EQ (restored.switches().preset.load(), 4);
    EXPECT_TRUE (restored.switches().sync.load());
    EXPECT_FALSE (restored.switches().loop.load());
    EXPECT_FALSE (restored.switches().drums.load());
    EXPECT_FALSE (restored.switches().effects.load());
    EXPECT_FALSE (restored.switches().layers[1].load());
    EXPECT_TRUE (restored.switches().layers[4].load());
    EXPECT_FALSE (restored.switches().playing.load()); // loading always stops the transport

    // Saving the restored state gives the same bytes again.
    EXPECT_EQ (saved (restored), block);
}

// A finite value beyond a limit goes to the nearest limit, while one that is not finite goes to
// the default: a bpm of 1e308 becomes 300, but inf becomes 140.
TEST (State, ValuesOutsideTheirRangesAreClamped)
{
    struct Case
    {
        const char* attribute;
        const char* value;
        // Runs inside the scope of the trace, so a failed check in it is reported with the
        // attribute and value it belongs to.
        std::function<void (TQProcessor&)> check;
    };
    // The long exponents are 2 to the 32nd plus a little. Cut to 32 bits, 1e4294967298 would
    // become 1e2, a believable tempo of 100, and 5e-0004294967297 would become 5e-1, a gain of
    // 0.5. The expected 140 and 0 differ from both.
    const Case cases[] = {
        { "gain", "1.0", [] (TQProcessor& p) { EXPECT_FLOAT_EQ (p.switches().gain.load(), 0.8f); } },
        { "gain", "nan", [] (TQProcessor& p) { EXPECT_FLOAT_EQ (p.switches().gain.load(), 0.5f); } },
        { "bpm", "10", [] (TQProcessor& p) { EXPECT_DOUBLE_EQ (p.switches().bpm.load(), 20.0); } },
        { "bpm", "1e308", [] (TQProcessor& p) { EXPECT_DOUBLE_EQ (p.switches().bpm.load(), 300.0); } },
        { "bpm", "inf", [] (TQProcessor& p) { EXPECT_DOUBLE_EQ (p.switches().bpm.load(), 140.0); } },
        // Exponents too long for the framework's number reader: infinity and zero, not a wrapped exponent.
        { "bpm", "1e4294967298", [] (TQProcessor& p) { EXPECT_DOUBLE_EQ (p.switches().bpm.load(), 140.0); } },
        { "gain", "5e-0004294967297", [] (TQProcessor& p) { EXPECT_FLOAT_EQ (p.switches().gain.load(), 0.0f); } },
        { "selected", "-4", [] (TQProcessor& p) { EXPECT_EQ (p.document().selected.load(), 0); } },
        { "selected", "99", [] (TQProcessor& p) { EXPECT_EQ (p.document().selected.load(), 7); } },
        { "preset", "9", [] (TQProcessor& p) { EXPECT_EQ (p.switches().preset.load(), 5); } },
        { "intent", "77", [] (TQProcessor& p) { EXPECT_EQ (p.document().musicalSettings().intent, 5); } },
        { "scope", "2", [] (TQProcessor& p) { EXPECT_EQ (p.document().scope.load(), 0); } }, // no song in the document
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.attribute << "=" << c.value);
        // A new processor for each row, so a value clamped in one row cannot pass for the result
        // of the next.
        TQProcessor p;
        auto xml = documentOf (p);
        xml->setAttribute (c.attribute, c.value);
        ASSERT_TRUE (load (p, *xml));
        c.check (p);
    }
}

// Takes its values as text, so that a test can give spellings a number could not carry, such as
// "nan" or an oversized exponent. The song owns the new element, and the pointer returned is for
// further changes only.
juce::XmlElement* addNote (juce::XmlElement& song, const char* b, const char* d, const char* p, const char* v, const char* l)
{
    auto* n = song.createNewChildElement ("n");
    n->setAttribute ("b", b);
    n->setAttribute ("d", d);
    n->setAttribute ("p", p);
    n->setAttribute ("v", v);
    n->setAttribute ("l", l);
    return n;
}

// Ten notes go in and three come out, in their order: the first, the one with velocity 0 and the
// one that is too long. A bad note costs itself and not its neighbours or the whole idea.
TEST (State, MalformedNotesAndSectionsAreSkippedOneByOne)
{
    TQProcessor p;
    auto xml = documentOf (p);
    auto* idea = xml->getChildByName ("idea");
    ASSERT_NE (idea, nullptr);
    // Clears the composed notes, so the counts below are of the notes added here.
    idea->deleteAllChildElements();
    addNote (*idea, "1.0", "0.5", "60", "90", "0");  // kept
    addNote (*idea, "16", "0.5", "60", "90", "0");   // at the song's end
    addNote (*idea, "2.0", "0", "60", "90", "0");    // no length
    addNote (*idea, "2.0", "0.5", "128", "90", "0"); // not a MIDI note
    addNote (*idea, "2.0", "0.5", "60", "90", "5");  // no such layer
    // NaN compares false with both ends of a range, so a test that asks whether a value is too
    // small or too large would let it through.
    addNote (*idea, "nan", "0.5", "60", "90", "0");
    // An endless duration drops the note, unlike the finite but overlong one below, which is
    // shortened.
    addNote (*idea, "3.0", "inf", "60", "90", "0");
    // The exponent is 2 to the 32nd plus 1. Cut to 32 bits it would be 1, which gives beat 10 and
    // a note that looks valid.
    addNote (*idea, "1e4294967297", "0.5", "60", "90", "0"); // far past the end, not at beat 10
    addNote (*idea, "4.0", "0.5", "62", "0", "1");           // velocity 0 loads as 1
    addNote (*idea, "15.0", "3.0", "64", "300", "2");        // cut at the end, velocity at most 127
    auto* section = idea->createNewChildElement ("section");
    section->setAttribute ("start", 12.0);
    // 12 + 8 is 20, past the end at 16. A section that overruns is dropped whole, where a note
    // would be cut.
    section->setAttribute ("beats", 8.0); // past the idea's 16 beats

    ASSERT_TRUE (load (p, *xml));
    const auto first = p.document().idea (0);
    // Fatal, because the lines below index the three notes.
    ASSERT_EQ (first.notes.size(), 3u);
    EXPECT_EQ (first.notes[0].pitch, 60);
    EXPECT_EQ (first.notes[1].velocity, 1);
    // The note starts at 15 and would end at 18; cut at 16, it keeps a length of 1.
    EXPECT_DOUBLE_EQ (first.notes[2].duration, 1.0);
    EXPECT_EQ (first.notes[2].velocity, 127);
    EXPECT_TRUE (first.sections.empty());
}

// A state saved, loaded and saved again is the same bytes: every double reads
// back as the same double, also where sixteen digits do not hold it (a note
// a hair before beat 15.49 that ends exactly at the idea's end, as the
// composer writes one).
TEST (State, SavedAgainAfterLoadingItIsTheSameBytes)
{
    // The nearest double below 15.49. Sixteen digits would round it to 15.49 and read back as its
    // neighbour.
    const double beat = std::nextafter (15.49, 0.0);
    char text[32];
    // Seventeen significant digits identify a double exactly, so the load starts from this very
    // beat.
    std::snprintf (text, sizeof (text), "%.17g", beat);

    TQProcessor p;
    auto xml = documentOf (p);
    auto* idea = xml->getChildByName ("idea");
    ASSERT_NE (idea, nullptr);
    idea->deleteAllChildElements();
    addNote (*idea, text, "0.6", "71", "80", "0");
    // This is what 0.1 + 0.2 gives in doubles. With sixteen digits it would be written as 0.3,
    // which is another double.
    addNote (*idea, "0.1", "0.30000000000000004", "60", "80", "1");
    ASSERT_TRUE (load (p, *xml));
    ASSERT_EQ (p.document().idea (0).notes.size(), 2u);
    // The first note would end at about 16.09, so loading cuts it to about 0.51. Beat and
    // shortened length are added again here, because rounding could push their sum past 16, and a
    // later load could then cut the note once more.
    const double end = p.document().idea (0).notes[0].beat + p.document().idea (0).notes[0].duration;
    ASSERT_LE (end, 16.0);

    const auto first = saved (p);
    TQProcessor q;
    ASSERT_TRUE (q.loadState (first.getData(), (int) first.getSize()));
    EXPECT_EQ (saved (q), first);
    const auto reloaded = q.document().idea (0);
    ASSERT_EQ (reloaded.notes.size(), 2u);
    // Exact equality on purpose: a comparison with a tolerance of a few steps would accept the
    // neighbouring double that this test is meant to catch.
    EXPECT_EQ (reloaded.notes[0].beat, beat);
    EXPECT_EQ (reloaded.notes[0].duration, p.document().idea (0).notes[0].duration);
    EXPECT_EQ (reloaded.notes[1].duration, 0.30000000000000004);
}

// Builds a song element by hand, with sections that follow one another without gaps over 240
// beats. The caller owns it until it is handed to a document.
std::unique_ptr<juce::XmlElement> tenSectionSong()
{
    auto song = std::make_unique<juce::XmlElement> ("arrangement");
    song->setAttribute ("beats", 240.0);
    // The lengths come from these starts: S1 runs from 16 to 48 and lasts 32 beats, and the last
    // section runs from 224 to the song's end and lasts 16.
    const double starts[10] = { 0, 16, 48, 64, 96, 128, 144, 176, 192, 224 };
    for (int i = 0; i < 10; ++i)
    {
        auto* s = song->createNewChildElement ("section");
        s->setAttribute ("name", "S" + juce::String (i));
        // Gives the kinds 0 to 5 and then 0 to 3 again, so kinds repeat among the ten sections.
        s->setAttribute ("kind", i % 6);
        s->setAttribute ("start", starts[i]);
        s->setAttribute ("beats", (i < 9 ? starts[i + 1] : 240.0) - starts[i]);
        // Locks S3 alone, so the flag has to come back on the right section.
        s->setAttribute ("locked", i == 3 ? 1 : 0);
    }
    addNote (*song, "100.5", "1", "67", "80", "0");
    return song;
}

TEST (State, ASongIsRestoredWithItsSectionsAndView)
{
    TQProcessor p;
    auto xml = documentOf (p);
    // The document takes ownership of the element, hence the release; keeping the pointer would
    // delete it twice.
    xml->addChildElement (tenSectionSong().release());
    xml->setAttribute ("scope", 1);
    // There are ten sections, so 12 is past the last one and has to load as 9.
    xml->setAttribute ("sectionIndex", 12);
    ASSERT_TRUE (load (p, *xml));

    const auto song = p.document().arrangement();
    ASSERT_EQ (song.sections.size(), 10u);
    EXPECT_TRUE (song.sections[3].locked);
    EXPECT_EQ (song.notes.size(), 1u);
    EXPECT_EQ (p.document().scope.load(), 1);
    EXPECT_EQ (p.document().sectionIndex.load(), 9);
    // The view is on the last section, so playback covers that section and not the song: it starts
    // at beat 224 and lasts 16 beats.
    EXPECT_EQ (p.document().playbackRange(), (std::pair { 224.0, 16.0 }));
}

TEST (State, FewerThanEightIdeasAreRecomposedFromTheDocument)
{
    TQProcessor p;
    auto xml = documentOf (p);
    // Takes children off the back until four are left, so at most four of the eight ideas remain.
    while (xml->getNumChildElements() > 4)
        xml->removeChildElement (xml->getChildElement (xml->getNumChildElements() - 1), true);
    xml->setAttribute ("seed", 500);
    xml->setAttribute ("variation", 2);
    xml->setAttribute ("style", 3);
    // The ideas still in the document are not kept beside new ones. All eight are compared with
    // fresh compositions, whose seeds rise by 193: idea 0 has 500, idea 1 has 693 and idea 7 has
    // 1851.
    ASSERT_TRUE (load (p, *xml));

    // The demonstration onsets are not stored: the composer falls back to its
    // eighth-note grid, in C minor when the document names no key.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE (
            sameSong (p.document().idea (i), tq::compose (tq::Rhythm {}, 0, true, 500u + 193u * (unsigned) i, 2, settings (3, 1 + i % 2))))
            << i;

    // The same document again, now with a key. It goes into the processor that has just composed
    // in C minor, so the key that was loaded has to replace the earlier one.
    xml->setAttribute ("root", 9);
    xml->setAttribute ("minor", 0);
    ASSERT_TRUE (load (p, *xml));
    EXPECT_EQ (p.document().idea (5).root, 9);
    EXPECT_FALSE (p.document().idea (5).minor);
}

// Only the description of the built-in rhythm comes back, without hits or onsets. The ideas do not
// suffer from it, since their notes are in the document and are not composed again.
TEST (State, TheDemonstrationRhythmIsNotStored)
{
    TQProcessor original;
    TQProcessor restored;
    const auto block = saved (original);
    ASSERT_TRUE (restored.loadState (block.getData(), (int) block.getSize()));
    const auto rhythm = restored.document().rhythm();
    EXPECT_TRUE (rhythm.hits.empty());
    EXPECT_TRUE (rhythm.onsets.empty());
    EXPECT_EQ (rhythm.description, "DEMO interno: importa tus drums");
    EXPECT_TRUE (sameSong (restored.document().idea (2), original.document().idea (2)));
}

TEST (State, SavedHitsReplaceTheRhythmAndAMissingDrumFileIsReported)
{
    TQProcessor p;
    auto xml = documentOf (p);
    xml->setAttribute ("source", "/nonexistent/folder/loop.wav");
    // Of the five hits, beat 17 and nan are dropped, which leaves 0.5, 3.25 and 6 in that order.
    for (const auto& [beat, strength] : { std::pair { "0.5", "0.9" }, std::pair { "17", "0.9" }, std::pair { "nan", "0.9" },
                                          std::pair { "3.25", "5" }, std::pair { "6", "" } })
    {
        auto* hit = xml->createNewChildElement ("hit");
        hit->setAttribute ("beat", beat);
        // An empty text here means that the attribute is left out, so the last hit tests the
        // default strength and not the reading of an empty one.
        if (juce::String (strength).isNotEmpty())
            hit->setAttribute ("strength", strength);
    }
    ASSERT_TRUE (load (p, *xml));

    const auto rhythm = p.document().rhythm();
    EXPECT_EQ (rhythm.description, "WAV ausente: importa otra vez para oirlo");
    EXPECT_EQ (rhythm.audio, nullptr);
    ASSERT_EQ (rhythm.hits.size(), 3u);
    EXPECT_DOUBLE_EQ (rhythm.hits[0].beat, 0.5);
    EXPECT_FLOAT_EQ (rhythm.hits[1].strength, 1.0f); // a share of 0...1
    // This hit has no strength and none of the hits has a low value, so 0.7 and 0.5 are what a
    // missing attribute gives.
    EXPECT_FLOAT_EQ (rhythm.hits[2].strength, 0.7f);
    EXPECT_FLOAT_EQ (rhythm.hits[2].low, 0.5f);
    // The onsets are not in the document; they follow from the hits that were kept.
    EXPECT_EQ (rhythm.onsets, (std::vector<double> { 0.5, 3.25, 6.0 }));
}

// A project opened where its drum file is not (a drive not mounted, another
// computer) keeps the file's path, tempo and description on every save, and
// plays the loop again once a later load finds it.
TEST (State, AMissingLoopIsNotForgottenAndPlaysAgainWhenItIsBack)
{
    ScratchFolder folder;
    const auto loop = folder.file ("loop.wav");
    writeWav (loop, drumAudio (2.0, 48000.0, strokeGrid (2.0, 0.25, 2)), 48000.0);
    TQProcessor original;
    original.document().importFile (loop);
    // The document from the time the loop was there. The later saves are compared with its path,
    // tempo and description.
    const auto first = documentOf (original);

    const auto away = folder.file ("away.wav");
    // Moved and not deleted, so that the very same file can come back to the same path later.
    ASSERT_TRUE (loop.moveFileTo (away));
    TQProcessor p;
    ASSERT_TRUE (load (p, *first));
    EXPECT_EQ (p.document().rhythm().description, "WAV ausente: importa otra vez para oirlo");
    EXPECT_EQ (p.document().rhythm().audio, nullptr);
    // The path is reported although the description now shows the message about the missing file.
    // That message must not be what gets saved, as the comparison below checks.
    EXPECT_EQ (p.document().loadFindings().missingLoop, loop.getFullPathName());

    // Saved twice over while the loop is away, after changes of the work.
    p.document().select (2);
    const auto second = documentOf (p);
    // A second processor that has never seen the loop, so what it saves can only come from the
    // document it was given. This catches details that last for one save and are lost on the next.
    TQProcessor reopened;
    ASSERT_TRUE (load (reopened, *second));
    const auto third = documentOf (reopened);
    for (const auto* xml : { second.get(), third.get() })
        for (const char* name : { "source", "sourceBpm", "description" })
            EXPECT_EQ (xml->getStringAttribute (name), first->getStringAttribute (name)) << name;

    // The loop is back: the next load plays it.
    ASSERT_TRUE (away.moveFileTo (loop));
    // Loaded into the processor that had reported the loop missing, so the old report has to be
    // cleared as well.
    ASSERT_TRUE (load (reopened, *third));
    EXPECT_NE (reopened.document().rhythm().audio, nullptr);
    EXPECT_TRUE (reopened.document().loadFindings().missingLoop.isEmpty());

    // Another loop imported in its place replaces it for good.
    ASSERT_TRUE (loop.moveFileTo (away));
    // Puts p back into the state of a missing loop, so that the import below has a remembered path
    // to replace.
    ASSERT_TRUE (load (p, *first));
    const auto other = folder.file ("other.wav");
    writeWav (other, drumAudio (2.0, 48000.0, strokeGrid (2.0, 0.5, 2)), 48000.0);
    p.document().importFile (other);
    // The remembered path must give way to the new one, or the next save would still point at the
    // old loop.
    EXPECT_EQ (documentOf (p)->getStringAttribute ("source"), other.getFullPathName());
    EXPECT_TRUE (p.document().loadFindings().missingLoop.isEmpty());
}

// The version a document names: this one's and older ones load as they are;
// a newer one loads what this version knows; none or a damaged one loads
// what can be read. What this version does not know is saved again as it was.
TEST (State, DocumentsOfOtherVersionsLoadWhatIsKnownAndKeepTheRest)
{
    struct Case
    {
        const char* version; // nullptr: no version attribute
        // What the findings report as the version, 0 where none could be read.
        int read;
        bool newer, unknown;
    };
    // Whole numbers above 3 count as newer. A missing version, a word, a negative number, a
    // fraction and a number too large for an int all read as 0 and as unknown, not as newer.
    for (const auto& c : { Case { "3", 3, false, false }, Case { "2", 2, false, false }, Case { "4", 4, true, false },
                           Case { "17", 17, true, false }, Case { nullptr, 0, false, true }, Case { "tres", 0, false, true },
                           Case { "-1", 0, false, true }, Case { "99999999999999999999", 0, false, true }, Case { "3.5", 0, false, true } })
    {
        SCOPED_TRACE (c.version != nullptr ? c.version : "(none)");
        TQProcessor source;
        // Idea 6 is not the one a fresh processor has selected, so the check below shows that the
        // attribute was read whatever the version says.
        source.document().select (6);
        auto xml = documentOf (source);
        if (c.version != nullptr)
            xml->setAttribute ("version", c.version);
        else
            xml->removeAttribute ("version");
        // What a later version might add: a switch, and an element of its own.
        xml->setAttribute ("keyboard", "1");
        // Has attributes, a nested element and an element holding nothing but text, so the
        // comparison further down covers the whole depth. The pointer stays valid because xml owns
        // the element until the end of this pass.
        auto* future = xml->createNewChildElement ("performance");
        future->setAttribute ("take", 2);
        future->createNewChildElement ("key")->setAttribute ("n", 40);
        future->createNewChildElement ("note")->addTextElement ("for the drummer");

        TQProcessor p;
        ASSERT_TRUE (load (p, *xml));
        EXPECT_EQ (p.document().selected.load(), 6) << "what it knows is read";
        EXPECT_EQ (p.document().idea (6).notes.size(), source.document().idea (6).notes.size());
        const auto found = p.document().loadFindings();
        EXPECT_EQ (found.version, c.read);
        EXPECT_EQ (found.newerVersion, c.newer);
        EXPECT_EQ (found.unknownVersion, c.unknown);

        // Saved after a change: the unknown parts are still there, once.
        p.document().select (1);
        const auto again = documentOf (p);
        // A save names the version that wrote it, not the one that was loaded, even after a
        // document of version 17.
        EXPECT_EQ (again->getStringAttribute ("version"), "3");
        EXPECT_EQ (again->getStringAttribute ("keyboard"), "1");
        // The same number of children as before: an element lost would make it smaller, one kept
        // twice would make it larger.
        ASSERT_EQ (again->getNumChildElements(), xml->getNumChildElements());
        const auto* kept = again->getChildByName ("performance");
        ASSERT_NE (kept, nullptr);
        // With false, the order of the attributes has to match too.
        EXPECT_TRUE (kept->isEquivalentTo (future, false));

        // Text between elements, which the framework's writer cannot put on
        // one line, is the one thing dropped: the save stays whole.
        {
            // Here the text stands beside a child element. The note above held text alone, and
            // that is kept.
            auto mixed = documentOf (p);
            auto* odd = mixed->createNewChildElement ("odd");
            odd->addTextElement ("before");
            odd->createNewChildElement ("inner")->setAttribute ("x", "1");
            TQProcessor q;
            ASSERT_TRUE (load (q, *mixed));
            const auto written = documentOf (q);
            ASSERT_NE (written, nullptr);
            const auto* keptOdd = written->getChildByName ("odd");
            ASSERT_NE (keptOdd, nullptr);
            // Dropping the text must not take the elements next to it along.
            EXPECT_NE (keptOdd->getChildByName ("inner"), nullptr);
            EXPECT_TRUE (keptOdd->getAllSubText().isEmpty());
        }

        // And they stay the same through further loads and saves.
        TQProcessor next;
        ASSERT_TRUE (load (next, *again));
        // The bytes of a second generation equal those of the first, so unknown parts neither pile
        // up nor move from save to save.
        EXPECT_EQ (saved (next), saved (p));
    }
}

// Each block is offered both ways, through loadState and through setStateInformation, and the
// state is compared once at the end. A single block that changed anything would show in that last
// comparison.
TEST (State, DataThatIsNotADocumentLeavesTheStateAlone)
{
    TQProcessor p;
    // Moves the state away from its defaults, so that a refused load which resets the processor is
    // noticed as well.
    p.document().generate (4, true, true);
    p.switches().bpm = 111.0;
    const auto before = saved (p);

    std::vector<juce::MemoryBlock> bad;
    bad.emplace_back();                                        // empty
    // The frame still starts with the right magic, but its length field names more text than the
    // block has left.
    bad.emplace_back (before.getData(), before.getSize() / 2); // truncated
    {
        auto wrongMagic = before;
        static_cast<char*> (wrongMagic.getData())[0] = 'X';
        bad.push_back (wrongMagic);
    }
    {
        auto wrongLength = before;
        // Byte 6 is the third byte of the length, so 0x7f there adds about 8.3 million to the
        // count, far more than the block holds.
        static_cast<juce::uint8*> (wrongLength.getData())[6] = 0x7f;
        bad.push_back (wrongLength);
    }
    {
        juce::XmlElement other ("NOTVLOOM");
        juce::MemoryBlock block;
        // Correctly wrapped and well formed, so the name of the root element is the one thing
        // wrong with it.
        juce::AudioProcessor::copyXmlToBinary (other, block);
        bad.push_back (block);
    }
    {
        // Deeply nested elements: refused before parsing.
        std::string deep ("<VLOOM>");
        // None of the 100000 elements is closed. A parser that calls itself for each level could
        // run out of stack here.
        for (int i = 0; i < 100000; ++i)
            deep += "<a>";
        bad.push_back (wrappedText (deep));
    }
    // A document type that defines its own entity is refused, even though the element that uses it
    // has the right name.
    bad.push_back (wrappedText ("<?xml version=\"1.0\"?><!DOCTYPE VLOOM [<!ENTITY a \"aaaaaaaaaa\">]><VLOOM bpm=\"&a;\"/>"));
    // Text after a processing instruction inside an element, or after one
    // that ends a damaged tag: the parser would go round in circles.
    bad.push_back (wrappedText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><VLOOM bpm=\"90\"><?xml version=\"1.0\"?>8\"/></VLOOM>"));
    bad.push_back (wrappedText ("<VLOOM><idea><?pi?> text </idea></VLOOM>"));
    bad.push_back (wrappedText ("<VLOOM><hit beat=\"1.0\"/<?xml version=\"1.0\"?>9\" low=\"0.0\"/></VLOOM>"));
    {
        // A real document with a run of broken UTF-8 inside an element: the
        // text decoder would read past the end of the parser's buffer.
        auto broken = before;
        auto* bytes = static_cast<juce::uint8*> (broken.getData());
        // 0xee opens a three-byte character, and another 0xee cannot continue it. The length of
        // the block stays as it was, so the wrapping still matches, and the loop stops short of
        // the closing zero byte.
        for (size_t j = 700; j < 706 && j < broken.getSize() - 1; ++j)
            bytes[j] = 0xee;
        bad.push_back (broken);
    }
    // A fixed seed, so the same noise is made on each run and a failing case number can be found
    // again.
    std::mt19937 random (7);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock noise ((size_t) (random() % 4096));
        for (size_t j = 0; j < noise.getSize(); ++j)
            static_cast<juce::uint8*> (noise.getData())[j] = (juce::uint8) random();
        // Half of the blocks get past the check of the magic and reach the later ones, which pure
        // noise would hardly do. The size check leaves room for the eight-byte header that is
        // written into.
        if (i % 2 == 0 && noise.getSize() > 8)
            static_cast<juce::uint32*> (noise.getData())[0] = 0x21324356; // random, but with the state's magic
        bad.push_back (noise);
    }

    for (size_t i = 0; i < bad.size(); ++i)
    {
        const auto& block = bad[i];
        EXPECT_FALSE (p.loadState (block.getData(), (int) block.getSize())) << "case " << i;
        // The host's entry point gives no result, so the comparison below is what shows that it
        // left the state alone.
        p.setStateInformation (block.getData(), (int) block.getSize());
    }
    EXPECT_EQ (saved (p), before);
}

// Lists longer than their limit are cut, and the load still succeeds: 100000 notes become 20000,
// 40 sections become 32 and 6000 hits become 5000.
TEST (State, OversizedListsAreBounded)
{
    TQProcessor p;
    auto xml = documentOf (p);
    auto* idea = xml->getChildByName ("idea");
    idea->deleteAllChildElements();
    // Built from the back: appending walks the whole child list every time.
    for (int i = 0; i < 40; ++i)
    {
        auto* s = new juce::XmlElement ("section");
        s->setAttribute ("start", 0.0);
        s->setAttribute ("beats", 4.0);
        // The idea takes ownership of the element. The notes are put in front afterwards, so the
        // sections stand behind all 100000 of them: reaching the limit for notes must not end the
        // reading of the idea.
        idea->prependChildElement (s);
    }
    for (int i = 0; i < 100000; ++i)
    {
        auto* n = new juce::XmlElement ("n");
        // The beats run from 1 to 8 and all notes are valid by themselves, so the limit is the one
        // reason to leave any out.
        n->setAttribute ("b", 1.0 + (i % 8));
        n->setAttribute ("d", 0.5);
        n->setAttribute ("p", 60);
        n->setAttribute ("v", 90);
        idea->prependChildElement (n);
    }
    for (int i = 0; i < 6000; ++i)
    {
        auto* h = new juce::XmlElement ("hit");
        h->setAttribute ("beat", 1.0);
        xml->prependChildElement (h);
    }
    // An element the reader does not know, with another inside it, must not make the long document
    // fail to load.
    xml->createNewChildElement ("something")->createNewChildElement ("else");
    ASSERT_TRUE (load (p, *xml));

    EXPECT_EQ (p.document().idea (0).notes.size(), 20000u);
    EXPECT_EQ (p.document().idea (0).sections.size(), 32u);
    EXPECT_EQ (p.document().rhythm().hits.size(), 5000u);
}

} // namespace

namespace
{

// The attributes accept the largest int, and the next step has to wrap to the smallest. Overflow
// of a signed int is undefined in C++, so the steps cannot be plain int additions.
TEST (State, SeedAndVariationAtTheirLimitsWrap)
{
    TQProcessor p;
    auto xml = documentOf (p);
    xml->setAttribute ("seed", std::numeric_limits<int>::max());
    xml->setAttribute ("variation", std::numeric_limits<int>::max());
    ASSERT_TRUE (load (p, *xml));
    // With true as its last argument the call moves the variation on by one, from the largest int
    // to the smallest. With false, as in the second call, it moves the seed.
    p.document().generate (0, true, true);
    EXPECT_EQ (p.document().ideaVariation(), std::numeric_limits<int>::min());
    p.document().generate (0, true, false);
    // The seed moves on by 101: the first step goes from the largest int to the smallest, and the
    // remaining 100 are added to that.
    EXPECT_EQ (p.document().ideaSeed(), std::numeric_limits<int>::min() + 100);
    // The idea keeps its seed unsigned, where the same sum does not wrap: 2147483647 + 101 is
    // 2147483748, the same bits as the negative number above.
    EXPECT_EQ (p.document().idea (0).seed, (unsigned int) std::numeric_limits<int>::max() + 101u);
}

} // namespace
