// Played from a keyboard through the built VST3 bundle on a host transport:
// the key's choice lands on the next bar where the host is, no control key
// reaches the host's MIDI, every note ends, and the choice is in the state
// the host saves.

#include "BundleUnderTest.h"
#include "PluginProcessor.h"
#include "support/HostTransport.h"
#include "support/NotePairing.h"
#include "support/WindowDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double tempo = 120.0;
constexpr double samplesPerBeat = rate * 60.0 / tempo;

using NoteOn = std::tuple<juce::int64, int, int>; // sample, channel, key

TEST (HostKeyboard, AKeyChoosesTheIdeaAtTheHostsNextBarAndTheProjectKeepsIt)
{
    juce::String error;
    auto plugin = tqtest::hostBundleUnderTest (error);
    ASSERT_NE (plugin, nullptr) << error;

    TQProcessor own;
    own.switches().sync = true;
    own.switches().keyboard = true;
    juce::MemoryBlock document;
    own.getStateInformation (document);
    ASSERT_TRUE (tq::host::loadPluginDocument (*plugin, document));

    tqtest::HostTransport transport;
    transport.bpm = tempo;
    transport.playing = true;
    transport.quarterNotes = 16.0; // the host is in the idea's second pass
    plugin->setPlayHead (&transport);
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);

    // Idea 3 (D1) at the host's beat 17.5; the switch belongs on beat 20.
    const auto keyAt = (juce::int64) (1.5 * samplesPerBeat);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    tqtest::NotePairing pairing;
    std::multiset<NoteOn> played;
    bool controlKeyPassed = false;
    for (juce::int64 at = 0; at < (juce::int64) (16.0 * samplesPerBeat); at += blockSize)
    {
        midi.clear();
        if (keyAt >= at && keyAt < at + blockSize)
            midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100), (int) (keyAt - at));
        plugin->processBlock (buffer, midi);
        pairing.take (midi, false, [] (int) { return 0.0; });
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            controlKeyPassed = controlKeyPassed || (m.isNoteOn() && m.getChannel() == 1 && m.getNoteNumber() == 38);
            if (m.isNoteOn())
                played.insert ({ at + metadata.samplePosition, m.getChannel(), m.getNoteNumber() });
        }
        transport.quarterNotes += blockSize / samplesPerBeat;
    }

    std::multiset<NoteOn> expected;
    for (int i : { 0, 2 })
        for (const auto& note : own.document().idea (i).notes)
            if (own.switches().layers[(size_t) note.layer].load() && (note.beat < 4.0) == (i == 0))
                expected.insert ({ (juce::int64) std::floor (note.beat * samplesPerBeat + 0.5), note.layer + 1, note.pitch });
    EXPECT_EQ (played, expected);
    EXPECT_FALSE (controlKeyPassed);
    EXPECT_EQ (pairing.failures.joinIntoString ("\n"), "");

    bool kept = false;
    for (int waited = 0; ! kept && waited < 3000; waited += 20)
    {
        tqtest::pumpMessages (20);
        const auto saved = tq::host::pluginDocument (*plugin);
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
            kept = xml->getIntAttribute ("selected") == 2 && xml->getIntAttribute ("keyboard") == 1;
    }
    EXPECT_TRUE (kept) << "the project the host saves does not hold the idea chosen from the keyboard";
    plugin->releaseResources();
}

} // namespace
