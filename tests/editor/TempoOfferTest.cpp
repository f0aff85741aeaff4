// The loop's own tempo offered in the window: loops of the drum corpus (played
// from real kit samples, with their true tempo) dropped on a real window at
// the tempo typed in the field, the offer that appears when the loop was
// played at another tempo, and its click.

#include "LoopCorpus.h"
#include "editor/WindowFixture.h"

#include <cmath>

using namespace tqtest;

namespace
{

class TempoOffer : public Window
{
public:
    // Written once for the suite: the corpus takes well under a second.
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<ScratchFolder>();
        tqcorpus::writeCorpus (scratch->file ("loops"));
    }
    static void TearDownTestSuite() { scratch.reset(); }

    static juce::File loop (const juce::String& name) { return scratch->file ("loops").getChildFile (name + ".wav"); }

    // The user types a tempo, then drops the file on the window.
    void dropAt (double typedBpm, const juce::File& file)
    {
        tempo().setValue (typedBpm, juce::sendNotificationSync);
        editor->filesDropped ({ file.getFullPathName() }, 450, 300);
    }

    juce::TextButton* offer()
    {
        return findComponent<juce::TextButton> (*editor, [] (juce::TextButton& b)
                                                { return b.getBounds() == juce::Rectangle<int> (472, 110, 160, 30); });
    }
    bool offerShown()
    {
        auto* b = offer();
        return b != nullptr && b->isVisible();
    }

    // Detection runs in the background: the answer arrives through the
    // message loop within a few milliseconds, or (for an answer that must not
    // show) not at all.
    bool waitForOffer (int limitMilliseconds = 4000)
    {
        for (int waited = 0; waited < limitMilliseconds && ! offerShown(); waited += 20)
            pumpMessages (20);
        return offerShown();
    }
    void letDetectionFinish() { pumpMessages (1500); }

    static inline std::unique_ptr<ScratchFolder> scratch;
};

//==============================================================================
struct WrongTempoCase
{
    const char* loop;
    double typed;
    const char* offerText;
    double offered;
    const char* evidence; // how the detector found it, as the tooltip says
};

TEST_F (TempoOffer, ALoopImportedAtAWrongTempoIsOfferedItsOwnAndOneClickImportsItAgain)
{
    const std::vector<WrongTempoCase> cases {
        { "funk-100-1bar-ghosts", 140.0, "USAR 100 BPM", 100.0, "detectado por la duracion del loop (1 compas)" },
        { "boombap-84-1bar-lead", 140.0, "USAR 84.3 BPM", 84.3, "detectado por la duracion del loop (1 compas)" },
        { "trap-145-1bar-acid", 100.0, "USAR 145 BPM", 145.0, "leido del propio archivo" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loop);
        click (button ("F menor"));
        click (button ("2  CANCION"));
        dropAt (c.typed, loop (c.loop));
        ASSERT_DOUBLE_EQ (processor.document().rhythm().sourceBpm, c.typed);
        EXPECT_EQ (status(), "Drums analizados a " + juce::String (c.typed) + " BPM. Compara motivos y direcciones.");

        ASSERT_TRUE (waitForOffer());
        EXPECT_EQ (offer()->getButtonText(), c.offerText);
        EXPECT_TRUE (offer()->getTooltip().contains (c.evidence)) << offer()->getTooltip();
        for (const auto* tabText : { "2  CANCION", "3  EXPORTAR", "1  IDEAS" })
        {
            click (button (tabText));
            EXPECT_TRUE (offerShown()) << tabText;
        }

        const int seed = processor.document().ideaSeed();
        click (button ("3  EXPORTAR"));
        click (*offer());
        EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), c.offered);
        EXPECT_DOUBLE_EQ (processor.document().rhythm().sourceBpm, c.offered);
        EXPECT_EQ (processor.document().rhythm().source, loop (c.loop).getFullPathName());
        EXPECT_EQ (status(), "Drums analizados a " + juce::String (c.offered) + " BPM. Compara motivos y direcciones.");
        EXPECT_EQ (processor.document().ideaSeed(), seed + 101);
        EXPECT_EQ (processor.document().idea (0).root, 5);
        EXPECT_TRUE (processor.document().idea (0).minor);
        EXPECT_TRUE (button ("1  IDEAS").getToggleState());
        EXPECT_DOUBLE_EQ (tempo().getValue(), std::round (c.offered));
        EXPECT_FALSE (offerShown());

        // The field was set without its handler: no tempo hint, no second
        // restart, and the detector agrees with the new import.
        letDetectionFinish();
        EXPECT_FALSE (offerShown());
        EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), c.offered);
        EXPECT_TRUE (status().startsWith ("Drums analizados a "));
    }
}

TEST_F (TempoOffer, NoOfferForALoopImportedAtItsOwnTempoOrARefusedFile)
{
    const auto text = scratch->file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("no es audio"));

    for (const auto& [file, typed] :
         { std::pair { loop ("dembow-100-2bar-tail"), 100.0 }, std::pair { loop ("house-124-1bar"), 125.0 }, std::pair { text, 140.0 } })
    {
        SCOPED_TRACE (file.getFileName());
        dropAt (typed, file);
        letDetectionFinish();
        EXPECT_FALSE (offerShown());
    }
    EXPECT_TRUE (status().startsWith ("Importacion: "));
}

//==============================================================================
// What withdraws an offer on screen, and what leaves it.
struct WithdrawCase
{
    const char* name;
    std::function<void (TempoOffer&)> act;
    bool stays;
};

TEST_F (TempoOffer, TheOfferGoesWhenItNoLongerFitsTheLoopInView)
{
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);
    const auto project = scratch->file ("Proyecto.vloom");
    ASSERT_TRUE (project.replaceWithData (savedState.getData(), savedState.getSize()));

    const std::vector<WithdrawCase> cases {
        { "another file imported", [] (TempoOffer& t) { t.dropAt (100.0, loop ("dembow-100-2bar-tail")); }, false },
        { "a project opened",
          [&] (TempoOffer& t)
          {
              click (t.button ("3  EXPORTAR"));
              t.ask ("ABRIR PROYECTO").answer (project);
          },
          false },
        { "the host restored a state",
          [&] (TempoOffer& t)
          {
              t.processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
              t.editor->timerCallback();
          },
          false },
        { "the field set near the offered tempo", [] (TempoOffer& t) { t.tempo().setValue (99.0, juce::sendNotificationSync); }, false },
        { "the field set elsewhere", [] (TempoOffer& t) { t.tempo().setValue (120.0, juce::sendNotificationSync); }, true },
        { "another tab", [] (TempoOffer& t) { click (t.button ("2  CANCION")); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dropAt (140.0, loop ("funk-100-1bar-ghosts"));
        ASSERT_TRUE (waitForOffer());
        c.act (*this);
        letDetectionFinish();
        EXPECT_EQ (offerShown(), c.stays);
    }
}

TEST_F (TempoOffer, AnAnswerForAnOlderImportIsDropped)
{
    // The first answer is on its way through the message queue when the
    // second file is dropped.
    dropAt (140.0, loop ("funk-100-1bar-ghosts"));
    juce::Thread::sleep (500);
    dropAt (124.0, loop ("house-124-1bar"));
    letDetectionFinish();
    EXPECT_FALSE (offerShown());
    EXPECT_EQ (processor.document().rhythm().source, loop ("house-124-1bar").getFullPathName());
}

// A minute of the loop, so that its detection is still running when the
// window closes.
juce::File minuteOf (const juce::File& source, const juce::File& target)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    if (reader == nullptr)
        throw std::runtime_error ("unreadable corpus loop");
    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> one ((int) reader->numChannels, length);
    reader->read (&one, 0, length, 0, true, true);
    const int copies = (int) std::ceil (60.0 * reader->sampleRate / length);
    juce::AudioBuffer<float> minute (one.getNumChannels(), length * copies);
    for (int i = 0; i < copies; ++i)
        for (int ch = 0; ch < one.getNumChannels(); ++ch)
            minute.copyFrom (ch, i * length, one, ch, 0, length);
    writeWav (target, minute, reader->sampleRate);
    return target;
}

TEST_F (TempoOffer, ClosingTheWindowWhileDetectionRunsDropsItsAnswer)
{
    // Closed while the detection of a long file runs...
    const auto longLoop = minuteOf (loop ("funk-96-4bar"), scratch->file ("funk-96-minute.wav"));
    dropAt (140.0, longLoop);
    ASSERT_TRUE (processor.document().rhythm().imported);
    editor.reset();
    pumpMessages (300);

    // ...and while its answer waits in the message queue.
    open();
    dropAt (140.0, loop ("funk-100-1bar-ghosts"));
    juce::Thread::sleep (500);
    editor.reset();
    pumpMessages (300);

    open();
    letDetectionFinish();
    EXPECT_FALSE (offerShown());
    EXPECT_DOUBLE_EQ (processor.switches().bpm.load(), 140.0);
}

//==============================================================================
// The README's picture of the window: the ideas tab with a loop just
// imported, and its own tempo offered. scripts/window-picture.sh copies it.
TEST_F (TempoOffer, PictureOfTheWindowWithAnImportedLoop)
{
    dropAt (140.0, loop ("funk-100-1bar-ghosts"));
    ASSERT_TRUE (waitForOffer());
    pumpMessages (100);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    keepPicture (image, "window");

    // The offer is a grey button with the accent in its text: it is not
    // taken for the marked tab, which is the ideas tab.
    auto& offerButton = *offer();
    EXPECT_TRUE (isGrey (fillIn (image, offerButton))) << fillIn (image, offerButton).toDisplayString (false);
    const auto area = editor->getLocalArea (&offerButton, offerButton.getLocalBounds());
    int accentText = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            accentText += isViolet (image.getPixelAt (x, y)) && image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (accentText, 100);
    EXPECT_TRUE (isViolet (fillIn (image, button ("1  IDEAS"))));
    EXPECT_TRUE (isGrey (fillIn (image, button ("2  CANCION"))));
    EXPECT_TRUE (isViolet (fillIn (image, ideaButton (1))));

    // The loop's hits are drawn under the roll across all four bars.
    int hitColumns = 0;
    for (int x = 49; x < 872; ++x)
    {
        const auto c = image.getPixelAt (x, 464);
        hitColumns += c.getRed() > c.getBlue() + 8 ? 1 : 0;
    }
    EXPECT_GT (hitColumns, 50);
}

} // namespace
