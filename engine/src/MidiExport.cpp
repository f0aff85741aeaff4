// A song as a Standard MIDI File for any DAW: a conductor track with tempo,
// 4/4, the key, one marker per section and one per chord change, then one
// named track per layer.

#include "Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

constexpr double ticksPerBeat = 960.0;

// Microseconds per quarter note, kept within the playable tempos so that a
// wild tempo still gives a file every reader accepts.
int tempoMicroseconds (double bpm)
{
    return (int) (60000000.0 / clampBpm (bpm));
}

juce::MidiMessage at (juce::MidiMessage message, double beat)
{
    message.setTimeStamp (beat * ticksPerBeat);
    return message;
}

// The key signature's sharps (above 0) or flats (below 0), as the key is
// written: its relative major's place on the circle of fifths.
int sharpsOrFlats (int root, bool minor)
{
    static constexpr std::array<int, 12> byMajor { 0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5 }; // C, Db, D, Eb ... B
    const int major = ((minor ? root + 3 : root) % 12 + 12) % 12;
    return byMajor[(size_t) major];
}

constexpr int markerText = 6;

juce::MidiMessageSequence conductorTrack (const Song& song, double bpm)
{
    juce::MidiMessageSequence track;
    track.addEvent (at (juce::MidiMessage::tempoMetaEvent (tempoMicroseconds (bpm)), 0.0));
    track.addEvent (at (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0));
    track.addEvent (at (juce::MidiMessage::keySignatureMetaEvent (sharpsOrFlats (song.root, song.minor), song.minor), 0.0));
    for (const auto& section : song.sections)
        track.addEvent (at (juce::MidiMessage::textMetaEvent (markerText, section.name), section.start));

    // A marker with the chord's name wherever the chord changes, so that a
    // DAW's marker lane reads "Am  Dm7  E7  Am".
    const int bars = (int) std::ceil (song.beats / 4.0 - 1e-9);
    const auto names = chordNamesPlayed (song, 0.0, std::max (bars, 0));
    juce::String last;
    for (size_t bar = 0; bar < names.size(); ++bar)
    {
        if (names[bar].isEmpty() || names[bar] == last)
            continue;
        last = names[bar];
        track.addEvent (at (juce::MidiMessage::textMetaEvent (markerText, last), 4.0 * (double) bar));
    }
    track.addEvent (at (juce::MidiMessage::endOfTrack(), song.beats));
    return track;
}

// The channel's bend range, in semitones (RPN 0), then the RPN closed.
void addBendRange (juce::MidiMessageSequence& track, int channel)
{
    for (const auto& [controller, value] : bendRangeControllers)
        track.addEvent (at (juce::MidiMessage::controllerEvent (channel, controller, value), 0.0));
}

juce::MidiMessageSequence layerTrack (const Song& written, int layer, bool glideBend)
{
    const int channel = layer + 1;
    juce::MidiMessageSequence track;
    track.addEvent (at (juce::MidiMessage::textMetaEvent (3, layerName (layer)), 0.0));

    // Overlapping bass notes are written as they are: a synthesiser with
    // legato glide slides between them, the later note-on coming before the
    // earlier note-off. As bend, for one without.
    const bool bent = glideBend && layer == bassLayer;
    const auto glides = bent ? bendGlides (written) : BentGlides {};
    const Song& song = bent ? glides.song : written;

    // A velocity of 0 would read as a note-off, and out-of-range numbers
    // would wrap into other keys.
    const auto noteOn = [channel] (const Note& note)
    {
        return at (juce::MidiMessage::noteOn (channel, std::clamp (note.pitch, 0, 127), (juce::uint8) std::clamp (note.velocity, 1, 127)),
                   note.beat);
    };
    const auto noteOff = [channel] (const Note& note)
    { return at (juce::MidiMessage::noteOff (channel, std::clamp (note.pitch, 0, 127), (juce::uint8) 0), note.beat + note.duration); };

    if (! bent)
    {
        for (const auto& note : song.notes)
            if (note.layer == layer)
            {
                track.addEvent (noteOn (note));
                track.addEvent (noteOff (note));
            }
    }
    else
    {
        // Where they fall on one tick: the bend range before everything, then
        // a held note's end, the bend back to the centre, and the next note.
        addBendRange (track, channel);
        for (const auto& note : song.notes)
            if (note.layer == layer)
                track.addEvent (noteOff (note));
        for (const auto& bend : glides.bends)
            track.addEvent (at (juce::MidiMessage::pitchWheel (channel, bend.value), bend.beat));
        for (const auto& note : song.notes)
            if (note.layer == layer)
                track.addEvent (noteOn (note));
    }

    track.addEvent (at (juce::MidiMessage::endOfTrack(), song.beats));
    track.updateMatchedPairs();
    return track;
}

} // namespace

bool exportMidi (const Song& song, double bpm, const juce::File& file, int layer, bool glideBend)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote ((int) ticksPerBeat);
    midi.addTrack (conductorTrack (song, bpm));

    for (int n = 0; n < numLayers; ++n)
        if (layer < 0 || layer == n)
            midi.addTrack (layerTrack (song, n, glideBend));

    return replaceFileSafely (file, [&midi] (juce::OutputStream& out) { return midi.writeTo (out, 1); });
}

} // namespace tq
