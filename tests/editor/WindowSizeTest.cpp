// The window's size: scaled as a whole within its limits, every control at
// its scaled place, and the corner drag that keeps the aspect ratio.

#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

using namespace tqtest;

namespace
{

//==============================================================================
// The design surface is scaled as a whole: every control keeps its design
// bounds on the canvas, and the canvas transform scales them to the window.
struct SizeCase
{
    // The size asked for, which the limits may change: 2000 x 1300 must end as 1350 x 870.
    int requestedWidth, requestedHeight;
    int width, height; // 0: any size within the limits, at the window's aspect ratio
};

// Requests go through the editor's constrainer because JUCE applies the size limits and the aspect
// ratio there; Component::setSize alone would not consult it.
TEST_F (Window, TheWindowScalesAsAWholeWithinItsLimits)
{
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    const std::vector<SizeCase> cases {
        { 1350, 870, 1350, 870 }, { 720, 464, 720, 464 }, { 2000, 1300, 1350, 870 }, { 500, 300, 720, 464 },
        { 1100, 580, 0, 0 },      { 900, 900, 0, 0 },     { 1000, 645, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight));
        // The four flags say which edges are being stretched, in the order top, left, bottom,
        // right, so this acts like a pull on the bottom right corner.
        constrainer->setBoundsForComponent (editor.get(), editor->getBounds().withSize (c.requestedWidth, c.requestedHeight), false, false,
                                            true, true);
        settleSize (*editor);
        const int w = editor->getWidth(), h = editor->getHeight();
        // Rows with a zero width have a shape far from or slightly off the ratio, so only the
        // limits and the ratio below are checked for them.
        if (c.width > 0)
        {
            EXPECT_EQ (w, c.width);
            EXPECT_EQ (h, c.height);
        }
        EXPECT_GE (w, 720);
        EXPECT_LE (w, 1350);
        // Sizes are whole pixels, so the height may miss the exact ratio by up to one: a width of
        // 1000 gives 644.4, and 644 or 645 both pass.
        EXPECT_NEAR (w * 580.0 / 900.0, h, 1.0);
    }
}

TEST_F (Window, ControlsSitAtTheirScaledPlaces)
{
    for (const auto& [width, height] : { std::pair { 1350, 870 }, std::pair { 720, 464 }, std::pair { 900, 580 } })
    {
        // The width alone gives the scale because the three sizes share the design's ratio: 1350 /
        // 900 and 870 / 580 are both 1.5, 720 / 900 and 464 / 580 both 0.8.
        const float scale = (float) width / 900.0f;
        editor->setSize (width, height);
        settleSize (*editor);
        SCOPED_TRACE (width);

        // A control's own bounds stay in design units, so they are mapped through the parents'
        // transforms into the editor, as floats to keep fractions of a pixel.
        const auto placed = [&] (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds().toFloat()); };
        const auto expected = [&] (float x, float y, float w, float h) { return juce::Rectangle<float> (x, y, w, h) * scale; };
        const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
        {
            return std::abs (a.getX() - b.getX()) < 0.01f && std::abs (a.getY() - b.getY()) < 0.01f &&
                   std::abs (a.getWidth() - b.getWidth()) < 0.01f && std::abs (a.getHeight() - b.getHeight()) < 0.01f;
        };

        EXPECT_TRUE (near (placed (button ("IMPORTAR DRUMS")), expected (20, 62, 150, 32)))
            << placed (button ("IMPORTAR DRUMS")).toString();
        EXPECT_TRUE (near (placed (button ("1  IDEAS")), expected (20, 110, 140, 30)));
        EXPECT_TRUE (near (placed (button ("2  CANCION")), expected (170, 110, 140, 30)));
        EXPECT_TRUE (near (placed (button ("3  EXPORTAR")), expected (320, 110, 140, 30)));
        // Idea buttons count from 1 and stand 78 apart, so the eighth starts at 20 + 546 = 566,
        // which is 849 at scale 1.5.
        EXPECT_TRUE (near (placed (ideaButton (8)), expected (20 + 78 * 7, 208, 72, 36)));
        EXPECT_TRUE (near (placed (tempo()), expected (184, 62, 104, 32)));
        EXPECT_TRUE (near (placed (button ("Bajo / 808")), expected (20 + 108 * 3, 314, 86, 28)));
        EXPECT_TRUE (near (placed (button ("OTRA TOMA")), expected (646, 208, 96, 36)));
        EXPECT_TRUE (near (placed (gain()), expected (810, 314, 70, 28)));

        // A click lands on the scaled control.
        click (ideaButton (4));
        EXPECT_EQ (processor.document().selected.load(), 3);
        // Going back to the first idea lets the next size begin from selection 0; otherwise its
        // check for 3 could pass on the value left by this one.
        click (ideaButton (1));
        EXPECT_EQ (processor.document().selected.load(), 0);
    }
}

TEST_F (Window, DraggingTheCornerResizesWithTheAspectRatioKept)
{
    auto* corner = findComponent<juce::ResizableCornerComponent> (*editor, [] (auto&) { return true; });
    ASSERT_NE (corner, nullptr);

    const auto from = centreInWindow (*corner);
    drag (*editor, from, from + juce::Point<float> (300.0f, 100.0f));
    // A pull of 300 by 100 does not fit the ratio, so the exact result is left open: the window
    // must have grown, within its limit and in proportion.
    EXPECT_GT (editor->getWidth(), 900);
    EXPECT_LE (editor->getWidth(), 1350);
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 900.0 / 580.0, 0.01);

    // The corner moved with the resize, so its centre is read again before the second drag.
    const auto back = centreInWindow (*corner);
    drag (*editor, back, back - juce::Point<float> (800.0f, 800.0f));
    // Even from the greatest width, 800 to the left would leave 550, so the drag must stop at the
    // smallest size.
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 464);
}

} // namespace
