// Writes the seed corpus of the MIDI drum reader's fuzzer into the folder
// given as its argument: Standard MIDI Files of every format, with tempo
// maps, meta and system-exclusive events, running status, a RIFF wrapping,
// and the timing kinds the reader refuses.

#include "support/DrumFiles.h"

#include <cstdio>

namespace
{

juce::MemoryBlock midiSeed (const std::vector<juce::MidiMessageSequence>& tracks, int ppq, int format = 1)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    for (const auto& track : tracks)
        midi.addTrack (track);
    juce::MemoryOutputStream out;
    midi.writeTo (out, format);
    return out.getMemoryBlock();
}

// A MIDI file inside a RIFF "RMID" wrapping.
juce::MemoryBlock riffWrapped (const juce::MemoryBlock& smf)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) smf.getSize() + 12);
    out.write ("RMIDdata", 8);
    out.writeInt ((int) smf.getSize());
    out.write (smf.getData(), smf.getSize());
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

    const auto bar =
        tqtest::noteTrack ({ { 0.0, 36 }, { 0.5, 42, 60 }, { 1.0, 38 }, { 1.5, 42, 60 }, { 2.0, 35, 0 }, { 3.0, 38, 127, 0.5 } }, 96);

    juce::MidiMessageSequence extras;
    extras.addEvent (juce::MidiMessage::textMetaEvent (3, "Drums"), 0.0);
    extras.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    extras.addEvent (juce::MidiMessage::keySignatureMetaEvent (-2, true), 0.0);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    extras.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 0.0);
    extras.addEvent (juce::MidiMessage::controllerEvent (10, 7, 100), 0.0);
    extras.addEvent (juce::MidiMessage::pitchWheel (10, 9000), 1.0 * 480);
    extras.addEvent (juce::MidiMessage::endOfTrack(), 4.0 * 480);

    // Five bars of eighths over a tempo change, running on past the four bars.
    std::vector<tqtest::Hit> eighths;
    for (int i = 0; i < 40; ++i)
        eighths.push_back ({ i * 0.5, i % 4 == 0 ? 36 : 42, 40 + (i * 7) % 88, 0.1 });

    const std::pair<const char*, juce::MemoryBlock> seeds[] = {
        { "bar.mid", midiSeed ({ tqtest::tempoTrack ({ { 0.0, 100.0 }, { 2.0, 120.0 } }, 96), bar }, 96) },
        { "single-track.mid", midiSeed ({ bar }, 96, 0) },
        { "independent-tracks.mid", midiSeed ({ bar, tqtest::noteTrack ({ { 0.25, 37 } }, 96) }, 96, 2) },
        { "extras.mid", midiSeed ({ extras, tqtest::noteTrack ({ { 0.0 }, { 0.02, 36 }, { 9.0, 38, 90, 0.5 } }, 480) }, 480) },
        { "eighths.mid",
          midiSeed ({ tqtest::tempoTrack ({ { 0.0, 90.0 }, { 8.0, 180.0 } }, 960), tqtest::noteTrack (eighths, 960) }, 960) },
        { "rmid.mid", riffWrapped (midiSeed ({ bar }, 96)) },
        { "running-status.mid", tqtest::rawMidi (0, 96, { { 0x00, 0x99, 0x24, 0x64, 0x30, 0x2a, 0x40, 0x30, 0x26, 0x50, 0x00, 0xff, 0x51,
                                                            0x03, 0x07, 0xa1, 0x20, 0x30, 0x89, 0x24, 0x00, 0x00, 0xff, 0x2f, 0x00 } }) },
        // A tempo event too short to carry a tempo, and one of zero microseconds.
        { "broken-tempi.mid", tqtest::rawMidi (0, 96, { { 0x00, 0xff, 0x51, 0x02, 0x07, 0xa1, 0x00, 0xff, 0x51, 0x03, 0x00, 0x00, 0x00,
                                                          0x00, 0x99, 0x24, 0x64, 0x60, 0x99, 0x26, 0x64, 0x00, 0xff, 0x2f, 0x00 } }) },
        { "timecode.mid", tqtest::rawMidi (1, (int) (short) 0xe728, { { 0x00, 0x99, 0x24, 0x64, 0x00, 0xff, 0x2f, 0x00 } }) },
    };
    for (const auto& [name, bytes] : seeds)
        if (! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
            return 1;
    return 0;
}
