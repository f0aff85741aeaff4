// Sixteen instances in one process, as a producer's session holds them: each
// on an audio thread of its own, at its own sample rate and block size, some
// following a host transport that plays, loops, jumps and changes tempo,
// while the message thread imports loops, recomposes, arranges, saves and
// restores states into random instances and opens and closes their windows
// on the virtual display. Run in the test command as built, and under
// ThreadSanitizer and AddressSanitizer: a race, a crash or memory misuse
// between instances fails it. Afterwards every instance's saved state loads
// back to the same bytes.

#include "PluginEditor.h"
#include "support/DrumFiles.h"
#include "support/HostTransport.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Between two blocks of `seconds`, a host's transport mostly plays on; now
// and then the user stops, loops back, clicks elsewhere or the tempo map
// changes.
void moveTransport (tqtest::HostTransport& host, int block, double seconds)
{
    if (host.playing)
        host.quarterNotes += seconds * host.bpm / 60.0;
    if (block % 700 == 699)
        host.playing = ! host.playing;
    if (block % 250 == 249)
        host.quarterNotes = std::fmod (host.quarterNotes, 16.0); // the host's loop range
    if (block % 411 == 410)
        host.quarterNotes += 37.25; // a click in the timeline
    if (block % 530 == 529)
        host.bpm = 70.0 + (block / 530 % 9) * 15.0;
}

struct Instance
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool hostSync = false;

    TQProcessor processor;
    tqtest::HostTransport transport;
    std::unique_ptr<TQEditor> window;

    std::thread audio;
    std::atomic<int> blocks { 0 };
    bool outputSound = true; // audio thread; read after it has joined
};

// Built with a sanitizer, every block costs many times its real price: the
// audio threads then run at a quarter of real time, so that sixteen of them
// still leave the message thread its share of the machine.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr double speed = 0.25;
#else
constexpr double speed = 1.0;
#endif

// One instance's audio callback, paced as a sound card paces it: a block every
// block's worth of time. One that falls behind still rests a block's time
// before the next, as no host calls back without pause.
void runAudio (Instance& instance, const std::atomic<bool>& stop)
{
    auto& p = instance.processor;
    juce::AudioBuffer<float> buffer (2, instance.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
        std::chrono::duration<double> (instance.blockSize / instance.sampleRate / speed));
    auto due = std::chrono::steady_clock::now();

    for (int b = 0; ! stop.load(); ++b)
    {
        if (instance.hostSync)
            moveTransport (instance.transport, b, instance.blockSize / instance.sampleRate);
        midi.clear();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < instance.blockSize; ++i)
                if (const float s = buffer.getSample (ch, i); ! std::isfinite (s) || std::abs (s) > 1.0f)
                    instance.outputSound = false;
        instance.blocks = b + 1;

        due = std::max (due + period, std::chrono::steady_clock::now() + period / 2);
        std::this_thread::sleep_until (due);
    }
}

class ManyInstances : public testing::Test
{
public:
    static constexpr int numInstances = 16;

    void SetUp() override
    {
        // Loops of three tempos and lengths, one of them stereo.
        for (const auto& [name, bpm, channels] :
             { std::tuple { "loop92.wav", 92.0, 1 }, std::tuple { "loop140.wav", 140.0, 2 }, std::tuple { "loop75.wav", 75.0, 1 } })
        {
            const double eighth = 60.0 / bpm / 2.0;
            const auto file = scratch.file (name);
            tqtest::writeWav (file, tqtest::drumAudio (16 * eighth, 48000.0, tqtest::strokeGrid (16 * eighth, eighth, 2), channels),
                              48000.0);
            loops.push_back (file);
        }

        const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
        const int sizes[] = { 32, 64, 128, 256, 512, 1024, 2048, 480 };
        for (int i = 0; i < numInstances; ++i)
        {
            auto& instance = *instances.emplace_back (std::make_unique<Instance>());
            instance.sampleRate = rates[i % 4];
            instance.blockSize = sizes[(i * 3) % 8];
            instance.hostSync = i % 3 == 1;
            auto& p = instance.processor;
            p.setRateAndBufferSizeDetails (instance.sampleRate, instance.blockSize);
            p.prepareToPlay (instance.sampleRate, instance.blockSize);
            instance.transport.playing = true;
            p.setPlayHead (&instance.transport);
            p.switches().sync = instance.hostSync;
            p.switches().playing = ! instance.hostSync;
            p.switches().preset = i % 6;
        }
    }

    void TearDown() override
    {
        stopAudio();
        for (auto& instance : instances)
            instance->window.reset();
    }

    void startAudio()
    {
        for (auto& instance : instances)
            instance->audio = std::thread (runAudio, std::ref (*instance), std::cref (stop));
    }

    void stopAudio()
    {
        stop = true;
        for (auto& instance : instances)
            if (instance->audio.joinable())
                instance->audio.join();
    }

    // A few windows open at a time, as a producer keeps them: each repaints
    // its roll fifteen times a second, and under a sanitizer a dozen of them
    // would leave the message thread nothing but painting.
    static constexpr int maxOpenWindows = 3;

    int openWindows() const
    {
        return (int) std::count_if (instances.begin(), instances.end(), [] (const auto& i) { return i->window != nullptr; });
    }

    void openWindow (Instance& instance)
    {
        if (instance.window != nullptr || openWindows() >= maxOpenWindows)
            return;
        instance.window.reset (dynamic_cast<TQEditor*> (instance.processor.createEditorIfNeeded()));
        ASSERT_NE (instance.window, nullptr);
        instance.window->presentChooser = [] (const TQEditor::ChooserRequest&, std::function<void (const juce::File&)>) {};
        instance.window->addToDesktop (0);
        instance.window->setVisible (true);
    }

    // One thing a user, the host or its autosave does to some instance.
    void act (juce::Random& random)
    {
        auto& instance = *instances[(size_t) random.nextInt (numInstances)];
        auto& p = instance.processor;
        const auto& loop = loops[(size_t) random.nextInt ((int) loops.size())];

        switch (random.nextInt (12))
        {
        case 0:
            p.document().importFile (loop);
            p.document().generate (random.nextInt (12), random.nextBool(), false);
            break;
        case 1:
            p.document().generate (random.nextInt (12), random.nextBool(), true);
            break;
        case 2:
            p.document().createArrangement();
            p.document().selectSection (random.nextInt (10));
            break;
        case 3:
            p.document().regenerateCurrent();
            p.document().lockCurrent (random.nextBool());
            break;
        case 4:
            (void) p.document().undoArrangement();
            p.document().setScope (random.nextInt (3));
            break;
        case 5:
        {
            // Autosave of one instance restored into another, as a host's undo does.
            juce::MemoryBlock state;
            instances[(size_t) random.nextInt (numInstances)]->processor.getStateInformation (state);
            p.setStateInformation (state.getData(), (int) state.getSize());
            break;
        }
        case 6:
            p.document().applyIntent (random.nextInt (6));
            p.document().retune (random.nextInt (12), random.nextBool());
            break;
        case 7:
            if (! instance.hostSync)
                p.switches().playing = ! p.switches().playing.load();
            p.switches().layers[(size_t) random.nextInt (tq::numLayers)] = random.nextBool();
            p.switches().effects = random.nextBool();
            break;
        case 8:
            openWindow (instance);
            break;
        case 9:
            instance.window.reset();
            break;
        case 10:
            // A loop dropped on an open window: the import, and the tempo
            // detection running in the background.
            if (instance.window != nullptr)
                instance.window->filesDropped ({ loop.getFullPathName() }, 400, 300);
            break;
        default:
            if (instance.window != nullptr)
                instance.window->showTab (random.nextInt (3));
            break;
        }
    }

    tqtest::ScratchFolder scratch;
    std::vector<juce::File> loops;
    std::vector<std::unique_ptr<Instance>> instances;
    std::atomic<bool> stop { false };
};

TEST_F (ManyInstances, SixHundredActionsOfASessionOnSixteenAudioThreads)
{
    startAudio();

    // Each action is followed by at least one block of every audio thread,
    // with the message loop turning meanwhile: the session is paced by the
    // audio, not by the clock, so a busy machine only makes it slower (about
    // fifteen seconds on a quiet machine, two minutes under ThreadSanitizer);
    // only an audio thread that stops for good (ten minutes) ends it early.
    constexpr int numActions = 600;
    constexpr double giveUpMs = 600000.0;
    juce::Random random (20261215);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int actions = 0;
    for (; actions < numActions; ++actions)
    {
        act (random);
        std::vector<int> before;
        for (const auto& instance : instances)
            before.push_back (instance->blocks.load());
        const auto everyThreadMoved = [&]
        {
            for (size_t i = 0; i < instances.size(); ++i)
                if (instances[i]->blocks.load() <= before[i])
                    return false;
            return true;
        };
        tqtest::pumpMessages (5 + random.nextInt (20));
        while (! everyThreadMoved() && juce::Time::getMillisecondCounterHiRes() - start < giveUpMs)
            tqtest::pumpMessages (5);
        if (! everyThreadMoved())
            break;
    }
    stopAudio();
    for (auto& instance : instances)
        instance->window.reset();
    tqtest::pumpMessages (200);

    EXPECT_EQ (actions, numActions) << "an audio thread stopped";
    for (int i = 0; i < numInstances; ++i)
    {
        auto& instance = *instances[(size_t) i];
        SCOPED_TRACE (i);
        EXPECT_GT (instance.blocks.load(), 10) << "the audio thread barely ran";
        EXPECT_TRUE (instance.outputSound) << "a sample was not finite or went past full scale";

        // The state each instance ended with survives a save and a reload.
        juce::MemoryBlock saved;
        instance.processor.getStateInformation (saved);
        TQProcessor reloaded;
        ASSERT_TRUE (reloaded.loadState (saved.getData(), (int) saved.getSize()));
        juce::MemoryBlock again;
        reloaded.getStateInformation (again);
        EXPECT_EQ (saved, again);
    }
}

} // namespace
