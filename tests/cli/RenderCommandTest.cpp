// The render command playing a project from a file of keys, as a
// performance recorded in a DAW would be reproduced offline.

#include "RunTool.h"
#include "support/DrumFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{

using tqtest::runTool;

// Used both to place the events and in the file's header. The two must agree, or the keys would
// land on other beats.
constexpr int ticksPerQuarter = 480;

// States only a version and a tempo. The sample counts in the tests below rest on this 120 BPM.
juce::File writeProject (const tqtest::ScratchFolder& folder)
{
    juce::XmlElement root ("VLOOM");
    root.setAttribute ("version", 3);
    root.setAttribute ("bpm", 120);
    juce::MemoryBlock bytes;
    // Wraps the XML in the binary form JUCE uses for a processor's saved state; the bare XML text
    // would be different bytes.
    juce::AudioProcessor::copyXmlToBinary (root, bytes);
    const auto file = folder.file ("Tema.vloom");
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Keys pressed at quarter notes of the music, held a sixteenth.
juce::File writeKeys (const tqtest::ScratchFolder& folder, const std::vector<std::pair<double, int>>& keys)
{
    juce::MidiMessageSequence track;
    for (const auto& [beat, key] : keys)
    {
        // Times are already in ticks: a key at beat 5 goes down at 2400 and up at 2520.
        track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), beat * ticksPerQuarter);
        track.addEvent (juce::MidiMessage::noteOff (1, key), (beat + 0.25) * ticksPerQuarter);
    }
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);
    const auto file = folder.file ("teclas.mid");
    // A FileOutputStream appends to a file that exists, so the folder must not hold a teclas.mid
    // yet. The stream closes on return, before the tool is run on the file.
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out));
    return file;
}

std::vector<float> leftChannel (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true has it deleted if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // An unreadable file gives an empty vector, which the size assertion in the test then catches.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

// An idea chosen at beat 5 takes over at the bar line of beat 8: until then
// the performance is the plain render to the sample, after it not.
TEST (RenderCommand, PlaysTheProjectFromAFileOfKeys)
{
    tqtest::ScratchFolder folder;
    const auto project = writeProject (folder).getFullPathName();
    // With four beats to the bar, beat 5 lies in the bar that ends at beat 8, and beat 9 comes
    // after that line.
    const auto keys = writeKeys (folder, { { 5.0, 38 }, { 9.0, 53 } }).getFullPathName();

    const auto plain = runTool ({ "render", project, "--wav", folder.file ("plain.wav").getFullPathName() });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    const auto played = runTool ({ "render", project, "--keys", keys, "--wav", folder.file ("played.wav").getFullPathName() });
    ASSERT_EQ (played.exitCode, 0) << played.output;
    EXPECT_TRUE (played.output.contains ("Guardado: played.wav")) << played.output;

    const auto a = leftChannel (folder.file ("plain.wav"));
    const auto b = leftChannel (folder.file ("played.wav"));
    const size_t barLine = 8 * 24000; // beat 8 at 120 BPM, 48 kHz
    // 384000 samples of music and 96000 of tail, two seconds. The sizes are asserted first because
    // std::equal below reads b with no check on its length.
    ASSERT_EQ (a.size(), (size_t) (16 * 24000 + 96000)) << "one pass of the idea and the tail";
    ASSERT_EQ (b.size(), a.size());
    EXPECT_TRUE (std::equal (a.begin(), a.begin() + (long) barLine, b.begin())) << "the keys changed what played before the bar line";
    double differs = 0.0;
    // Identical renders would sum to 0; asking for more than 1.0 keeps tiny rounding differences
    // from counting as another idea.
    for (size_t i = barLine; i < a.size(); ++i)
        differs += std::abs (a[i] - b[i]);
    EXPECT_GT (differs, 1.0) << "the chosen idea is not heard after the bar line";
}

TEST (RenderCommand, RefusesAFileOfKeysThatIsNoMidi)
{
    tqtest::ScratchFolder folder;
    const auto project = writeProject (folder).getFullPathName();
    const auto notMidi = folder.file ("teclas.mid");
    // Begins with the four letters of a MIDI header, so a look at those alone would not be enough
    // to refuse it.
    notMidi.replaceWithText ("MThd but nothing else");
    const auto out = folder.file ("out.wav");

    const auto run = runTool ({ "render", project, "--keys", notMidi.getFullPathName(), "--wav", out.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("Archivo de teclas no valido: " + notMidi.getFullPathName())) << run.output;
    EXPECT_FALSE (out.exists());

    // The same bad keys without --wav: status 2 shows that the missing option is reported ahead of
    // the unreadable file.
    const auto noWav = runTool ({ "render", project, "--keys", notMidi.getFullPathName() });
    EXPECT_EQ (noWav.exitCode, 2);
    EXPECT_TRUE (noWav.output.contains ("Indica --wav ARCHIVO")) << noWav.output;
}

} // namespace
