// The chords the user chooses, as the processor keeps them: the ideas and
// the song follow them, the host hears of a change once, and the state
// carries them only when they are not automatic.

#include "PluginProcessor.h"
#include "support/MusicFixtures.h"
#include "support/SaveNeeds.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

namespace
{

using tqtest::documentOf;
using tqtest::load;
using tqtest::saved;

// Reads the four bars that start at beat 0. The results compare with scale degrees counted from 0,
// so the chords written 1-5-6-4 are expected here as 0, 4, 5, 3.
std::vector<int> heard (const tq::Song& song)
{
    return tq::chordsHeard (song, 0.0, 4);
}

// Reads the settings whole, replaces the progression and writes them back, so the key, the voicing
// and the rest stay as they were. An empty progression goes back to automatic.
void choose (TQProcessor& p, tq::Progression progression)
{
    auto s = p.document().musicalSettings();
    s.progression = progression;
    p.document().setMusicalSettings (s);
}

const tq::Progression popFour { tq::Progression::named, { 0, 4, 5, 3 } };
// The first chord repeats, so a mix-up between the first two bars would not show; the last two
// differ. As text this is 6-6-4-5, behind the prefix that marks the user's own chords.
const tq::Progression ownChords { tq::Progression::own, { 5, 5, 3, 4 } };

TEST (Chords, AChosenProgressionRecomposesAllEightIdeasOnceAndKeepsTheirCharacter)
{
    TQProcessor p;
    const auto before = p.document().idea (3);
    tqtest::SaveNeeds needs;
    p.AudioProcessor::addListener (&needs);
    choose (p, popFour);
    // Removed before anything else is done to the processor, so the count covers the one choice
    // alone, and the processor keeps no pointer to a listener that is destroyed before it.
    p.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1);

    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        EXPECT_EQ (heard (p.document().idea (i)), (std::vector<int> { 0, 4, 5, 3 })) << "idea " << i + 1;
    // The same seed: the motif keeps its rhythm, the idea its direction.
    const auto after = p.document().idea (3);
    EXPECT_EQ (tqtest::beatsOf (tqtest::layerNotes (after, tq::motifLayer)), tqtest::beatsOf (tqtest::layerNotes (before, tq::motifLayer)));
    EXPECT_EQ (after.direction, before.direction);
    EXPECT_EQ (after.seed, before.seed);
}

TEST (Chords, VariationsIntentsKeyChangesAndTheSongKeepTheChosenChords)
{
    TQProcessor p;
    choose (p, ownChords);
    const std::vector<int> chords { 5, 5, 3, 4 };

    p.document().regenerateCurrent(); // "variar" on the ideas
    EXPECT_EQ (heard (p.document().idea (0)), chords);
    p.document().applyIntent (tq::intentDarker);
    EXPECT_EQ (heard (p.document().idea (5)), chords);
    p.document().retune (9, false);
    // Degrees count from the key's root, so the expected numbers stay the same although the root
    // moves to 9.
    EXPECT_EQ (heard (p.document().idea (2)), chords);
    EXPECT_EQ (p.document().idea (2).root, 9);

    p.document().createArrangement();
    p.document().selectSection (3);
    p.document().regenerateCurrent();
    const auto song = p.document().arrangement();
    for (const auto& section : song.sections)
    {
        // A third up is two degrees, and the sum wraps at seven: in the bridge 5, 5, 3, 4 are
        // expected as 0, 0, 5, 6.
        const int colour = section.kind == tq::bridgeSection ? 2 : 0; // the bridge's chords from their thirds up
        const int bars = (int) (section.beats / 4.0);
        const auto inSection = tq::chordsHeard (song, section.start, bars);
        // The four chords start again with each section and repeat every four bars, so bar index 5
        // is checked against the second chord.
        for (int bar = 0; bar < bars; ++bar)
            EXPECT_EQ (inSection[(size_t) bar], (chords[(size_t) (bar % 4)] + colour) % 7) << section.name << " bar " << bar + 1;
    }
}

TEST (Chords, SavedOnlyWhenChosenAndRestoredAsChosen)
{
    TQProcessor p;
    const auto automaticBytes = saved (p);
    EXPECT_FALSE (documentOf (p)->hasAttribute ("progression"));

    // Degrees are held from 0 but written from 1: 0, 5, 2, 6 becomes 1-6-3-7. The prefix appears
    // for the user's own kind and not for a named one.
    const struct
    {
        tq::Progression progression;
        const char* text;
    } cases[] = {
        { popFour, "1-5-6-4" },
        { ownChords, "propia:6-6-4-5" },
        { { tq::Progression::own, { 0, 5, 2, 6 } }, "propia:1-6-3-7" },
        // Chords from outside the key are written as numerals, the key's own still as degrees.
        { tq::chosenProgression (tq::inKeyTerms (*tq::parseChords ("i-iv-V-i"), true)), "1-4-V-1" },
        { tq::chosenProgression (tq::inKeyTerms (*tq::parseChords ("I-bVII-IV-I", false), false)), "1-bVII-4-1" },
        { { tq::Progression::own, *tq::parseChords ("ii7b5-V7-Imaj7-VIadd9") }, "propia:ii7b5-V7-Imaj7-VIadd9" },
        { { tq::Progression::own, *tq::parseChords ("Isus4-bIII+-Vtriada-#ivo6") }, "propia:Isus4-bIII+-Vtriada-#ivo6" },
    };
    for (const auto& c : cases)
    {
        choose (p, c.progression);
        EXPECT_EQ (documentOf (p)->getStringAttribute ("progression"), c.text);

        const auto bytes = saved (p);
        TQProcessor q;
        ASSERT_TRUE (q.loadState (bytes.getData(), (int) bytes.getSize()));
        EXPECT_EQ (q.document().musicalSettings().progression.kind, c.progression.kind) << c.text;
        EXPECT_EQ (q.document().musicalSettings().progression.chords, c.progression.chords) << c.text;
        // Saving the restored processor again catches any loss in the whole state that the kind
        // and the chords alone would not show.
        EXPECT_EQ (saved (q), bytes) << c.text;
    }

    // Back to automatic: the document is the one it was.
    choose (p, {});
    // The state holds the ideas too, so equal bytes mean that they have also returned to what they
    // were.
    EXPECT_EQ (saved (p), automaticBytes);
}

TEST (Chords, TheLedVoicingIsSavedOnlyWhenChosenAndReopensToTheSameNotes)
{
    TQProcessor p;
    const auto rootPositionBytes = saved (p);
    // A second baseline, with chosen chords but the default voicing. The end of the test undoes
    // the voicing first and the chords second, and compares with each baseline in turn.
    choose (p, tq::chosenProgression (*tq::parseChords ("i-VI-VII-V")));
    const auto chosenBytes = saved (p);
    EXPECT_FALSE (documentOf (p)->hasAttribute ("voicing"));

    auto s = p.document().musicalSettings();
    s.voicing = tq::ledVoicing;
    p.document().setMusicalSettings (s);
    EXPECT_EQ (documentOf (p)->getIntAttribute ("voicing", -1), tq::ledVoicing);
    const auto bytes = saved (p);
    TQProcessor q;
    ASSERT_TRUE (q.loadState (bytes.getData(), (int) bytes.getSize()));
    EXPECT_EQ (q.document().musicalSettings().voicing, tq::ledVoicing);
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        const auto a = p.document().idea (i), b = q.document().idea (i);
        // The loop below indexes both note lists by the length of the first, so a difference in
        // size has to end the test here.
        ASSERT_EQ (a.notes.size(), b.notes.size());
        for (size_t n = 0; n < a.notes.size(); ++n)
            EXPECT_EQ (a.notes[n].pitch, b.notes[n].pitch) << "idea " << i + 1;
    }

    // Out of range, it is held to the choices; back to the default, the bytes are the old ones.
    auto xml = documentOf (p);
    xml->setAttribute ("voicing", -3);
    // This processor still has the led voicing from the load above, so root position can only come
    // from this load.
    ASSERT_TRUE (load (q, *xml));
    EXPECT_EQ (q.document().musicalSettings().voicing, tq::rootPositionVoicing);
    // These settings still hold the chosen chords, so only the voicing changes back.
    s.voicing = tq::rootPositionVoicing;
    p.document().setMusicalSettings (s);
    EXPECT_EQ (saved (p), chosenBytes);
    choose (p, {});
    EXPECT_EQ (saved (p), rootPositionBytes);
}

TEST (Chords, ADocumentWithoutOrWithUnreadableChordsLoadsAsAutomatic)
{
    TQProcessor p;
    choose (p, popFour);
    auto xml = documentOf (p);

    // Among these are too few chords, degrees below 1 and above 7, and numerals that do not parse.
    // The load itself must still succeed, with only the chords falling back to automatic.
    for (const char* unreadable : { "", "1-5-6", "0-1-2-3", "9-9-9-9", "propia:", "propia:i-v-vi-ivx", "propia:V/V-I-I-I", "<script>" })
    {
        xml->setAttribute ("progression", unreadable);
        ASSERT_TRUE (load (p, *xml));
        EXPECT_TRUE (p.document().musicalSettings().progression.isAutomatic()) << unreadable;
        EXPECT_FALSE (documentOf (p)->hasAttribute ("progression")) << unreadable; // not kept as an unknown attribute
    }
    xml->removeAttribute ("progression");
    ASSERT_TRUE (load (p, *xml));
    EXPECT_TRUE (p.document().musicalSettings().progression.isAutomatic());

    // Chords this version does not list are the user's own.
    xml->setAttribute ("progression", "2-2-3-3");
    // Without the prefix, four valid degrees still load.
    ASSERT_TRUE (load (p, *xml));
    EXPECT_EQ (p.document().musicalSettings().progression.kind, tq::Progression::own);
}

TEST (Chords, AProjectWithoutItsIdeasIsRecomposedOnItsChords)
{
    TQProcessor p;
    choose (p, popFour);
    auto xml = documentOf (p);
    // The lookup runs afresh on each pass because removing a child also deletes it; it gives null
    // once no idea is left, which ends the loop.
    while (auto* idea = xml->getChildByName ("idea"))
        xml->removeChildElement (idea, true);
    TQProcessor q;
    ASSERT_TRUE (load (q, *xml));
    // The second processor was never given these chords directly, so they can only come from the
    // progression in the document.
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        EXPECT_EQ (heard (q.document().idea (i)), (std::vector<int> { 0, 4, 5, 3 })) << i;
}

} // namespace
