// The audio thread in steady state: no allocation and no free while the
// message thread keeps changing what plays, and a clean snapshot hand-off
// between the two threads (this file also runs under ThreadSanitizer).

#include "AllocationCounter.h"
#include "PluginProcessor.h"
#include "support/DrumFiles.h"
#include "support/GlidingIdea.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{

struct HostTransport final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setBpm (120.0);
        info.setPpqPosition (quarterNotes.load());
        return info;
    }

    std::atomic<bool> playing { false };
    std::atomic<double> quarterNotes { 0.0 };
};

// Plays blocks the way a host's audio callback does, with buffers reserved up front.
struct AudioCallback
{
    explicit AudioCallback (TQProcessor& p) : processor (p)
    {
        // A drum loop of the user's, so the drum mix runs too.
        const auto loop = folder.file ("loop.wav");
        tqtest::writeWav (loop, tqtest::drumAudio (2.0, 48000.0, tqtest::strokeGrid (2.0, 0.25, 2), 2), 48000.0);
        processor.switches().bpm = 120.0;
        processor.document().importFile (loop);

        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        processor.setPlayHead (&transport);
        buffer.setSize (2, 512);
        midi.ensureSize (65536);
    }

    // Block b of a long session that keeps switching between every playback
    // situation: playing and stopping, loops and one-shots, flushes, presets,
    // layer switches, host sync with jumps, drums on and off.
    void block (int b)
    {
        auto& p = processor;
        p.switches().playing = (b / 700) % 4 != 3;
        p.switches().loop = (b / 1100) % 3 != 2;
        p.switches().preset = (b / 150) % 6;
        p.switches().effects = (b / 900) % 4 != 1;
        p.switches().drums = (b / 400) % 2 == 0;
        if (b % 230 == 0)
            p.switches().layers[(size_t) ((b / 230) % 5)] = ! p.switches().layers[(size_t) ((b / 230) % 5)].load();
        if (b % 310 == 0)
            p.switches().flushRequested = true;
        if (b % 520 == 0)
            p.switches().bpm = 60.0 + (b % 7) * 30.0;

        const bool synced = (b / 1300) % 3 == 1;
        p.switches().sync = synced;
        if (synced)
        {
            transport.playing = (b / 200) % 5 != 4;
            double next = transport.quarterNotes.load() + 512 * 2.0 / 48000.0;
            if (b % 170 == 0)
                next += 5.25; // the user clicks somewhere else in the timeline
            transport.quarterNotes = next;
        }

        midi.clear();
        if (b % 50 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (9, 62, (juce::uint8) 90), 17);
        if (b % 50 == 25)
            midi.addEvent (juce::MidiMessage::noteOff (9, 62), 300);
        // Played from a keyboard: ideas chosen and transposed from its keys.
        p.switches().keyboard = (b / 1700) % 3 != 2;
        if (b % 90 == 10)
            midi.addEvent (juce::MidiMessage::noteOn (1, TQProcessor::firstIdeaKey + (b / 90) % 8, (juce::uint8) 100), 50);
        if (b % 90 == 20)
            midi.addEvent (juce::MidiMessage::noteOff (1, TQProcessor::firstIdeaKey + (b / 90) % 8), 60);
        if (b % 130 == 40)
            midi.addEvent (juce::MidiMessage::noteOn (2, TQProcessor::firstShiftKey + (b / 130) % 12, (juce::uint8) 100), 200);
        // A riff played into the instrument, for the key finder: chords
        // struck and released, now and then faster than the ring is emptied.
        if (b % 7 == 0 || (b / 2000) % 4 == 3)
            for (int tone : { 57, 60, 64, 69 })
                midi.addEvent (juce::MidiMessage::noteOn (3, tone + (b / 7) % 5, (juce::uint8) 80), 100);
        if (b % 7 == 4)
            for (int tone : { 57, 60, 64, 69 })
                midi.addEvent (juce::MidiMessage::noteOff (3, tone + (b / 7) % 5), 400);

        {
            const tqtest::CountAllocationsHere counting;
            p.processBlock (buffer, midi);
        }
    }

    tqtest::ScratchFolder folder;
    TQProcessor& processor;
    HostTransport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// The message thread's side: command i of a run that keeps changing what
// plays, each publishing a new snapshot.
void changeTheMusic (TQProcessor& p, int i)
{
    switch (i % 6)
    {
    case 5:
        p.listenToPlayedNotes();
        break;
    case 4:
        p.document().takeKeyboardChoices();
        break;
    case 0:
        p.document().select (i % 8);
        break;
    case 1:
        p.document().generate (i % 12, i % 3 != 0, true);
        break;
    case 2:
        // Every genre by turns: their 808s glide, some of them as bend.
        p.document().setMusicalSettings ({ i % 5, i % 3, i % 3, i % 6, {}, 0, i % tq::numGenres });
        p.document().setGlideBend (i % 4 == 2);
        break;
    default:
        (void) p.document().idea (i % 8);
        break;
    }
}

// A message thread that gives command 0, 1, 2 ... until it is stopped, while
// the test's own thread plays the audio.
class MessageThread
{
public:
    explicit MessageThread (std::function<void (int)> command) :
        thread (
            [this, command = std::move (command)]
            {
                for (int i = 0; ! stopped.load(); ++i)
                {
                    command (i);
                    commands = i + 1;
                    std::this_thread::yield();
                }
            })
    {
    }

    ~MessageThread() { stop(); }

    // Stops the thread and says how many commands it gave.
    int stop()
    {
        stopped = true;
        if (thread.joinable())
            thread.join();
        return commands.load();
    }

private:
    std::atomic<bool> stopped { false };
    std::atomic<int> commands { 0 };
    std::thread thread;
};

TEST (AudioThread, NeverAllocatesOrFreesInSteadyState)
{
    if (! tqtest::allocationCountingAvailable())
        GTEST_SKIP() << "sanitizer builds replace the allocator";

    TQProcessor processor;
    AudioCallback audio (processor);
    ASSERT_NE (processor.document().rhythm().audio, nullptr);

    // Warm-up: one pass through every situation, so first-use growth is done.
    for (int b = 0; b < 4000; ++b)
        audio.block (b);
    const auto before = tqtest::countedOnThisThread();

    MessageThread messageThread ([&processor] (int i) { changeTheMusic (processor, i); });
    for (int b = 4000; b < 24000; ++b)
        audio.block (b);
    const int commands = messageThread.stop();

    const auto after = tqtest::countedOnThisThread();
    EXPECT_GT (commands, 100) << "the message thread barely ran";
    EXPECT_EQ (after.allocations - before.allocations, 0);
    EXPECT_EQ (after.frees - before.frees, 0);
}

// An idea whose 808 glides, played as overlapping notes and as bend by turns
// while the message thread switches the bend on and off and the hand moves
// it; a bass played legato into the instrument glides too.
TEST (AudioThread, AGlidingBassNeverAllocatesOrFrees)
{
    if (! tqtest::allocationCountingAvailable())
        GTEST_SKIP() << "sanitizer builds replace the allocator";

    TQProcessor processor;
    ASSERT_TRUE (tqtest::loadGlidingIdea (processor));
    AudioCallback audio (processor);
    const auto glidingBlock = [&audio] (int b)
    {
        audio.processor.switches().keyboard = false;
        audio.processor.switches().sync = false;
        audio.processor.switches().playing = (b / 700) % 4 != 3;
        audio.midi.clear();
        if (b % 40 == 0)
            audio.midi.addEvent (juce::MidiMessage::noteOn (4, 33, (juce::uint8) 100), 10);
        if (b % 40 == 6)
            audio.midi.addEvent (juce::MidiMessage::noteOn (4, 40, (juce::uint8) 100), 10); // over the held one: a glide
        if (b % 40 == 8)
            audio.midi.addEvent (juce::MidiMessage::noteOff (4, 33), 10);
        if (b % 40 == 20)
            audio.midi.addEvent (juce::MidiMessage::noteOff (4, 40), 10);
        const tqtest::CountAllocationsHere counting;
        audio.processor.processBlock (audio.buffer, audio.midi);
    };
    processor.document().setGlideBend (true);
    for (int b = 0; b < 3000; ++b)
        glidingBlock (b);
    processor.document().setGlideBend (false);
    for (int b = 0; b < 3000; ++b)
        glidingBlock (b);
    const auto before = tqtest::countedOnThisThread();

    MessageThread messageThread (
        [&processor] (int i)
        {
            if (i % 3 == 0)
                processor.document().setGlideBend (i % 2 == 0);
            else if (i % 3 == 1)
                processor.document().setHumanFeel (i % 40);
            else
                processor.document().select (0);
        });
    for (int b = 0; b < 12000; ++b)
        glidingBlock (b);
    const int commands = messageThread.stop();

    const auto after = tqtest::countedOnThisThread();
    EXPECT_GT (commands, 100) << "the message thread barely ran";
    EXPECT_EQ (after.allocations - before.allocations, 0);
    EXPECT_EQ (after.frees - before.frees, 0);
}

TEST (AudioThread, CountingSeesAllocations)
{
    if (! tqtest::allocationCountingAvailable())
        GTEST_SKIP() << "sanitizer builds replace the allocator";

    const auto before = tqtest::countedOnThisThread();
    {
        const tqtest::CountAllocationsHere counting;
        juce::MidiBuffer grown;
        grown.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        auto owned = std::make_unique<int> (3);
        EXPECT_EQ (*owned, 3);
    }
    const auto after = tqtest::countedOnThisThread();
    EXPECT_GE (after.allocations - before.allocations, 2);
    EXPECT_GE (after.frees - before.frees, 2);
}

TEST (AudioThread, SnapshotHandOffBetweenTwoThreads)
{
    TQProcessor processor;
    AudioCallback audio (processor);

    MessageThread messageThread ([&processor] (int i) { changeTheMusic (processor, i); });

    const auto until = juce::Time::getMillisecondCounterHiRes() + 4000.0;
    int b = 0;
    double peak = 0.0;
    while (juce::Time::getMillisecondCounterHiRes() < until)
    {
        audio.block (b++);
        peak = std::max (peak, (double) audio.buffer.getMagnitude (0, 512));
    }
    const int commands = messageThread.stop();

    EXPECT_GT (b, 100);
    EXPECT_GT (commands, 10);
    EXPECT_LE (peak, 1.0); // the soft clip holds whatever happens
}

} // namespace
