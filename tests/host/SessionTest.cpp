// The plug-in inside a DAW session, as the host sees it through the built
// VST3 bundle: the host learns of every change of the work (and of nothing
// else), and on the host's transport every note the plug-in strikes ends, on
// its own key, before it is struck again and whatever ends the playing.

#include "BundleUnderTest.h"
#include "HostWindow.h"
#include "PluginProcessor.h"
#include "PrivateFolder.h"
#include "support/BandEnergy.h"
#include "support/HostTransport.h"
#include "support/NotePairing.h"
#include "support/SaveNeeds.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Runs the message loop until `needs` has heard `expected` notifications (the
// plug-in tells the host asynchronously), then a while longer, so that a
// second notification would show.
int settleCount (tqtest::SaveNeeds& needs, int expected)
{
    for (int waited = 0; needs.count.load() < expected && waited < 2000; waited += 20)
        tqtest::pumpMessages (20);
    tqtest::pumpMessages (250);
    return needs.count.load();
}

// Places on the plug-in's view, in its design units.
juce::Point<int> ideaButton (int index)
{
    return { 20 + 108 * index + 50, 226 };
}
juce::Point<int> tabButton (int index)
{
    return { 20 + 150 * index + 70, 125 };
}
juce::Point<int> layerSwitch (int layer)
{
    return { 20 + 108 * layer + 54, 328 };
}
const juce::Point<int> drumsSwitch { 634, 328 };
const juce::Point<int> playButton { 702, 125 };
const juce::Point<int> createSong { 110, 507 };
juce::Point<int> sectionButton (int index)
{
    return { 20 + 86 * index + 40, 231 };
}
const juce::Point<int> lockSwitch { 451, 177 };
const juce::Point<int> regenerate { 598, 177 };
const juce::Point<int> undo { 751, 177 };
const juce::Point<int> syncSwitch { 826, 125 };
const juce::Point<int> tempoField { 211, 78 };
constexpr int chorus = 3; // the first chorus of a song arranged from the first idea

TEST (HostSession, TheHostLearnsOfEveryChangeOfTheWorkAndOfNothingElse)
{
    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (plugin, nullptr) << error;
    tqtest::SaveNeeds needs;
    plugin->addListener (&needs);

    auto window = tqtest::openHostWindow (*plugin);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (settleCount (needs, 0), 0) << "opening the window changes nothing";

    struct Action
    {
        const char* what;
        juce::Point<int> at;
        int notifications;
    };
    const Action actions[] = {
        { "choose idea 3", ideaButton (2), 1 },
        { "switch the answer layer off", layerSwitch (2), 1 },
        { "switch my drums off", drumsSwitch, 1 },
        { "show the song tab", tabButton (1), 0 },
        { "back to the ideas tab", tabButton (0), 0 },
        { "listen", playButton, 0 },
        { "stop", playButton, 0 },
        { "create the song", createSong, 1 },
        { "choose section 4", sectionButton (3), 1 },
        { "lock it", lockSwitch, 1 },
        { "regenerate the locked section (refused)", regenerate, 0 },
        { "undo with nothing to undo", undo, 0 },
        { "unlock it", lockSwitch, 1 },
        { "regenerate it", regenerate, 1 },
        { "undo the regeneration", undo, 1 },
    };
    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.what);
        const int before = needs.count.load();
        tqtest::clickOnScreen (window->view(), action.at);
        EXPECT_EQ (settleCount (needs, before + action.notifications) - before, action.notifications);
    }

    // Closing the window, and the host restoring its own saved state, are no
    // changes of the user's.
    const int before = needs.count.load();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    window.reset();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (settleCount (needs, before), before);
    plugin->removeListener (&needs);
}

//==============================================================================
// The hosted instance played block by block on a host transport, its MIDI
// output checked as a receiving instrument would take it.
class Transport : public testing::Test
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr double tempo = 120.0;

    void SetUp() override
    {
        juce::String error;
        plugin = tqtest::hostBundleUnderTest (error);
        ASSERT_NE (plugin, nullptr) << error;
        TQProcessor own;
        restore (own, true);
        transport.bpm = tempo;
        plugin->setPlayHead (&transport);
        plugin->setRateAndBufferSizeDetails (rate, blockSize);
        plugin->prepareToPlay (rate, blockSize);
    }

    void TearDown() override
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    // Puts a processor's state into the hosted instance, following the host
    // or not, as a project reload does.
    void restore (TQProcessor& own, bool followHost)
    {
        own.switches().sync = followHost;
        juce::MemoryBlock document;
        own.getStateInformation (document);
        ASSERT_TRUE (tq::host::loadPluginDocument (*plugin, document));
    }

    // Runs the message loop until the plug-in's saved document satisfies
    // `holds` (the window's answer to a click arrives asynchronously).
    bool waitForDocument (std::function<bool (const juce::XmlElement&)> holds)
    {
        for (int waited = 0; waited < 3000; waited += 20)
        {
            const auto document = tq::host::pluginDocument (*plugin);
            if (const auto xml = juce::AudioProcessor::getXmlFromBinary (document.getData(), (int) document.getSize()))
                if (holds (*xml))
                    return true;
            tqtest::pumpMessages (20);
        }
        return false;
    }

    // One block at the transport's position; then the transport moves on
    // while it plays. `ending`: every note sounding before the block must
    // get its note-off in it.
    void block (bool ending = false, bool bypassed = false)
    {
        buffer.setSize (2, blockSize, false, false, true);
        midi.clear();
        if (bypassed)
            plugin->processBlockBypassed (buffer, midi);
        else
            plugin->processBlock (buffer, midi);

        const double blockStart = transport.quarterNotes;
        notes.take (midi, ending, [blockStart] (int offset) { return blockStart + offset * tempo / 60.0 / rate; });
        if (transport.playing)
            transport.quarterNotes += blockSize * tempo / 60.0 / rate;
    }

    void play (double beats)
    {
        transport.playing = true;
        const double until = transport.quarterNotes + beats;
        while (transport.quarterNotes < until)
            block();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    tqtest::HostTransport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    tqtest::NotePairing notes;
};

TEST_F (Transport, EveryNoteEndsOnItsOwnKeyWhateverTheHostDoes)
{
    struct Script
    {
        const char* what;
        std::function<void (Transport&)> run;
    };
    const Script scripts[] = {
        { "three passes of the loop", [] (Transport& t) { t.play (48.0); } },
        { "the host stops",
          [] (Transport& t)
          {
              t.play (6.3);
              t.transport.playing = false;
              t.block (true);
              t.block();
          } },
        { "the host jumps ahead and back",
          [] (Transport& t)
          {
              t.play (3.1);
              t.transport.quarterNotes = 10.2;
              t.block (true);
              t.play (2.0);
              t.transport.quarterNotes = 5.05;
              t.block (true);
              t.play (2.0);
          } },
        { "the host bypasses the plug-in and comes back",
          [] (Transport& t)
          {
              t.play (5.2);
              t.block (true, true);
              for (int i = 0; i < 10; ++i)
                  t.block (false, true);
              t.play (3.0);
          } },
        { "the host restores another state while playing",
          [] (Transport& t)
          {
              t.play (4.6);
              TQProcessor other;
              other.document().select (5);
              t.restore (other, true);
              t.block (true);
              t.play (2.0);
          } },
        { "the producer switches the motif layer off in the window",
          [] (Transport& t)
          {
              auto window = tqtest::openHostWindow (*t.plugin);
              ASSERT_NE (window, nullptr);
              t.play (5.2);
              tqtest::clickOnScreen (window->view(), layerSwitch (0));
              ASSERT_TRUE (t.waitForDocument ([] (const juce::XmlElement& e) { return ! e.getBoolAttribute ("layer0"); }))
                  << "the click reached the window";
              t.block (true);
              t.play (2.0);
          } },
        { "the host releases and prepares the plug-in again",
          [] (Transport& t)
          {
              t.play (7.4);
              t.plugin->releaseResources();
              t.plugin->prepareToPlay (rate, blockSize);
              t.block (true);
              t.play (1.0);
          } },
    };
    for (const auto& script : scripts)
    {
        SCOPED_TRACE (script.what);
        SetUp();
        script.run (*this);
        // Whatever the script did, a stop ends everything still sounding.
        transport.playing = false;
        block (true);
        EXPECT_TRUE (notes.failures.isEmpty()) << notes.failures.joinIntoString ("\n");
        EXPECT_TRUE (notes.sounding.empty());
        EXPECT_GT (notes.noteOns.size(), 10u) << "the script played notes";
        notes.forget();
        TearDown();
        transport = {};
    }
}

TEST_F (Transport, ACountInIsQuietAndTheFirstNotesSoundOnceOnTime)
{
    // A one-bar count-in: the host starts four quarter notes before beat 0.
    notes.rangeStart = 0.0;
    transport.quarterNotes = -4.0;
    play (6.0);
    ASSERT_FALSE (notes.noteOns.empty());
    EXPECT_NEAR (notes.noteOns.front(), 0.0, 0.5 * tempo / 60.0 / rate) << "the first notes are on the range's first sample";
    EXPECT_TRUE (notes.failures.isEmpty()) << notes.failures.joinIntoString ("\n");
}

TEST_F (Transport, TheSongScopeIsQuietUntilTheChosenSection)
{
    TQProcessor own;
    own.document().createArrangement();
    own.document().selectSection (4);
    const auto section = own.document().arrangement().sections[4];
    restore (own, true);
    notes.rangeStart = section.start;

    transport.quarterNotes = section.start - 6.0;
    play (8.0);
    ASSERT_FALSE (notes.noteOns.empty());
    EXPECT_NEAR (notes.noteOns.front(), section.start, 0.5 * tempo / 60.0 / rate);
    EXPECT_TRUE (notes.failures.isEmpty()) << notes.failures.joinIntoString ("\n");
}

// The dry idea through the hosted bundle at the host's rate: the same bands
// at 44.1, 96 and 192 kHz as at 48 kHz (half a decibel below 6 kHz, one above).
TEST (HostSession, TheInstrumentSoundsTheSameAtEveryHostRate)
{
    const std::vector<double> edges { 60.0, 500.0, 2000.0, 6000.0, 20000.0 };
    const auto bandsAt = [&edges] (double rate)
    {
        juce::String error;
        auto plugin = tqtest::hostBundleUnderTest (error);
        EXPECT_NE (plugin, nullptr) << error;
        if (plugin == nullptr)
            return std::vector<double> (edges.size() - 1, 0.0);
        TQProcessor own;
        own.switches().effects = false;
        own.switches().drums = false;
        own.switches().sync = true;
        juce::MemoryBlock document;
        own.getStateInformation (document);
        EXPECT_TRUE (tq::host::loadPluginDocument (*plugin, document));

        tqtest::HostTransport transport;
        transport.bpm = 120.0;
        transport.playing = true;
        plugin->setPlayHead (&transport);
        plugin->setRateAndBufferSizeDetails (rate, 512);
        plugin->prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> left;
        while ((double) left.size() < 4.0 * rate)
        {
            midi.clear();
            plugin->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            transport.quarterNotes += 512 * 120.0 / 60.0 / rate;
        }
        plugin->releaseResources();
        return tqtest::bandPowers (left, rate, edges);
    };

    const auto reference = bandsAt (48000.0);
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto powers = bandsAt (rate);
        for (size_t b = 0; b < reference.size(); ++b)
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, band from " << edges[b] << " Hz");
            EXPECT_LT (std::abs (10.0 * std::log10 (powers[b] / reference[b])), edges[b] < 6000.0 ? 0.5 : 1.0);
        }
    }
}

// What would cut the sound while it plays, done to the hosted instance by
// the host or in its window: the output around it (from a block before to
// 20 ms after) steps from one sample to the next no more than anywhere else in
// the same render. The voices fade out; the ambience rings on, unless the
// state it belonged to was replaced.
TEST_F (Transport, NoChangeWhilePlayingClicks)
{
    struct Event
    {
        const char* what;
        bool song, inWindow;
        std::function<void (Transport&, tqtest::HostWindow*)> make;
    };
    const auto documentHas = [] (const char* attribute, double value)
    { return [=] (const juce::XmlElement& e) { return juce::exactlyEqual (e.getDoubleAttribute (attribute, -1.0), value); }; };
    const Event events[] = {
        { "the host jumps", false, false, [] (Transport& t, tqtest::HostWindow*) { t.transport.quarterNotes = 11.3; } },
        { "the host restores another idea", false, false,
          [] (Transport& t, tqtest::HostWindow*)
          {
              TQProcessor other;
              other.document().select (5); // with its own sound: the notes fading out keep theirs
              t.restore (other, true);
          } },
        { "a layer switched off in the window", false, true,
          [&] (Transport& t, tqtest::HostWindow* window)
          {
              tqtest::clickOnScreen (window->view(), layerSwitch (1));
              ASSERT_TRUE (t.waitForDocument (documentHas ("layer1", 0.0)));
          } },
        { "the tempo typed in the window", false, true,
          [&] (Transport& t, tqtest::HostWindow* window)
          {
              tqtest::clickOnScreen (window->view(), tempoField);
              tqtest::typeOnScreen ("97\n");
              ASSERT_TRUE (t.waitForDocument (documentHas ("bpm", 97.0)));
          } },
        { "following the host switched off in the window", false, true,
          [&] (Transport& t, tqtest::HostWindow* window)
          {
              tqtest::clickOnScreen (window->view(), syncSwitch);
              ASSERT_TRUE (t.waitForDocument (documentHas ("sync", 0.0)));
          } },
        { "the scope narrowed from the song to the sounding section in the window", true, true,
          [&] (Transport& t, tqtest::HostWindow* window)
          {
              tqtest::clickOnScreen (window->view(), tabButton (1));
              tqtest::clickOnScreen (window->view(), sectionButton (chorus));
              ASSERT_TRUE (t.waitForDocument (documentHas ("scope", 1.0)));
          } },
    };

    for (const auto& event : events)
    {
        SCOPED_TRACE (event.what);
        SetUp();
        double from = 0.0;
        if (event.song)
        {
            // The whole song, in its first chorus.
            TQProcessor own;
            own.document().createArrangement();
            restore (own, true);
            from = own.document().arrangement().sections[(size_t) chorus].start;
            transport.quarterNotes = from;
        }
        std::unique_ptr<tqtest::HostWindow> window;
        if (event.inWindow)
        {
            window = tqtest::openHostWindow (*plugin);
            ASSERT_NE (window, nullptr);
        }

        std::vector<float> left;
        const auto record = [&]
        {
            block();
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        };
        transport.playing = true;
        while (transport.quarterNotes < from + 6.2)
            record();
        const auto eventAt = left.size();
        event.make (*this, window.get());
        for (int b = 0; b < 100; ++b)
            record();

        float around = 0.0f, elsewhere = 0.0f;
        for (size_t i = 1; i < left.size(); ++i)
        {
            const float step = std::abs (left[i] - left[i - 1]);
            auto& worst = i + blockSize >= eventAt && i < eventAt + (size_t) (0.02 * rate) ? around : elsewhere;
            worst = std::max (worst, step);
        }
        ASSERT_GT (elsewhere, 0.01f) << "the render plays";
        EXPECT_LE (around, elsewhere);
        RecordProperty (event.what, juce::String (around / elsewhere, 3).toStdString()); // the step ratio, for the record

        window.reset();
        TearDown();
        transport = {};
    }
}

TEST (HostSession, DraggedFilesOverADayOldGoWhenThePluginStarts)
{
    const auto folder = tq::dragOutFolder();
    ASSERT_NE (folder, juce::File());
    const auto old = folder.getChildFile ("TQ-Motif-1000.mid");
    const auto recent = folder.getChildFile ("TQ-Motif-2000.mid");
    const auto other = folder.getChildFile ("notas.mid");
    for (const auto& f : { old, recent, other })
        ASSERT_TRUE (f.replaceWithText ("MThd"));
    const auto twoDaysAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (2);
    ASSERT_TRUE (old.setLastModificationTime (twoDaysAgo));
    ASSERT_TRUE (other.setLastModificationTime (twoDaysAgo));

    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.exists()) << "a file the host may still be reading stays";
    EXPECT_TRUE (other.exists()) << "only the plug-in's own files go";
    recent.deleteFile();
    other.deleteFile();
}

} // namespace
