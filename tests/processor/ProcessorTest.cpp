/*
 * Checks a freshly built processor and the commands that create, select and describe its ideas,
 * then the bus layouts it accepts. Each test builds its own TQProcessor, sends commands through
 * document() and reads the outcome from the document and from switches(), whose values are read
 * with load(). Commands on the document also write to the switches: selecting an idea, for
 * example, sets the preset, the loop switch and the restart requests. Several tests therefore
 * first put those values into a state the command has to change.
 */
#include "PluginProcessor.h"
#include "support/MusicFixtures.h"
#include "support/NoteCompare.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tqtest;

namespace
{

// Bit-for-bit: the composer is deterministic.
bool sameNotes (const tq::Song& a, const tq::Song& b)
{
    // The tqtest:: prefix is needed: inside this namespace the plain name finds the Song overload
    // and hides the one that compares notes. The fit is compared exactly, with no tolerance. Beats
    // and sections are not compared here.
    return tqtest::sameNotes (a.notes, b.notes) && std::equal_to<double>() (a.fit, b.fit) && a.seed == b.seed && a.root == b.root &&
           a.minor == b.minor && a.direction == b.direction;
}

TEST (Processor, StartsWithEightDemonstrationIdeasInCMinor)
{
    TQProcessor processor;
    EXPECT_EQ (processor.document().ideaSeed(), 204);
    EXPECT_EQ (processor.document().ideaVariation(), 0);
    EXPECT_EQ (processor.switches().preset.load(), tq::defaultPreset (1));
    EXPECT_EQ (processor.document().selected.load(), 0);
    EXPECT_EQ (processor.document().scope.load(), 0);
    EXPECT_FALSE (processor.switches().playing.load());
    EXPECT_TRUE (processor.switches().loop.load());
    EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), 140.0);
    EXPECT_FLOAT_EQ (processor.switches().gain.load(), 0.5f);
    EXPECT_FALSE (processor.switches().layers[4].load());

    const auto rhythm = processor.document().rhythm();
    EXPECT_EQ (rhythm.onsets.size(), 32u);
    EXPECT_TRUE (rhythm.hits.empty());
    EXPECT_FALSE (rhythm.imported);

    // Directions come in pairs, so idea i has direction i / 2 + 1: ideas 4 and 5 both have
    // direction 3.
    const int directions[8] = { 1, 1, 2, 2, 3, 3, 4, 4 };
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        const auto idea = processor.document().idea (i);
        EXPECT_DOUBLE_EQ (idea.beats, 16.0);
        EXPECT_EQ (idea.root, 0);
        EXPECT_TRUE (idea.minor);
        EXPECT_EQ (idea.direction, directions[i]);
        // Neighbouring ideas are 193 seeds apart, from 204 for idea 0 to 204 + 7 * 193 = 1555 for
        // idea 7.
        EXPECT_EQ (idea.seed, 204u + 193u * (unsigned) i);
        // Exactly the composer's idea for that seed, direction and groove.
        EXPECT_TRUE (
            sameNotes (idea, tq::compose (demoRhythm(), 0, true, 204u + 193u * (unsigned) i, 0, settings (directions[i], 1 + i % 2))));
    }
    EXPECT_EQ (processor.document().idea (0).notes.size(), 61u);
    EXPECT_DOUBLE_EQ (processor.document().idea (0).fit, 90.0);
}

// The last argument chooses what advances. With true the seed stays at 204 and the variation
// counts up, so two calls give 2. With false the seed moves on by 101, to 305, and the variation
// starts again at 0.
TEST (Processor, GenerateAdvancesSeedOrVariation)
{
    TQProcessor processor;
    processor.document().generate (5, false, true);
    processor.document().generate (5, false, true);
    EXPECT_EQ (processor.document().ideaSeed(), 204);
    EXPECT_EQ (processor.document().ideaVariation(), 2);
    EXPECT_EQ (processor.document().idea (3).root, 5);
    EXPECT_FALSE (processor.document().idea (3).minor);

    processor.document().generate (5, false, false);
    EXPECT_EQ (processor.document().ideaSeed(), 305);
    EXPECT_EQ (processor.document().ideaVariation(), 0);
    // The spacing of 193 also holds from the new base: 305 + 1351 = 1656 for the last idea.
    EXPECT_EQ (processor.document().idea (7).seed, 305u + 7u * 193u);
}

TEST (Processor, GenerateReturnsTheViewToTheIdeaAndSetsItsSound)
{
    TQProcessor processor;
    processor.document().select (4); // direction 3: the bell
    // Selecting idea 4 has already set the preset for its direction, so the preset and the scope
    // are overwritten here to make generate() restore them itself. The selection is left as it was
    // and must survive.
    processor.switches().preset = 5;
    processor.document().scope = 2;
    processor.document().generate (2, true, true);
    EXPECT_EQ (processor.document().scope.load(), 0);
    EXPECT_EQ (processor.document().selected.load(), 4);
    EXPECT_EQ (processor.switches().preset.load(), tq::defaultPreset (3));
}

TEST (Processor, SameSettingsGiveTheSameIdeas)
{
    TQProcessor processor;
    processor.document().setMusicalSettings ({ 2, 1, 2, 5 });
    std::vector<tq::Song> before;
    for (int i = 0; i < 8; ++i)
        before.push_back (processor.document().idea (i));

    // Applying equal settings composes again without moving the seed or the variation on, so the
    // second round must match the first note for note.
    processor.document().setMusicalSettings ({ 2, 1, 2, 5 });
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (sameNotes (processor.document().idea (i), before[(size_t) i])) << i;
        EXPECT_EQ (processor.document().idea (i).direction, 2);
    }
    EXPECT_EQ (processor.switches().preset.load(), tq::defaultPreset (2));
    // The last of the four settings is the intent, read back here as 5.
    EXPECT_EQ (processor.document().musicalSettings().intent, 5);
}

// An index outside 0 to 7 goes to the nearest end: -3 selects idea 0 and 12 selects idea 7.
// Selecting also brings the view back to the idea, turns the loop on and requests both a flush and
// a rewind.
TEST (Processor, SelectClampsAndReturnsToALoopingIdea)
{
    TQProcessor processor;
    struct Case
    {
        int asked;
        int selected;
    };
    for (const auto& c : { Case { -3, 0 }, Case { 12, 7 }, Case { 5, 5 } })
    {
        SCOPED_TRACE (c.asked);
        // These four values are set to the opposite of what is expected, in every round, so a
        // result left by the previous case cannot pass for the work of this one.
        processor.switches().loop = false;
        processor.document().scope = 2;
        processor.switches().flushRequested = false;
        processor.switches().rewindRequested = false;
        processor.document().select (c.asked);
        EXPECT_EQ (processor.document().selected.load(), c.selected);
        EXPECT_TRUE (processor.switches().loop.load());
        EXPECT_EQ (processor.document().scope.load(), 0);
        EXPECT_TRUE (processor.switches().flushRequested.load());
        EXPECT_TRUE (processor.switches().rewindRequested.load());
        EXPECT_EQ (processor.switches().preset.load(), tq::defaultPreset (processor.document().idea (c.selected).direction));
    }
    // Reading an idea clamps its index in the same way. The seeds differ between ideas, so
    // comparing them is enough to tell which idea came back.
    EXPECT_EQ (processor.document().idea (-1).seed, processor.document().idea (0).seed);
    EXPECT_EQ (processor.document().idea (99).seed, processor.document().idea (7).seed);
}

// Only the second and last settings vary here. With an intent of 0, a second setting of 0 lets
// idea 0 follow but not idea 1, 1 lets both follow and 2 neither. An intent of 4 makes both follow
// even where the second setting is 0 or 2.
TEST (Processor, FollowsByFlowAndIntent)
{
    TQProcessor processor;
    struct Case
    {
        tq::Settings settings;
        bool idea0;
        bool idea1;
    };
    const Case cases[] = {
        { { 0, 0, 1, 0 }, true, false }, { { 0, 1, 1, 0 }, true, true }, { { 0, 2, 1, 0 }, false, false },
        { { 0, 2, 1, 4 }, true, true },  { { 0, 0, 1, 4 }, true, true },
    };
    for (const auto& c : cases)
    {
        processor.document().setMusicalSettings (c.settings);
        EXPECT_EQ (processor.document().follows (0), c.idea0);
        EXPECT_EQ (processor.document().follows (1), c.idea1);
    }
}

TEST (Processor, RangeWithoutASongIsTheWholeIdea)
{
    TQProcessor processor;
    for (int scope : { 0, 1, 2 })
        for (int section : { 0, 5, -2 })
        {
            // Scope and section are stored directly, without the checks of setScope() and
            // selectSection(), so playbackRange() and song() themselves have to cope with a scope
            // that needs a song and with a section such as -2.
            processor.document().scope = scope;
            processor.document().sectionIndex = section;
            const auto [start, length] = processor.document().playbackRange();
            EXPECT_DOUBLE_EQ (start, 0.0);
            EXPECT_DOUBLE_EQ (length, 16.0);
            EXPECT_DOUBLE_EQ (processor.document().song().beats, 16.0);
        }
    // Runs with the last values of the loops still in place, scope 2 and section -2, and still
    // gives the 16 beats of the idea.
    EXPECT_DOUBLE_EQ (processor.document().playbackBeats(), 16.0);
}

// The answer depends on the output in these cases: a stereo output is accepted with no input, a
// mono one or a stereo one, while mono, 5.1 and disabled outputs are refused.
TEST (Processor, AcceptsOnlyAStereoMainOutput)
{
    TQProcessor processor;
    using Set = juce::AudioChannelSet;
    struct Case
    {
        const char* name;
        juce::Array<Set> inputs;
        juce::Array<Set> outputs;
        bool accepted;
    };
    const Case cases[] = {
        { "stereo out", {}, { Set::stereo() }, true },
        { "stereo out with a stereo input", { Set::stereo() }, { Set::stereo() }, true },
        { "stereo out with a mono input", { Set::mono() }, { Set::stereo() }, true },
        { "mono out", {}, { Set::mono() }, false },
        { "5.1 out", {}, { Set::create5point1() }, false },
        { "disabled out", {}, { Set::disabled() }, false },
        { "no output bus", {}, {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The layout is only a question put to the processor; its own buses stay as they are. In
        // the last case outputBuses is empty, so the answer has to come without a first bus to
        // look at.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.inputs;
        layout.outputBuses = c.outputs;
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
    }
}

} // namespace
