// The key and chords of the user's own music offered in the window: a MIDI
// riff dropped on it, an audio sample dropped on IMPORTAR MUESTRA or chosen
// through it, a file it cannot use, a project reopened with its sample, and
// notes played into the instrument; the offers, one click each, and what the
// host hears of them.

#include "WindowFixture.h"
#include "support/RiffFiles.h"
#include "support/SaveNeeds.h"
#include "support/SavedState.h"

namespace
{

using namespace tqtest;

class HarmonyOffer : public Window
{
public:
    // Clear of every control: a drop on the window, not on a button.
    static constexpr int dropX = 450, dropY = 420;

    juce::TextButton* offerStartingWith (const juce::String& prefix)
    {
        for (auto* b : buttonsStartingWith (*editor, prefix))
            if (b->isVisible())
                return dynamic_cast<juce::TextButton*> (b);
        return nullptr;
    }
    juce::TextButton* keyOffer()
    {
        for (auto* b : buttonsStartingWith (*editor, "USAR "))
            if (b->isVisible() && ! b->getButtonText().endsWith ("BPM") && b->getButtonText() != "USAR SUS ACORDES")
                return dynamic_cast<juce::TextButton*> (b);
        return nullptr;
    }
    juce::TextButton* chordsOffer() { return offerStartingWith ("USAR SUS ACORDES"); }

    // The analysis runs in the background: its answer arrives through the
    // message loop, shown in the status line.
    bool waitForAnswer (int limitMilliseconds = 8000)
    {
        for (int waited = 0; waited < limitMilliseconds; waited += 20)
        {
            pumpMessages (20);
            if (status().startsWith ("Muestra"))
                return true;
        }
        return false;
    }

    // The drop's place in the window's coordinates, which the canvas scales.
    juce::Point<int> centreOf (juce::Component& c) { return editor->getLocalArea (&c, c.getLocalBounds()).getCentre(); }

    int clickCounted (juce::Component& c)
    {
        SaveNeeds needs;
        processor.AudioProcessor::addListener (&needs);
        click (c);
        pumpMessages (50);
        processor.AudioProcessor::removeListener (&needs);
        return needs.count.load();
    }

    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds()); }

    const ScratchFolder scratch;
};

TEST_F (HarmonyOffer, AMidiRiffDroppedOnTheWindowIsASampleAndEachOfferTakesOneClick)
{
    const auto riff = writeRiff (scratch.file ("riff-la-menor.mid"), aMinorLoop, 96.0);
    const auto before = picture();
    SaveNeeds needs;
    processor.AudioProcessor::addListener (&needs);
    editor->filesDropped ({ riff.getFullPathName() }, dropX, dropY);
    EXPECT_TRUE (status().startsWith ("MIDI sin bateria: tomado como muestra.")) << status();
    ASSERT_TRUE (waitForAnswer());
    processor.AudioProcessor::removeListener (&needs);
    EXPECT_EQ (needs.count.load(), 1) << "taking the sample is one change of the project";
    EXPECT_TRUE (status().startsWith ("Muestra riff-la-menor.mid: La menor (confianza ")) << status();
    EXPECT_FALSE (processor.document().rhythm().imported) << "the riff is not taken for drums";

    ASSERT_NE (keyOffer(), nullptr);
    EXPECT_EQ (keyOffer()->getButtonText(), "USAR La menor");
    const auto tip = keyOffer()->getTooltip();
    EXPECT_TRUE (tip.contains ("confianza")) << tip;
    EXPECT_TRUE (tip.contains ("Despues: ")) << tip;
    EXPECT_TRUE (tip.contains ("Acordes: Am Dm E Am")) << tip;
    // In C minor the riff's roots A, D and E are not all notes of the key.
    EXPECT_EQ (chordsOffer(), nullptr);

    const int seed = processor.document().ideaSeed();
    EXPECT_EQ (clickCounted (*keyOffer()), 1);
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
    {
        EXPECT_EQ (processor.document().idea (i).root, 9);
        EXPECT_TRUE (processor.document().idea (i).minor);
    }
    EXPECT_NE (processor.document().ideaSeed(), seed) << "the ideas are composed anew in the key, not transposed";
    EXPECT_EQ (keyOffer(), nullptr) << "nothing left to offer for the key";

    ASSERT_NE (chordsOffer(), nullptr);
    EXPECT_TRUE (chordsOffer()->getTooltip().contains ("Am Dm E Am = i-iv-V-i en La menor")) << chordsOffer()->getTooltip();
    EXPECT_EQ (clickCounted (*chordsOffer()), 1);
    EXPECT_EQ (processor.document().musicalSettings().progression.chords,
               (tq::Chords { 0, 3, tq::Chord { 4, 0, tq::ChordQuality::major }, 0 }));
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        EXPECT_EQ (tq::chordsHeard (processor.document().idea (i), 0.0, 4), (std::vector<int> { 0, 3, 4, 0 })) << "idea " << i + 1;
    EXPECT_EQ (chordsOffer(), nullptr);

    const auto shot = picture();
    keepPicture (shot, "sample-offer-taken");
    // What was heard is written in the title row, right of the title.
    EXPECT_GT (differingPixels (before, shot, { 330, 20, 340, 20 }), 100);
}

TEST_F (HarmonyOffer, AnAudioSampleOnTheSampleButtonWithItsDrumsIsHeardInItsKey)
{
    auto audio = riffAudio (cMajorPop, 100.0, 44100.0, 0.0);
    addDrums (audio, 100.0, 44100.0);
    const auto file = scratch.file ("guitarra.wav");
    writeWav (file, audio, 44100.0, 24);

    // A WAV dropped on the sample button is a sample, not drums.
    const auto at = centreOf (button ("IMPORTAR MUESTRA"));
    editor->filesDropped ({ file.getFullPathName() }, at.x, at.y);
    ASSERT_TRUE (waitForAnswer());
    EXPECT_FALSE (processor.document().rhythm().imported);
    ASSERT_NE (keyOffer(), nullptr);
    EXPECT_EQ (keyOffer()->getButtonText(), "USAR Do mayor");
    // Before the key is taken, the chords read as C minor's are offered only
    // when their roots are its notes: C, A, F, G are not.
    EXPECT_EQ (chordsOffer(), nullptr);
    const auto shot = picture();
    keepPicture (shot, "sample-offer");

    // Both offers, side by side, once the key is taken the other way: the
    // relative minor shares the sample's notes, so its chords can be offered.
    click (button ("A menor"));
    ASSERT_NE (chordsOffer(), nullptr);
    EXPECT_TRUE (chordsOffer()->getTooltip().contains ("Acordes de guitarra.wav: C Am F G = III-i-VI-VII en La menor"))
        << chordsOffer()->getTooltip();
    ASSERT_NE (keyOffer(), nullptr);
    EXPECT_LT (keyOffer()->getRight(), chordsOffer()->getX());
    EXPECT_LT (chordsOffer()->getRight(), button ("IMPORTAR MUESTRA").getX());
    keepPicture (picture(), "sample-offers");
}

TEST_F (HarmonyOffer, TheChooserTakesASampleAndAFileItCannotUseChangesNothing)
{
    const auto text = scratch.file ("notas.mid");
    text.replaceWithText ("not a midi file");
    const auto drumsOnly = scratch.file ("drums.mid");
    writeMidi (drumsOnly, { noteTrack ({ { 0.0, 36, 120, 0.2, 10 }, { 1.0, 38, 120, 0.2, 10 } }) });
    const auto before = saved (processor);

    for (const auto& file : { text, drumsOnly })
    {
        SCOPED_TRACE (file.getFileName());
        auto& asked = ask ("IMPORTAR MUESTRA");
        EXPECT_TRUE (asked.request.patterns.contains ("*.mid")) << asked.request.patterns;
        EXPECT_TRUE (asked.request.patterns.contains ("*.wav"));
        asked.answer (file);
        ASSERT_TRUE (waitForAnswer());
        EXPECT_TRUE (status().startsWith ("Muestra: ")) << status();
        EXPECT_GT (status().length(), 12);
        EXPECT_EQ (keyOffer(), nullptr);
        EXPECT_EQ (saved (processor), before);
    }

    // A cancelled chooser does nothing either.
    ask ("IMPORTAR MUESTRA").answer (juce::File());
    pumpMessages (100);
    EXPECT_EQ (saved (processor), before);
}

TEST_F (HarmonyOffer, AReopenedProjectShowsItsSampleAndKeepsAMissingOnesFindings)
{
    tq::Harmony found;
    found.key = { 7, false, 0.6 };
    found.alternatives = { { 4, true, 0.2 } };
    found.bpm = 90.0;
    for (int bar = 1; bar <= 8; ++bar) // two passes of four chords
        found.chords.push_back ({ bar, 0.0, std::array { 7, 4, 0, 2 }[(size_t) (bar - 1) % 4], bar % 4 == 2,
                                  std::array { 0, 5, 3, 4 }[(size_t) (bar - 1) % 4] });
    TQProcessor author;
    author.document().takeSample ("/ninguna/parte/teclado-sol.wav", found);
    auto doc = documentOf (author);

    editor.reset();
    ASSERT_TRUE (load (processor, *doc));
    open();
    EXPECT_TRUE (status().contains ("Muestra ausente: teclado-sol.wav")) << status();
    ASSERT_NE (keyOffer(), nullptr);
    EXPECT_EQ (keyOffer()->getButtonText(), "USAR Sol mayor");
    EXPECT_TRUE (keyOffer()->getTooltip().startsWith ("Muestra teclado-sol.wav (ausente): Sol mayor")) << keyOffer()->getTooltip();
    EXPECT_EQ (clickCounted (*keyOffer()), 1);
    ASSERT_NE (chordsOffer(), nullptr);
    // It names the four bars it takes, not the whole sample.
    EXPECT_TRUE (chordsOffer()->getTooltip().contains (": G Em C D = I-vi-IV-V en Sol mayor.")) << chordsOffer()->getTooltip();
    EXPECT_EQ (clickCounted (*chordsOffer()), 1);
    EXPECT_EQ (processor.document().musicalSettings().progression.chords, (tq::Chords { 0, 5, 3, 4 }));
    // The path is saved again, as it was.
    EXPECT_EQ (documentOf (processor)->getStringAttribute ("sample"), "/ninguna/parte/teclado-sol.wav");

    // The host restoring a project without a sample while the window is open.
    ASSERT_TRUE (load (processor, *documentOf (*std::make_unique<TQProcessor>())));
    pumpMessages (150);
    EXPECT_EQ (keyOffer(), nullptr);
    EXPECT_EQ (chordsOffer(), nullptr);
}

TEST_F (HarmonyOffer, NotesPlayedIntoTheInstrumentAreOfferedTheirKey)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    processor.switches().bpm = 120.0;

    // Eight bars of the A minor riff, a bar every two seconds, as a host sends it.
    const auto riff = playedRiff (aMinorLoop, 8, 2.0, 1.9, 1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < (int) (16.0 * rate / blockSize); ++block)
    {
        midi.clear();
        const double from = block * blockSize / rate, to = from + blockSize / rate;
        for (const auto& [when, message] : riff)
            if (when >= from && when < to)
                midi.addEvent (message, juce::jlimit (0, blockSize - 1, (int) ((when - from) * rate)));
        processor.processBlock (buffer, midi);
    }
    processor.releaseResources();

    for (int waited = 0; waited < 2000 && keyOffer() == nullptr; waited += 20)
        pumpMessages (20);
    ASSERT_NE (keyOffer(), nullptr);
    EXPECT_EQ (keyOffer()->getButtonText(), "USAR La menor");
    EXPECT_TRUE (keyOffer()->getTooltip().startsWith ("Notas tocadas (ultimos 8 compases): La menor")) << keyOffer()->getTooltip();
    EXPECT_EQ (clickCounted (*keyOffer()), 1);
    EXPECT_EQ (processor.document().idea (0).root, 9);
    EXPECT_TRUE (status().startsWith ("Tonalidad La menor de tus notas")) << status();
}

} // namespace

namespace
{

TEST_F (HarmonyOffer, ClosingTheWindowWhileASampleIsHeardDropsTheAnswer)
{
    auto audio = tqtest::riffAudio (tqtest::aMinorLoop, 90.0, 44100.0, 0.0);
    const auto file = scratch.file ("largo.wav");
    tqtest::writeWav (file, audio, 44100.0, 24);
    const auto before = tqtest::saved (processor);
    const auto at = centreOf (button ("IMPORTAR MUESTRA"));
    editor->filesDropped ({ file.getFullPathName() }, at.x, at.y);
    editor.reset(); // waits for the analysis; its answer finds no window
    tqtest::pumpMessages (200);
    EXPECT_FALSE (processor.document().sample().has_value());
    EXPECT_EQ (tqtest::saved (processor), before);

    // A window opened again shows nothing of it, and a new sample is heard.
    open();
    EXPECT_EQ (keyOffer(), nullptr);
    editor->filesDropped ({ file.getFullPathName() }, at.x, at.y);
    ASSERT_TRUE (waitForAnswer());
    ASSERT_NE (keyOffer(), nullptr);
    EXPECT_EQ (keyOffer()->getButtonText(), "USAR La menor");
}

} // namespace
