// What the window draws, read from its pixels: the window rendered into an
// image as the desktop shows it, and colours checked where the layout puts them.

#include "Palette.h"
#include "editor/WindowFixture.h"
#include "support/ProcessorAccess.h"

#include <cmath>

using namespace tqtest;

namespace
{

const juce::Colour panel = tq::palette::panel;
const juce::Colour background = tq::palette::background;

bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

class Drawing : public Window
{
public:
    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // Every layer off: the roll shows only its grid, the drum ticks and the cursor.
    void switchLayersOff()
    {
        for (const auto* name : { "Motivo", "Acordes", "Respuesta", "Bajo / 808" })
            click (button (name));
        for (int k = 0; k < 5; ++k)
            ASSERT_FALSE (processor.switches().layers[(size_t) k].load());
    }

    // Replaces the first idea's notes through a saved document, as a project
    // holding them would, and lets the window catch up.
    void loadFirstIdeaNotes (const std::vector<tq::Note>& notes)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        auto* idea = xml->getChildByName ("idea");
        ASSERT_NE (idea, nullptr);
        idea->deleteAllChildElementsWithTagName ("n");
        for (const auto& n : notes)
        {
            auto* e = idea->createNewChildElement ("n");
            e->setAttribute ("b", n.beat);
            e->setAttribute ("d", n.duration);
            e->setAttribute ("p", n.pitch);
            e->setAttribute ("v", n.velocity);
            e->setAttribute ("l", n.layer);
        }
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        ASSERT_TRUE (processor.loadState (changed.getData(), (int) changed.getSize()));
        editor->timerCallback();
    }

    // Pixels of a layer's colour drawn over the roll's panel.
    int layerPixels (const juce::Image& image, juce::Colour layerColour)
    {
        const auto expected = panel.overlaidWith (layerColour.withAlpha (0.86f));
        int count = 0;
        for (int y = 356; y < 476; ++y)
            for (int x = 22; x < 878; ++x)
                count += near (image.getPixelAt (x, y), expected, 4) ? 1 : 0;
        return count;
    }
};

TEST_F (Drawing, BackgroundAndTheMarkOfTheChosenIdea)
{
    const auto image = render();
    EXPECT_EQ (image.getPixelAt (890, 10), background);
    EXPECT_EQ (image.getPixelAt (450, 572), background);

    // The chosen idea's button wears the violet accent, the others a grey fill
    // (the look shades both a little for focus and hover).
    const auto violet = [] (juce::Colour c) { return c.getBlue() > c.getGreen() + 60 && c.getRed() > c.getGreen() + 20; };
    const auto grey = [] (juce::Colour c)
    { return std::abs (c.getRed() - c.getGreen()) < 16 && std::abs (c.getBlue() - c.getGreen()) < 24; };
    EXPECT_TRUE (violet (image.getPixelAt (30, 236))) << image.getPixelAt (30, 236).toDisplayString (false);
    EXPECT_TRUE (grey (image.getPixelAt (138, 236))) << image.getPixelAt (138, 236).toDisplayString (false);

    click (ideaButton (2));
    mouseEvent (*editor, { 890.0f, 570.0f }, {}); // the pointer moves on
    const auto after = render();
    EXPECT_TRUE (grey (after.getPixelAt (30, 236)));
    EXPECT_TRUE (violet (after.getPixelAt (138, 236)));
}

TEST_F (Drawing, TheGridOfAFourBarIdeaSpansTheRollAtEverySize)
{
    switchLayersOff();
    for (const auto& [width, height] : { std::pair { 900, 580 }, std::pair { 1350, 870 } })
    {
        SCOPED_TRACE (width);
        editor->setSize (width, height);
        settleSize (*editor);
        const auto image = render();
        const float s = (float) width / 900.0f;
        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) std::floor (x * s), (int) std::floor (y * s)); };

        // 17 beat lines, the first at 49 and the last at 872; the panel between.
        EXPECT_NE (at (48.7f, 374.0f), panel);
        EXPECT_NE (at (871.7f, 374.0f), panel);
        EXPECT_EQ (at (55.0f, 374.0f), panel);
        EXPECT_EQ (at (866.0f, 374.0f), panel);
        int beatLines = 0;
        for (int x = (int) (45 * s); x < (int) (876 * s); ++x)
        {
            const bool line = image.getPixelAt (x, (int) (374 * s)) != panel;
            const bool before = image.getPixelAt (x - 1, (int) (374 * s)) != panel;
            beatLines += line && ! before ? 1 : 0;
        }
        EXPECT_EQ (beatLines, 17);
        // Pitch rows: lines at 364 and 467, none at 374.
        EXPECT_NE (at (300.0f, 466.7f), panel);
        EXPECT_EQ (at (300.0f, 458.0f), panel);
    }
}

TEST_F (Drawing, NotesSitOnTheirPitchAndBeatAndAreAtLeastTwoUnitsWide)
{
    loadFirstIdeaNotes ({
        { 0.0, 4.0, 96, 100, 0 },          // top line
        { 4.0, 4.0, 24, 100, 0 },          // bottom line
        { 10.0, 16.0 / 823.0, 60, 100, 0 } // one unit long
    });
    const auto image = render();
    const auto note = panel.overlaidWith (tq::palette::accent.withAlpha (0.86f));

    for (int y : { 364, 365, 366 })
        EXPECT_TRUE (near (image.getPixelAt (120, y), note)) << y;
    EXPECT_EQ (image.getPixelAt (120, 362), panel);
    for (int y : { 467, 468, 469 })
        EXPECT_TRUE (near (image.getPixelAt (300, y), note)) << y;
    EXPECT_EQ (image.getPixelAt (300, 471), panel);

    // Pitch 60 at beat 10: x 563.4, y 415.5; two units wide however short.
    EXPECT_TRUE (near (image.getPixelAt (564, 417), note));
    EXPECT_EQ (image.getPixelAt (567, 417), panel);
}

TEST_F (Drawing, DrumTicksOnlyForAnImportedLoop)
{
    switchLayersOff();
    // An eighth-note loop ticks at every half beat: x 74.7 for the second hit.
    const auto tickAt = [] (const juce::Image& image)
    {
        for (int x = 72; x <= 76; ++x)
            if (image.getPixelAt (x, 464) != panel)
                return true;
        return false;
    };
    EXPECT_FALSE (tickAt (render())) << "the demonstration rhythm has no hits";

    ScratchFolder scratch;
    tempo().setValue (92.0, juce::sendNotificationSync);
    editor->filesDropped ({ writeDrumLoop (scratch.file ("Loop.wav")).getFullPathName() }, 0, 0);
    ASSERT_TRUE (processor.document().rhythm().imported);
    const auto image = render();
    EXPECT_TRUE (tickAt (image));
    const auto tick = image.getPixelAt (74, 464);
    EXPECT_GT (tick.getRed(), tick.getBlue()) << "the bass layer's amber";
}

TEST_F (Drawing, ASwitchedOffLayerLeavesTheRollAtTheNextRepaint)
{
    const auto motif = tq::palette::accent;
    const auto chords = juce::Colour (0xff5db6d9);
    const auto before = render();
    EXPECT_GT (layerPixels (before, motif), 50);
    EXPECT_GT (layerPixels (before, chords), 50);
    const auto seed = processor.document().ideaSeed();

    click (button ("Motivo"));
    const auto after = render();
    EXPECT_EQ (layerPixels (after, motif), 0);
    EXPECT_GT (layerPixels (after, chords), 50);
    EXPECT_EQ (processor.document().ideaSeed(), seed) << "nothing recomposed";
}

TEST_F (Drawing, TheCursorShowsOnlyWhilePlaying)
{
    switchLayersOff();
    processor.switches().position = 8.0; // the middle of the idea: x 460.5
    const auto cursorAt = [] (const juce::Image& image) { return image.getPixelAt (460, 420).getBrightness() > 0.3f; };

    EXPECT_FALSE (cursorAt (render()));
    processor.switches().playing = true;
    EXPECT_TRUE (cursorAt (render()));
    processor.switches().position = 17.0; // outside the idea
    EXPECT_FALSE (cursorAt (render()));
    processor.switches().playing = false;
}

TEST_F (Drawing, WhileTheWholeSongPlaysTheRollFollowsTheSection)
{
    createSong();
    const auto song = processor.document().arrangement();
    const auto& third = song.sections[3];

    click (button ("CORO 1"));
    const auto chosen = render();

    choose (scopeList(), "Cancion completa");
    click (button ("INTRO")); // back to the first section, then the whole song again
    choose (scopeList(), "Cancion completa");
    ASSERT_EQ (processor.document().scope.load(), 2);
    ASSERT_EQ (processor.document().sectionIndex.load(), 0);
    processor.switches().position = third.start + 1.0;
    processor.switches().playing = true;
    const auto playing = render();
    processor.switches().playing = false;

    // The same notes as the chosen third section, but for the cursor, which
    // restarts from the left: one beat into the section.
    const int cursorX = (int) (1.0 / third.beats * 823.0 + 49.0);
    int differing = 0;
    for (int y = 356; y < 476; ++y)
        for (int x = 22; x < 878; ++x)
            if (std::abs (x - cursorX) > 1 && playing.getPixelAt (x, y) != chosen.getPixelAt (x, y))
                ++differing;
    EXPECT_EQ (differing, 0);
    EXPECT_GT (playing.getPixelAt (cursorX, 420).getBrightness(), 0.3f);
}

TEST_F (Drawing, TheExportTabHasNoRollAndItsHelpKeepsItsEmptyLines)
{
    // Under the grid, inside the roll's panel.
    EXPECT_EQ (render().getPixelAt (700, 475), panel);
    click (button ("3  EXPORTAR"));
    const auto image = render();
    EXPECT_EQ (image.getPixelAt (700, 475), background);

    // Rows of the help box with text, and the gaps between them: three wide
    // gaps (the empty lines between the four paragraphs), the rest narrow.
    std::vector<int> textRows;
    for (int y = 263; y < 385; ++y)
        for (int x = 464; x < 874; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.35f)
            {
                textRows.push_back (y);
                break;
            }
    ASSERT_FALSE (textRows.empty());
    int wideGaps = 0;
    for (size_t i = 1; i < textRows.size(); ++i)
        wideGaps += textRows[i] - textRows[i - 1] > 12 ? 1 : 0;
    EXPECT_EQ (wideGaps, 3);
}

TEST_F (Drawing, TheExportNoticeTakesTheStatusLineWhileAnExportRuns)
{
    click (button ("3  EXPORTAR"));
    const auto statusLine = [this] { return render().getClippedImage ({ 20, 536, 860, 32 }).createCopy(); };
    const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    const auto before = statusLine();
    const juce::TemporaryFile wav (".wav");
    juce::Image during;
    {
        const juce::ScopedLock hold (TQProcessorTestAccess::exportStatusLock (processor)); // the export cannot finish meanwhile
        ASSERT_TRUE (processor.beginExport (wav.getFile(), false, false, -1));
        during = statusLine();
    }
    for (int waited = 0; processor.isExporting() && waited < 10000; waited += 5)
        juce::Thread::sleep (5);
    const auto after = statusLine();

    EXPECT_FALSE (sameImage (before, during));
    EXPECT_TRUE (sameImage (before, after)) << "the previous status comes back";
}

// Pictures with an imported loop and a song, kept beside those of the tabs.
// The song tab shows the chosen eight-bar chorus, with the loop's four bars
// of hits twice under it; the ideas tab the four-bar idea; the export tab no
// roll at all.
TEST_F (Drawing, ScreenshotsWithAnImportedLoopAndASong)
{
    ScratchFolder scratch;
    tempo().setValue (92.0, juce::sendNotificationSync);
    editor->filesDropped ({ writeDrumLoop (scratch.file ("Loop-92.wav")).getFullPathName() }, 0, 0);
    ASSERT_TRUE (processor.document().rhythm().imported);
    createSong();
    click (button ("CORO 1"));

    std::vector<juce::Image> pictures;
    for (const auto& [tabText, name] : { std::pair { "1  IDEAS", "loop-tab1-ideas" }, std::pair { "2  CANCION", "loop-tab2-cancion" },
                                         std::pair { "3  EXPORTAR", "loop-tab3-exportar" } })
    {
        click (button (tabText));
        pictures.push_back (render());
        keepPicture (pictures.back(), name);
        EXPECT_TRUE (isViolet (fillIn (pictures.back(), button (tabText)))) << name;
    }
    const auto& ideas = pictures[0];
    const auto& song = pictures[1];
    const auto& exports = pictures[2];

    EXPECT_TRUE (isViolet (fillIn (ideas, ideaButton (1))));
    EXPECT_TRUE (isViolet (fillIn (song, button ("CORO 1"))));
    EXPECT_TRUE (isGrey (fillIn (song, button ("INTRO"))));

    // Beat lines along a row above every note: one per beat and one closing.
    const auto beatLines = [] (const juce::Image& image)
    {
        int lines = 0;
        for (int x = 45; x < 876; ++x)
            lines += image.getPixelAt (x, 374) != panel && image.getPixelAt (x - 1, 374) == panel ? 1 : 0;
        return lines;
    };
    EXPECT_EQ (beatLines (ideas), 17);
    EXPECT_EQ (beatLines (song), 33);

    // The loop's hits in the bass layer's amber (faint: half a pixel each side), below the notes.
    const auto hitsBetween = [] (const juce::Image& image, int left, int right)
    {
        int columns = 0;
        for (int x = left; x < right; ++x)
        {
            const auto c = image.getPixelAt (x, 464);
            columns += c.getRed() > c.getBlue() + 8 ? 1 : 0;
        }
        return columns;
    };
    EXPECT_GT (hitsBetween (ideas, 49, 872), 48);
    const int firstHalf = hitsBetween (song, 49, 460), secondHalf = hitsBetween (song, 461, 872);
    EXPECT_GT (firstHalf, 48);
    EXPECT_NEAR (secondHalf, firstHalf, 4);

    EXPECT_EQ (exports.getPixelAt (700, 475), background);
    EXPECT_EQ (hitsBetween (exports, 49, 872), 0);
}

} // namespace
