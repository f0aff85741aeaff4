// Shaping the chosen idea in the window, driven as a user drives it: a
// lock's click, OTRA TOMA, EVOLUCIONAR, DESHACER and a drag of HUMANO, each
// one notice to the host, with the processor and the pixels checked.

#include "WindowFixture.h"
#include "support/MusicFixtures.h"
#include "support/SaveNeeds.h"

namespace
{

using namespace tqtest;

// Shapes one idea through the window's controls and checks the result in three places: the notes
// in the document, the notices sent to the host and the pixels drawn. Songs are copied out of the
// document before each step, so later states can be compared layer by layer with earlier ones. The
// steps build on each other, since a lock must be set before a new take and undo walks back
// through what was done.
class ShapingWindow : public Window
{
public:
    juce::Button& lock (int layer) { return button ("Fijar " + tq::layerName (layer)); }

    juce::Slider& humanSlider()
    {
        // The slider is known only by its maximum of 100 and its height in the layout, so moving
        // it or changing its range means changing this too.
        auto* s = findComponent<juce::Slider> (*editor, [] (juce::Slider& c)
                                               { return juce::exactlyEqual (c.getMaximum(), 100.0) && c.getY() == 246; });
        // A reference cannot be empty, so a missing slider ends the test with a named error
        // instead of a null access.
        if (s == nullptr)
            throw std::runtime_error ("no HUMANO slider");
        return *s;
    }

    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    // Counts only while the action runs and pumps no messages afterwards, so the change has to be
    // reported before the action returns.
    template <typename Action>
    int notices (Action action)
    {
        SaveNeeds needs;
        processor.AudioProcessor::addListener (&needs);
        action();
        processor.AudioProcessor::removeListener (&needs);
        return needs.count.load();
    }

    // Where the chosen idea's take and steps are written, under the idea buttons.
    const juce::Rectangle<int> takeCaption { 545, 244, 140, 20 };
};

// Tuples let two layers be compared with one ==, in the song's own order. Lengths are left out, so
// a change of length alone would not show.
std::vector<std::tuple<double, int, int>> layerOf (const tq::Song& idea, int layer)
{
    std::vector<std::tuple<double, int, int>> notes;
    for (const auto& n : idea.notes)
        if (n.layer == layer)
            notes.emplace_back (n.beat, n.pitch, n.velocity);
    return notes;
}

TEST_F (ShapingWindow, ALockThenOtraTomaKeepsTheLayerAndEvolucionarAndDeshacerStepThroughTheIdea)
{
    click (ideaButton (3));
    // A copy, not a view: it has to stay as it was while the document changes. Button 3 is index
    // 2.
    const auto original = processor.document().idea (2);
    std::vector<tq::Song> others;
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        others.push_back (processor.document().idea (i));
    const auto before = picture();

    EXPECT_EQ (notices ([&] { click (lock (tq::motifLayer)); }), 1);
    EXPECT_TRUE (processor.document().layerLocks()[(size_t) tq::motifLayer]);
    EXPECT_TRUE (lock (tq::motifLayer).getToggleState());

    EXPECT_EQ (notices ([&] { click (button ("OTRA TOMA")); }), 1);
    EXPECT_EQ (processor.document().ideaShape (2).take, 1);
    const auto taken = processor.document().idea (2);
    // The pair matters: the equal motif shows that the lock held, and the different bass shows
    // that a new take was really made.
    EXPECT_EQ (layerOf (taken, tq::motifLayer), layerOf (original, tq::motifLayer));
    EXPECT_NE (layerOf (taken, tq::bassLayer), layerOf (original, tq::bassLayer));
    EXPECT_TRUE (status().contains ("toma 1")) << status();
    for (int i : { 0, 1, 3, 7 })
        EXPECT_EQ (layerOf (processor.document().idea (i), tq::bassLayer), layerOf (others[(size_t) i], tq::bassLayer)) << "idea " << i + 1;

    EXPECT_EQ (notices ([&] { click (button ("EVOLUCIONAR")); }), 1);
    EXPECT_EQ (processor.document().ideaShape (2).steps, 1);
    EXPECT_EQ (layerOf (processor.document().idea (2), tq::motifLayer), layerOf (original, tq::motifLayer)) << "the locked motif";
    pumpMessages (50);
    const auto shaped = picture();
    keepPicture (shaped, "shaping"); // the README's picture of the locks and the shaping buttons
    // Only the caption's rectangle is compared, so the lit lock and the redrawn notes elsewhere
    // cannot satisfy the check.
    EXPECT_GT (differingPixels (before, shaped, takeCaption), 20) << "the take and the steps are written under the ideas";

    // DESHACER steps back through the step and the take.
    EXPECT_EQ (notices ([&] { click (button ("DESHACER")); }), 1);
    // The first undo removes only the evolution and lands on the take; the second brings back the
    // original, with the take number at 0.
    EXPECT_EQ (layerOf (processor.document().idea (2), tq::bassLayer), layerOf (taken, tq::bassLayer));
    click (button ("DESHACER"));
    EXPECT_EQ (layerOf (processor.document().idea (2), tq::bassLayer), layerOf (original, tq::bassLayer));
    EXPECT_EQ (processor.document().ideaShape (2).take, 0);

    // Every layer locked: nothing left to take or evolve.
    for (int layer = 1; layer < tq::numLayers; ++layer)
        click (lock (layer));
    // The loop starts at layer 1 because the motif is locked already, and another click would
    // unlock it.
    EXPECT_FALSE (button ("OTRA TOMA").isEnabled());
    EXPECT_FALSE (button ("EVOLUCIONAR").isEnabled());
}

TEST_F (ShapingWindow, ADragOfHumanoIsOneChangeAndMovesWhatPlays)
{
    auto& slider = humanSlider();
    EXPECT_EQ (slider.getValue(), 0.0);
    const auto onGrid = processor.document().song();
    auto* top = editor->getTopLevelComponent();
    const auto track = slider.getLocalBounds().toFloat();
    // The drag is given to the top-level component, so both points are converted from the slider's
    // coordinates. It starts near the left end, where the handle rests at 0, and stops at 45% of
    // the width.
    const auto from = top->getLocalPoint (&slider, juce::Point<float> (track.getX() + 6.0f, track.getCentreY()));
    const auto to = top->getLocalPoint (&slider, juce::Point<float> (track.getX() + track.getWidth() * 0.45f, track.getCentreY()));
    // A drag passes through many values on its way, yet the host must hear of one change.
    EXPECT_EQ (notices ([&] { drag (*top, from, to); }), 1);
    EXPECT_GT (processor.document().humanFeel(), 0);
    EXPECT_EQ ((int) slider.getValue(), processor.document().humanFeel());
    EXPECT_TRUE (status().contains ("HUMANO")) << status();
    const auto played = processor.document().song();
    // Notes are paired by index below, which needs equal counts; the feel may shift notes but not
    // add or drop any.
    ASSERT_EQ (played.notes.size(), onGrid.notes.size());
    bool moved = false;
    for (size_t i = 0; i < played.notes.size(); ++i)
        moved = moved || std::abs (played.notes[i].beat - onGrid.notes[i].beat) > 1e-9;
    EXPECT_TRUE (moved);

    // Hidden away from the ideas tab, with the locks and the shaping buttons.
    click (button ("2  CANCION"));
    // The reference from before the tab change is still used, so the tab has to hide its controls,
    // not delete them.
    EXPECT_FALSE (slider.isVisible());
    EXPECT_FALSE (button ("OTRA TOMA").isVisible());
    EXPECT_FALSE (lock (tq::bassLayer).isVisible());
}

} // namespace
