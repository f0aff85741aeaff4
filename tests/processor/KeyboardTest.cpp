// Playing the ideas from a keyboard: keys in two low octaves choose the idea
// at the next bar and transpose what plays, every other key sounds and
// passes, and with the switch off every key does what it always did.

#include "support/NotePairing.h"
#include "support/PlaybackHarness.h"
#include "support/SaveNeeds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

using namespace tqtest;

namespace
{

constexpr double rate = 48000.0;
constexpr double samplesPerBeat = rate / 2.0; // 120 BPM
constexpr int hostChannel = 16;               // the keys come on a channel no layer uses
constexpr int block = 512;

juce::int64 sampleOf (double beat)
{
    return (juce::int64) std::floor (beat * samplesPerBeat + 0.5);
}

juce::MidiMessage keyDown (int key)
{
    return juce::MidiMessage::noteOn (hostChannel, key, (juce::uint8) 100);
}

juce::MidiMessage keyUp (int key)
{
    return juce::MidiMessage::noteOff (hostChannel, key);
}

using Keys = std::vector<std::pair<juce::int64, juce::MidiMessage>>; // at absolute samples
using NoteOn = std::tuple<juce::int64, int, int>;                    // sample, channel, key

// Plays `samples` from the idea's start with the host's keys, as a host's
// audio callback would, while a message thread takes the keyboard's choices
// every fifty milliseconds (as its timer does). Every block's MIDI goes
// through the pairing check.
struct Performance
{
    Performance (TQProcessor& p, bool keyboardOn) : processor (p), harness (p, rate)
    {
        p.switches().bpm = 120.0;
        p.switches().keyboard = keyboardOn;
        p.AudioProcessor::addListener (&notices);
    }
    ~Performance() { processor.AudioProcessor::removeListener (&notices); }

    void play (juce::int64 samples, const Keys& keys)
    {
        for (juce::int64 done = 0; done < samples; done += block)
        {
            std::vector<std::pair<int, juce::MidiMessage>> incoming;
            for (const auto& [at, message] : keys)
                if (at >= harness.rendered && at < harness.rendered + block)
                    incoming.push_back ({ (int) (at - harness.rendered), message });
            harness.block (block, incoming);
            pairing.take (harness.midi, false, [] (int) { return 0.0; });
            if ((harness.rendered / block) % 5 == 0)
                processor.document().takeKeyboardChoices();
        }
    }

    std::multiset<NoteOn> noteOns (int fromChannel, int toChannel, juce::int64 before) const
    {
        std::multiset<NoteOn> found;
        for (const auto& e : harness.events)
            if (e.message.isNoteOn() && e.message.getChannel() >= fromChannel && e.message.getChannel() <= toChannel && e.sample < before)
                found.insert ({ e.sample, e.message.getChannel(), e.message.getNoteNumber() });
        return found;
    }

    TQProcessor& processor;
    PlaybackHarness harness;
    NotePairing pairing;
    SaveNeeds notices;
};

// The note-ons of the first pass when, at each beat, `heard` says which
// idea plays and by how many semitones it is transposed.
std::multiset<NoteOn> expectedNoteOns (const TQProcessor& p, const std::function<std::pair<int, int> (double)>& heard)
{
    std::multiset<NoteOn> expected;
    for (int i = 0; i < TQProcessor::numIdeas; ++i)
        for (const auto& note : p.document().idea (i).notes)
            if (note.beat < 16.0 && p.switches().layers[(size_t) note.layer].load() && heard (note.beat).first == i)
                expected.insert ({ sampleOf (note.beat), note.layer + 1, note.pitch + heard (note.beat).second });
    return expected;
}

struct Script
{
    const char* what;
    bool keyboard;
    Keys keys;
    std::function<std::pair<int, int> (double)> heard; // idea and transposition by beat, in the first pass
    std::vector<int> keysPassed;                       // the host's keys that come out
    int selectedAfter;
    int noticesAfter;
    int shiftAfter;
};

TEST (Keyboard, KeysChooseAtTheNextBarTransposeTheNextNotesAndPassTheRest)
{
    const Script scripts[] = {
        { "idea 3 chosen mid-bar: the switch lands on the next bar",
          true,
          { { sampleOf (1.5), keyDown (38) }, { sampleOf (1.7), keyUp (38) } },
          [] (double beat) {
              return std::pair { beat < 4.0 ? 0 : 2, 0 };
          },
          {},
          2,
          1,
          0 },
        { "transposed up a fourth, then back",
          true,
          { { sampleOf (2.0), keyDown (53) },
            { sampleOf (2.5), keyUp (53) },
            { sampleOf (9.25), keyDown (48) },
            { sampleOf (9.5), keyUp (48) } },
          [] (double beat) {
              return std::pair { 0, beat >= 2.0 && beat < 9.25 ? 5 : 0 };
          },
          {},
          0,
          2,
          0 },
        { "a key outside the two octaves sounds and passes, in time",
          true,
          { { sampleOf (3.0), keyDown (64) },
            { sampleOf (5.0), keyUp (64) },
            { sampleOf (6.1), keyDown (35) },
            { sampleOf (6.2), keyUp (35) } },
          [] (double) {
              return std::pair { 0, 0 };
          },
          { 64, 35 },
          0,
          0,
          0 },
        { "switch off: the control keys pass and choose nothing",
          false,
          { { sampleOf (1.5), keyDown (38) },
            { sampleOf (1.7), keyUp (38) },
            { sampleOf (2.0), keyDown (53) },
            { sampleOf (2.5), keyUp (53) } },
          [] (double) {
              return std::pair { 0, 0 };
          },
          { 38, 53 },
          0,
          0,
          0 },
    };

    for (const auto& script : scripts)
    {
        SCOPED_TRACE (script.what);
        TQProcessor p;
        Performance performance (p, script.keyboard);
        p.switches().playing = true;
        performance.play (sampleOf (16.0) + 4 * block, script.keys);

        EXPECT_EQ (performance.noteOns (1, tq::numLayers, sampleOf (16.0) - 1), expectedNoteOns (p, script.heard));

        std::multiset<NoteOn> passed;
        for (const auto& [at, message] : script.keys)
            if (message.isNoteOn() &&
                std::find (script.keysPassed.begin(), script.keysPassed.end(), message.getNoteNumber()) != script.keysPassed.end())
                passed.insert ({ at, hostChannel, message.getNoteNumber() });
        EXPECT_EQ (performance.noteOns (hostChannel, hostChannel, sampleOf (17.0)), passed);
        // The releases of the keys taken are taken too.
        int releases = 0;
        for (const auto& e : performance.harness.events)
            releases += e.message.isNoteOff() && e.message.getChannel() == hostChannel ? 1 : 0;
        EXPECT_EQ (releases, (int) script.keysPassed.size());

        EXPECT_EQ (performance.pairing.failures.joinIntoString ("\n"), "");
        EXPECT_EQ (p.document().selected.load(), script.selectedAfter);
        EXPECT_EQ (performance.notices.count.load(), script.noticesAfter);
        EXPECT_EQ (p.switches().keyShift.load(), script.shiftAfter);
    }
}

// After the window (or the timer) took the choice, the idea plays on as it
// was: no cut, no restart, and the next pass is the chosen idea whole.
TEST (Keyboard, TheChoiceIsSavedWithoutATake)
{
    TQProcessor p;
    Performance performance (p, true);
    p.switches().playing = true;
    performance.play (sampleOf (16.0) + sampleOf (16.0), { { sampleOf (5.0), keyDown (43) } });

    EXPECT_EQ (p.document().selected.load(), 7);
    int allNotesOff = 0;
    for (const auto& e : performance.harness.events)
        allNotesOff += e.sample > 0 && e.message.isAllNotesOff() && e.sample != sampleOf (16.0) ? 1 : 0;
    EXPECT_EQ (allNotesOff, 0) << "something cut the playing after the switch";

    std::multiset<NoteOn> secondPass;
    for (const auto& [sample, channel, key] : performance.noteOns (1, tq::numLayers, sampleOf (32.0) - 1))
        if (sample >= sampleOf (16.0))
            secondPass.insert ({ sample - sampleOf (16.0), channel, key });
    EXPECT_EQ (secondPass, expectedNoteOns (p, [] (double) { return std::pair { 7, 0 }; }));

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("selected"), 7);
    EXPECT_EQ (xml->getIntAttribute ("keyboard"), 1);
}

// Stopped, a key chooses at once: the next play starts with the chosen idea,
// and a key outside the octaves plays the voice.
TEST (Keyboard, StoppedAKeyChoosesAtOnceAndAnyOtherKeySounds)
{
    TQProcessor p;
    Performance performance (p, true);
    performance.play (10 * block, { { 100, keyDown (40) }, { 200, keyUp (40) }, { 300, keyDown (67) } });
    EXPECT_EQ (p.document().selected.load(), 4);
    EXPECT_EQ (performance.noteOns (hostChannel, hostChannel, 1 << 30), (std::multiset<NoteOn> { { 300, hostChannel, 67 } }));
    EXPECT_GT (rms (performance.harness.audio[0], 400, 5 * block), 1.0e-3) << "the passing key is not heard";

    performance.play (2 * block, { { performance.harness.rendered, keyUp (67) } });
    const auto startedAt = performance.harness.rendered;
    p.switches().playing = true;
    performance.play (sampleOf (4.0), {});
    std::multiset<NoteOn> firstBar;
    for (const auto& [sample, channel, key] : performance.noteOns (1, tq::numLayers, startedAt + sampleOf (4.0)))
        if (sample >= startedAt)
            firstBar.insert ({ sample - startedAt, channel, key });
    EXPECT_EQ (firstBar, expectedNoteOns (p, [] (double beat) { return std::pair { beat < 4.0 ? 4 : -1, 0 }; }));
}

// The switch and the transposition live in the state: absent, both are off,
// so a project from before loads as it always did.
TEST (Keyboard, SwitchAndTranspositionAreSavedAndRestored)
{
    TQProcessor p;
    p.switches().keyboard = true;
    p.switches().keyShift = 7;
    juce::MemoryBlock state;
    p.getStateInformation (state);

    TQProcessor restored;
    SaveNeeds notices;
    restored.AudioProcessor::addListener (&notices);
    ASSERT_TRUE (restored.loadState (state.getData(), (int) state.getSize()));
    restored.document().takeKeyboardChoices();
    EXPECT_TRUE (restored.switches().keyboard.load());
    EXPECT_EQ (restored.switches().keyShift.load(), 7);
    EXPECT_EQ (notices.count.load(), 0) << "a restore is not new work";
    restored.AudioProcessor::removeListener (&notices);

    TQProcessor plain;
    juce::MemoryBlock plainState;
    plain.getStateInformation (plainState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (plainState.getData(), (int) plainState.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("keyboard"));
    EXPECT_FALSE (xml->hasAttribute ("keyShift"));
    ASSERT_TRUE (restored.loadState (plainState.getData(), (int) plainState.getSize()));
    EXPECT_FALSE (restored.switches().keyboard.load());
    EXPECT_EQ (restored.switches().keyShift.load(), 0);
}

} // namespace
