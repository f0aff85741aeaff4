/*
 * Plays ideas through a TQProcessor block by block and checks the MIDI and audio that come out,
 * mostly by exact sample and channel. A test sets switches, document or play head between blocks,
 * renders through PlaybackHarness, then reads the last block or the whole run from it. Requests
 * such as a flush, a rewind or a new idea show in the block rendered next, so the order of change,
 * block and check matters. Expected counts come from the idea's own notes, which keeps them right
 * if the idea's content changes. NotePairing follows notes across blocks where a test is about how
 * they end, and one test calls the ambience's echo arithmetic directly.
 */
#include "Ambience.h"
#include "support/NotePairing.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tqtest;

namespace
{

// Counts the note-ons to expect at a beat: notes of switched-off layers are left out because they
// are not sent. The tolerance of 1e-12 beats allows for rounding only, so a note a sample away
// does not count.
int notesStartingAt (const tq::Song& song, double beat, const TQProcessor& p)
{
    int n = 0;
    for (const auto& note : song.notes)
        if (std::abs (note.beat - beat) < 1e-12 && p.switches().layers[(size_t) note.layer].load())
            ++n;
    return n;
}

// Picks the events on exactly this sample and keeps their order, which the loop wrap test relies
// on to tell note-offs, channel cuts and note-ons apart.
std::vector<MidiEvent> at (const std::vector<MidiEvent>& events, juce::int64 sample)
{
    std::vector<MidiEvent> out;
    for (const auto& e : events)
        if (e.sample == sample)
            out.push_back (e);
    return out;
}

TEST (Playback, OneShotRangeStopsAtItsEndThenCutsAllChannels)
{
    TQProcessor p;
    PlaybackHarness h (p);
    p.switches().bpm = 120.0;
    p.switches().loop = false;
    p.switches().playing = true;

    // Stays negative until playback stops. The 800 blocks are a limit for a range that fails to
    // stop; 384000 / 512 = 750 blocks are enough, and the assertion after the loop catches the
    // other case.
    juce::int64 stoppedAfter = -1;
    for (int b = 0; b < 800 && stoppedAfter < 0; ++b)
    {
        h.block (512);
        if (! p.switches().playing.load())
            stoppedAfter = h.rendered;
    }
    // 16 beats at 120 BPM are 384000 samples: it stops at the end of that block.
    ASSERT_GT (stoppedAfter, 0);
    EXPECT_GE (stoppedAfter, 384000);
    EXPECT_LE (stoppedAfter, 384000 + 512);
    // The stopping block leaves the position at the end of the range; the return to 0 comes with
    // the next block, checked below.
    EXPECT_DOUBLE_EQ (p.switches().position.load(), 16.0);

    h.block (512);
    // Must be an assertion that ends the test, since the loop below indexes the first 16 events.
    ASSERT_GE (h.lastBlock.size(), 16u);
    for (int c = 0; c < 16; ++c)
    {
        EXPECT_TRUE (h.lastBlock[(size_t) c].message.isAllNotesOff());
        EXPECT_EQ (h.lastBlock[(size_t) c].message.getChannel(), c + 1);
        // The cut falls on the first sample of the block after the stop, one message per channel
        // in rising order.
        EXPECT_EQ (h.lastBlock[(size_t) c].sample, stoppedAfter);
    }
    EXPECT_EQ (h.lastBlock.size(), 16u); // nothing new starts
    EXPECT_DOUBLE_EQ (p.switches().position.load(), 0.0);
    EXPECT_FALSE (p.switches().playing.load());
}

TEST (Playback, LoopWrapCutsTheLayersBeforeTheFirstNotesAgain)
{
    TQProcessor p;
    PlaybackHarness h (p);
    p.switches().bpm = 120.0;
    p.switches().playing = true;
    h.render (384000 + 5000, 700); // the wrap falls inside a block (384000 = 548 x 700 + 400)

    const auto wrap = at (h.events, 384000);
    // Has to be above zero, or the test would pass without showing that the pass starts again.
    const int firstNotes = notesStartingAt (p.document().idea (0), 0.0, p);
    ASSERT_GT (firstNotes, 0);
    // The notes still sounding at the end of the pass end first, each on its
    // own key; then the layers' channels are cut; then the pass starts again.
    size_t ended = 0;
    while (ended < wrap.size() && wrap[ended].message.isNoteOff())
        ++ended;
    // An exact total: beyond the note-offs, the five layer channels' cuts and the first notes,
    // nothing else may fall on the wrap sample. A start or a newly chosen idea cuts all 16
    // channels instead.
    ASSERT_EQ (wrap.size(), ended + (size_t) (5 + firstNotes));
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_TRUE (wrap[ended + (size_t) c].message.isAllNotesOff());
        EXPECT_EQ (wrap[ended + (size_t) c].message.getChannel(), c + 1);
    }
    for (size_t i = ended + 5; i < wrap.size(); ++i)
        EXPECT_TRUE (wrap[i].message.isNoteOn());
    EXPECT_EQ (at (h.events, 0).size(), (size_t) (16 + firstNotes)); // the start: flush, then the same notes
}

// What the window and the commands do while the idea plays on the plug-in's
// own clock: each ends the notes sounding, on their own keys, in the block
// that follows, and nothing is struck again while it sounds.
TEST (Playback, EveryChangeWhilePlayingEndsTheSoundingNotes)
{
    // One thing done to a playing processor, with the text that names it in a failure. The switch
    // cases set the same atomics a command would, including the flush and rewind requests, because
    // changing a layer or tempo here is a plain store.
    struct Change
    {
        const char* what;
        std::function<void (TQProcessor&)> make;
    };
    const Change changes[] = {
        { "an idea chosen", [] (TQProcessor& p) { p.document().select (4); } },
        { "a layer switched off",
          [] (TQProcessor& p)
          {
              p.switches().layers[1] = false;
              p.switches().flushRequested = true;
          } },
        { "the tempo typed",
          [] (TQProcessor& p)
          {
              p.switches().bpm = 97.0;
              p.switches().rewindRequested = true;
              p.switches().flushRequested = true;
          } },
        { "following the host switched on (no host plays)",
          [] (TQProcessor& p)
          {
              p.switches().playing = false;
              p.switches().sync = true;
              p.switches().rewindRequested = true;
              p.switches().flushRequested = true;
          } },
        { "the scope changed to the whole song",
          [] (TQProcessor& p)
          {
              p.document().setScope (2);
              // Set after the scope, so the case goes on with playback switched on whatever
              // setScope leaves in the switch.
              p.switches().playing = true;
          } },
        { "the play switch turned off", [] (TQProcessor& p) { p.switches().playing = false; } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        // A new processor for each change, so no switch or sounding note carries over from the
        // case before.
        TQProcessor p;
        p.document().createArrangement();
        p.document().select (0);
        PlaybackHarness h (p);
        NotePairing notes;
        // Feeds the block just rendered to the pairing. The flag is true just for the block after
        // the change and the block after the final stop, where sounding notes are meant to be
        // ended early.
        const auto take = [&] (bool ending) { notes.take (h.midi, ending, [] (int) { return 0.0; }); };

        p.switches().bpm = 120.0;
        p.switches().playing = true;
        // 230 x 512 = 117760 samples, 2.45 s at 48 kHz.
        for (int b = 0; b < 230; ++b) // 4.9 beats and past two loop passes' worth of notes
        {
            h.block (512);
            take (false);
        }
        // Without a sounding note at this point the change would have nothing to end and the case
        // would prove nothing.
        ASSERT_FALSE (notes.sounding.empty()) << "notes sound when the change comes";
        change.make (p);
        // A single block is given for the notes to end in; one that ends later is not covered by
        // the flag.
        h.block (512);
        take (true);
        // About 1.07 s more, long enough for a note struck twice or left hanging by the change to
        // show up in the pairing.
        for (int b = 0; b < 100; ++b)
        {
            h.block (512);
            take (false);
        }
        // Ends what still plays. In the two cases that already switched playing off, this store
        // changes nothing.
        p.switches().playing = false;
        h.block (512);
        take (true);
        EXPECT_TRUE (notes.failures.isEmpty()) << notes.failures.joinIntoString ("\n");
        EXPECT_TRUE (notes.sounding.empty());
    }
}

TEST (Playback, AOneShotRangeEndsItsNotesAtItsEnd)
{
    TQProcessor p;
    PlaybackHarness h (p);
    NotePairing notes;
    p.switches().bpm = 120.0;
    p.switches().loop = false;
    p.switches().playing = true;
    // 16 beats at 120 BPM are 384000 samples; blocks of 700 put the end
    // inside one (384000 = 548 x 700 + 400).
    for (int b = 0; b < 549; ++b)
    {
        h.block (700);
        // The flag stays false throughout: the notes have to end by their own note-offs, not
        // through a cut.
        notes.take (h.midi, false, [] (int) { return 0.0; });
    }
    EXPECT_FALSE (p.switches().playing.load());
    EXPECT_TRUE (notes.failures.isEmpty()) << notes.failures.joinIntoString ("\n");
    EXPECT_TRUE (notes.sounding.empty()) << "every note ended by the range's last sample";
    for (const auto& e : at (h.events, 384000))
        EXPECT_TRUE (e.message.isNoteOff());
}

// What would cut the sound while it plays, without the user asking for
// silence: the output around it steps from one sample to the next no more
// than it does anywhere else in the same render (the voices fade out over a
// few milliseconds, the ambience rings on).
TEST (Playback, NoChangeWhilePlayingClicks)
{
    // A change made during the render. followsHost decides before the start whether the processor
    // takes its position from the play head or runs on its own clock.
    struct Event
    {
        const char* what;
        bool followsHost;
        std::function<void (TQProcessor&, TestPlayHead&)> make;
    };
    const Event events[] = {
        { "the host jumps", true, [] (TQProcessor&, TestPlayHead& host) { host.info.setPpqPosition (*host.info.getPpqPosition() + 5.3); } },
        { "a layer switched off", false,
          [] (TQProcessor& p, TestPlayHead&)
          {
              p.switches().layers[1] = false;
              p.switches().flushRequested = true;
          } },
        { "the tempo typed", false,
          [] (TQProcessor& p, TestPlayHead&)
          {
              p.switches().bpm = 97.0;
              p.switches().rewindRequested = true;
              p.switches().flushRequested = true;
          } },
        { "following the host switched on", false,
          [] (TQProcessor& p, TestPlayHead&)
          {
              p.switches().playing = false;
              p.switches().sync = true;
              p.switches().rewindRequested = true;
              p.switches().flushRequested = true;
          } },
        { "the scope changed", false, [] (TQProcessor& p, TestPlayHead&) { p.document().setScope (2), p.switches().playing = true; } },
        { "another idea restored, with its own sound", true,
          [] (TQProcessor& p, TestPlayHead&)
          {
              // The state comes from a second processor with idea 5 chosen and sync on, so that
              // after loading it playback still follows the host as this case began.
              TQProcessor other;
              other.document().select (5);
              other.switches().sync = true;
              juce::MemoryBlock state;
              other.getStateInformation (state);
              // In a lambda a failed assertion returns from the lambda alone; the failure is
              // recorded and the render goes on.
              ASSERT_TRUE (p.loadState (state.getData(), (int) state.getSize()));
          } },
    };
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    for (const auto& event : events)
    {
        SCOPED_TRACE (event.what);
        TQProcessor p;
        p.document().createArrangement();
        p.document().select (0);
        p.switches().bpm = 120.0;
        p.switches().sync = event.followsHost;
        TestPlayHead host;
        p.setPlayHead (&host);
        PlaybackHarness h (p, rate, block);
        p.switches().playing = true;

        // 3.1 s in (the chords and bass sound there), the event; then one more second.
        const auto eventBlock = (int) (3.1 * rate / block);
        double quarterNotes = 0.0;
        for (int b = 0; b < eventBlock + (int) (rate / block); ++b)
        {
            if (b == eventBlock)
            {
                // The host's position is brought up to date first, because the jump adds 5.3 beats
                // to whatever the play head holds.
                host.set (true, 120.0, quarterNotes);
                event.make (p, host);
                if (host.info.getPpqPosition())
                    quarterNotes = *host.info.getPpqPosition();
            }
            host.set (true, 120.0, quarterNotes);
            h.block (block);
            // One block in beats: 256 x 2 / 48000 = 0.0107.
            quarterNotes += block * 120.0 / 60.0 / rate;
        }

        // The largest step from one sample to the next, around the event
        // (from a block before it to 20 ms after) and everywhere else.
        const auto eventSample = (size_t) eventBlock * block;
        // With the event at 148736 the window runs from 148480 up to, but not including, 149696:
        // one block before and 960 samples after.
        const size_t from = eventSample - block, to = eventSample + (size_t) (0.02 * rate);
        float around = 0.0f, elsewhere = 0.0f;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 1; i < h.audio[c].size(); ++i)
            {
                // The conditional picks which of the two maxima is updated, so a step counts
                // either as around the event or as elsewhere, not as both.
                const float step = std::abs (h.audio[c][i] - h.audio[c][i - 1]);
                (i >= from && i < to ? around : elsewhere) = std::max (i >= from && i < to ? around : elsewhere, step);
            }
        // In a silent render both maxima would be 0 and the comparison below would pass for
        // nothing.
        ASSERT_GT (elsewhere, 0.01f) << "the render plays";
        // Measured against the render's own steepest step, since a fixed limit would depend on the
        // sound chosen.
        EXPECT_LE (around, elsewhere);
        // The play head is declared after the processor and so destroyed before it; this keeps the
        // processor from holding a pointer to it.
        p.setPlayHead (nullptr);
    }
}

TEST (Playback, ANoteAHairBehindThePlayheadIsStillDue)
{
    struct Case
    {
        double hostPosition;
        bool dueNow;
    };
    // About 0.0000417 beats. The cases at 0.4 and 1.5 of it lie either side of one sample: a note
    // at beat 0 less than a sample behind still sounds, one further behind is missed.
    const double sample = 120.0 / 60.0 / 48000.0; // one sample, in beats
    for (const auto& c : { Case { 1e-9, true }, Case { 0.0, true }, Case { 0.4 * sample, true }, Case { 1.5 * sample, false } })
    {
        SCOPED_TRACE (c.hostPosition);
        TQProcessor p;
        PlaybackHarness h (p);
        TestPlayHead head;
        p.setPlayHead (&head);
        p.switches().sync = true;
        head.set (false, 120.0, 0.0);
        h.block (256); // consumes the start-up flush while the host is stopped

        head.set (true, 120.0, c.hostPosition);
        h.block (256);
        int onsAtZero = 0;
        // Sample 256 is the first of the second block, the first one with the host running.
        for (const auto& e : h.lastBlock)
            if (e.message.isNoteOn() && e.sample == 256)
                ++onsAtZero;
        EXPECT_EQ (onsAtZero, c.dueNow ? notesStartingAt (p.document().idea (0), 0.0, p) : 0);
    }
}

TEST (Playback, SelectingAnIdeaCutsAndRewindsWithoutRetriggering)
{
    TQProcessor p;
    PlaybackHarness h (p);
    p.switches().playing = true;
    h.render (512 * 150, 512);
    p.document().select (3);
    h.block (512);

    // The harness has already counted the block, so its first sample is one block back.
    const auto start = h.rendered - 512;
    ASSERT_GE (h.lastBlock.size(), 16u);
    EXPECT_EQ (countAllNotesOff (h.lastBlock, start), 16);
    int onsAtStart = 0;
    for (const auto& e : h.lastBlock)
        if (e.message.isNoteOn() && e.sample == start)
            ++onsAtStart;
    // Equality catches both a missing note and one struck twice at the rewind.
    EXPECT_EQ (onsAtStart, notesStartingAt (p.document().idea (3), 0.0, p));
    // One block at 140 BPM after a rewind to 0: 512 x 140 / 60 / 48000 = 0.0249 beats. Without the
    // rewind it would be near 3.8.
    EXPECT_NEAR (p.switches().position.load(), 512 * 140.0 / 60.0 / 48000.0, 1e-12);
}

TEST (Playback, HostJumpsRestartNotesButHostLoopsDoNot)
{
    TQProcessor p;
    PlaybackHarness h (p);
    TestPlayHead head;
    p.setPlayHead (&head);
    p.switches().sync = true;

    // Beats per sample at 120 BPM, used to move the host on exactly as far as the audio.
    const double bps = 120.0 / 60.0 / 48000.0;
    double ppq = 0.0;
    for (int b = 0; b < 20; ++b)
    {
        head.set (true, 120.0, ppq);
        h.block (512);
        ppq += 512 * bps;
    }

    // A jump of 3.3 beats: cut, then the notes sounding at the new position start again.
    ppq += 3.3;
    head.set (true, 120.0, ppq);
    h.block (512);
    const auto blockStart = h.rendered - 512;
    EXPECT_EQ (countAllNotesOff (h.lastBlock, blockStart), 16);
    // 20 blocks give 0.427 beats and the jump 3.3, so the new position is 3.727 in the 16-beat
    // range.
    const double newHead = std::fmod (ppq, 16.0);
    int sounding = 0;
    for (const auto& n : p.document().idea (0).notes)
        if (p.switches().layers[(size_t) n.layer].load() && n.beat < newHead && newHead < n.beat + n.duration)
            ++sounding;
    ASSERT_GT (sounding, 0);
    int restarted = 0;
    for (const auto& e : h.lastBlock)
        if (e.message.isNoteOn() && e.sample == blockStart)
            ++restarted;
    EXPECT_EQ (restarted, sounding);
    ppq += 512 * bps;

    // The host loops back by exactly the range length: no cut.
    ppq += 16.0;
    // The position goes from 3.748 to 19.748, which has the same remainder over 16 beats, so
    // playback is already where the host says.
    head.set (true, 120.0, ppq);
    h.block (512);
    EXPECT_EQ (countAllNotesOff (h.lastBlock, h.rendered - 512), 0);
    ppq += 512 * bps;

    // A small drift within 0.05 beats: no cut either.
    ppq += 0.04;
    // At 120 BPM 0.04 beats are 960 samples, nearly two blocks off and still taken as the same
    // run.
    head.set (true, 120.0, ppq);
    h.block (512);
    EXPECT_EQ (countAllNotesOff (h.lastBlock, h.rendered - 512), 0);
}

TEST (Playback, ASwitchedOffLayerSendsOnlyAllNotesOff)
{
    TQProcessor p;
    PlaybackHarness h (p);
    p.switches().playing = true;
    // More than one pass of the loop, so a note anywhere in the layer would have shown.
    h.render (400000, 512);
    int channel5Notes = 0;
    for (const auto& e : h.events)
        if (e.message.getChannel() == 5 && ! e.message.isAllNotesOff())
            ++channel5Notes;
    EXPECT_EQ (channel5Notes, 0);

    p.switches().layers[4] = true;
    // Starts the loop again from beat 0, so that the render below covers one whole pass and the
    // count of 16 is exact.
    p.switches().rewindRequested = true;
    p.switches().flushRequested = true;
    h.forget();
    // 16 beats at 140 BPM are 6.857 s, or 329142.9 samples.
    h.render (329143, 512); // one loop at 140 BPM
    for (const auto& e : h.events)
        if (e.message.getChannel() == 5 && e.message.isNoteOn())
            ++channel5Notes;
    EXPECT_EQ (channel5Notes, 16);
}

TEST (Playback, EveryLayerOnItsOwnChannel)
{
    TQProcessor p;
    for (auto& layer : p.switches().layers)
        layer = true;
    PlaybackHarness h (p);
    p.switches().playing = true;
    h.render (329143, 512); // one loop at 140 BPM

    // Indexed directly by MIDI channel, 1 to 16; slot 0 stays unused.
    std::array<int, 17> onsPerChannel {};
    for (const auto& e : h.events)
        if (e.message.isNoteOn())
            ++onsPerChannel[(size_t) e.message.getChannel()];
    std::array<int, 5> notesPerLayer {};
    for (const auto& n : p.document().idea (0).notes)
        ++notesPerLayer[(size_t) n.layer];
    for (int layer = 0; layer < 5; ++layer)
        EXPECT_EQ (onsPerChannel[(size_t) layer + 1], notesPerLayer[(size_t) layer]) << layer;
}

TEST (Playback, BlockSizeDoesNotChangeWhatPlays)
{
    struct Run
    {
        std::vector<MidiEvent> events;
        std::array<std::vector<float>, 2> audio;
    };
    const auto run = [] (int blockSize)
    {
        TQProcessor p;
        PlaybackHarness h (p);
        p.switches().playing = true;
        // Runs past the loop's end near sample 329143, so the wrap is compared as well as the
        // first pass.
        h.render (360000, blockSize);
        return Run { h.events, h.audio };
    };

    const auto reference = run (512);
    ASSERT_GT (reference.events.size(), 100u);
    // One sample at a time is the extreme case, and with blocks of 250 the wrap falls at another
    // place inside a block than with 512.
    for (int blockSize : { 1, 64, 250 })
    {
        SCOPED_TRACE (blockSize);
        const auto other = run (blockSize);
        ASSERT_EQ (other.events.size(), reference.events.size());
        for (size_t i = 0; i < reference.events.size(); ++i)
        {
            EXPECT_EQ (other.events[i].sample, reference.events[i].sample) << i;
            EXPECT_EQ (other.events[i].message.getDescription(), reference.events[i].message.getDescription()) << i;
        }
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < reference.audio[(size_t) c].size(); ++i)
                worst = std::max (worst, std::abs (reference.audio[(size_t) c][i] - other.audio[(size_t) c][i]));
        // The events must match exactly, but the audio may differ by a small rounding error.
        EXPECT_LT (worst, 1e-5f);
    }
}

TEST (Ambience, EchoIsThreeQuartersOfABeatWithinTwoSeconds)
{
    tq::sound::Ambience ambience;
    ambience.prepare (48000.0);
    EXPECT_EQ (ambience.echoLength(), 96000);
    // 0.75 x 60 / 140 x 48000 = 15428.57, cut to a whole sample.
    EXPECT_EQ (ambience.echoDelay (48000.0, 140.0), 15428);
    // Three quarters of a beat at 20 BPM would be 108000 samples; the delay is held one below the
    // buffer length of 96000.
    EXPECT_EQ (ambience.echoDelay (48000.0, 20.0), 95999);
    EXPECT_EQ (ambience.echoDelay (48000.0, 0.0), 95999); // a host reporting no tempo
    // The result would round down to 0, so the delay is held at one sample or more.
    EXPECT_EQ (ambience.echoDelay (48000.0, 1e9), 1);
}

} // namespace

namespace
{

TEST (Playback, AmbienceAddsEchoAndReverbOnlyWhenOn)
{
    // A short pluck from the host; its own release is over after 0.25 s.
    const auto tailEnergy = [] (bool effects)
    {
        TQProcessor p;
        p.switches().effects = effects;
        p.switches().preset = 1;
        PlaybackHarness h (p);
        // Playback is not switched on: the note comes in as host MIDI, starting at sample 0 and
        // released at 480, 10 ms later.
        h.block (480, { { 0, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 110) } });
        h.block (480, { { 0, juce::MidiMessage::noteOff (1, 72) } });
        h.render (48000, 480);
        // Measured from 0.5 s to the end, well after the pluck's release, so whatever is left
        // comes from the ambience.
        return rms (h.audio[0], 24000, h.audio[0].size()) + rms (h.audio[1], 24000, h.audio[1].size());
    };
    // Exactly zero, not merely quiet: with the effects off nothing may be left in the output.
    EXPECT_EQ (tailEnergy (false), 0.0);
    EXPECT_GT (tailEnergy (true), 1e-4);
}

} // namespace
