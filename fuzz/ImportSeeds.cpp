// Writes the seed corpus of the drum import fuzzer into the folder given as
// its argument: small valid WAV files of several layouts and sample formats,
// with and without metadata, and Standard MIDI Files of several kinds.

#include "support/DrumFiles.h"

#include <cstdio>

namespace
{

juce::MemoryBlock wavSeed (double seconds, int channels, int bits)
{
    return tqtest::wavBytes (tqtest::drumAudio (seconds, 8000.0, tqtest::strokeGrid (seconds, 0.1), channels), 8000.0, bits);
}

juce::MemoryBlock midiSeed (const std::vector<juce::MidiMessageSequence>& tracks, int ppq)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    for (const auto& track : tracks)
        midi.addTrack (track);
    juce::MemoryOutputStream out;
    midi.writeTo (out, 1);
    return out.getMemoryBlock();
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    auto tagged = wavSeed (0.4, 1, 8);
    tqtest::appendChunk (tagged, "bext", 602, juce::MemoryBlock (602, true));
    tqtest::appendChunk (tagged, "LIST", 20, juce::MemoryBlock ("INFOINAM\x08\0\0\0drums\0\0\0", 20));
    tqtest::appendChunk (tagged, "LIST", 20, juce::MemoryBlock ("adtllabl\x08\0\0\0\x01\0\0\0ab\0\0", 20));

    juce::MidiMessageSequence extras;
    extras.addEvent (juce::MidiMessage::textMetaEvent (3, "Drums"), 0.0);
    extras.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    extras.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 0.0);
    extras.addEvent (juce::MidiMessage::endOfTrack(), 4.0 * 96);

    const std::pair<const char*, juce::MemoryBlock> seeds[] = {
        { "mono-8bit.wav", wavSeed (0.4, 1, 8) },
        { "stereo-16bit.wav", wavSeed (0.3, 2, 16) },
        { "mono-24bit.wav", wavSeed (0.3, 1, 24) },
        { "mono-float.wav", wavSeed (0.25, 1, 32) },
        { "three-channels.wav", wavSeed (0.2, 3, 16) },
        { "tagged.wav", tagged },
        { "rf64.wav", tqtest::asRf64 (wavSeed (0.3, 1, 8), 2400) },
        { "bar.mid",
          midiSeed ({ tqtest::tempoTrack ({ { 0.0, 100.0 }, { 2.0, 120.0 } }, 96),
                      tqtest::noteTrack (
                          { { 0.0, 36 }, { 0.5, 42, 60 }, { 1.0, 38 }, { 1.5, 42, 60 }, { 2.0, 35, 0 }, { 3.0, 38, 127, 0.5 } }, 96) },
                    96) },
        { "extras.mid", midiSeed ({ extras, tqtest::noteTrack ({ { 0.0 }, { 0.02, 36 }, { 9.0, 38, 90, 0.5 } }, 480) }, 480) },
        { "running-status.mid", tqtest::rawMidi (0, 96, { { 0x00, 0x99, 0x24, 0x64, 0x30, 0x2a, 0x40, 0x30, 0x26, 0x50, 0x00, 0xff, 0x51,
                                                            0x03, 0x07, 0xa1, 0x20, 0x30, 0x89, 0x24, 0x00, 0x00, 0xff, 0x2f, 0x00 } }) },
        { "timecode.mid", tqtest::rawMidi (1, (int) (short) 0xe728, { { 0x00, 0x99, 0x24, 0x64, 0x00, 0xff, 0x2f, 0x00 } }) },
    };
    for (const auto& [name, bytes] : seeds)
        if (! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
            return 1;
    return 0;
}
