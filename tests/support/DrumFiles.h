#pragma once

// Drum loops written to disk for the import tests: synthetic strokes in WAV
// files, note patterns in Standard MIDI Files, and raw bytes for damaged files.

#include "Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tqtest
{

// A fresh folder under the temporary directory, deleted with its contents.
// Its name carries a random part: test processes running side by side (ctest
// -j, or two checkouts on one machine) would otherwise both be handed the
// same free name and delete each other's files.
class ScratchFolder
{
public:
    ScratchFolder() :
        folder (
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("tq-drums-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "", false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

// The message an import refuses the file with, or "analysed" when it succeeds.
inline std::string refusalOf (const juce::File& file, double bpm = 120.0)
{
    try
    {
        tq::importRhythm (file, bpm);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "analysed";
}

//==============================================================================
// Audio.

// A kick is a 60 Hz sine that dies away in about 60 ms, mostly below the
// analysis' 180 Hz low-pass; a click is a 4 kHz burst of about 10 ms, far above
// it (lower at sample rates that cannot carry 4 kHz).
struct Stroke
{
    double time = 0.0; // seconds
    float gain = 0.8f;
    bool kick = false;
};

inline juce::AudioBuffer<float> drumAudio (double seconds, double sampleRate, const std::vector<Stroke>& strokes, int numChannels = 1)
{
    const auto frames = (int) std::llround (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (numChannels, frames);
    buffer.clear();

    for (const auto& stroke : strokes)
    {
        const auto first = (int) std::llround (stroke.time * sampleRate);
        const double frequency = stroke.kick ? 60.0 : std::min (4000.0, 0.3 * sampleRate);
        const double decay = stroke.kick ? 0.02 : 0.003;
        const auto length = std::min (frames - first, (int) (sampleRate * decay * 8.0));
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const auto x = (float) (stroke.gain * std::exp (-t / decay) * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t));
            for (int c = 0; c < numChannels; ++c)
                buffer.addSample (c, first + i, x);
        }
    }
    return buffer;
}

// Strokes every `step` seconds from `start` up to `seconds`, a kick every `kickEvery`.
inline std::vector<Stroke> strokeGrid (double seconds, double step, int kickEvery = 4, double start = 0.0)
{
    std::vector<Stroke> strokes;
    for (int i = 0; start + i * step < seconds - 1.0e-9; ++i)
        strokes.push_back ({ start + i * step, i % kickEvery == 0 ? 0.8f : 0.5f, i % kickEvery == 0 });
    return strokes;
}

// WAV bytes through the framework's writer: integer PCM, or 32-bit float when bits is 32.
inline juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 16)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream, sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}

// A bar of drums written in beats, to be played at any tempo.
struct Step
{
    double beat = 0.0;
    float gain = 0.8f;
    bool kick = false;
};

// The bar played `bars` times at `bpm`, its first beat `start` seconds in.
inline std::vector<Stroke> playBars (const std::vector<Step>& bar, double bpm, int bars, double start = 0.0)
{
    std::vector<Stroke> strokes;
    for (int b = 0; b < bars; ++b)
        for (const auto& step : bar)
            strokes.push_back ({ start + (4.0 * b + step.beat) * 60.0 / bpm, step.gain, step.kick });
    return strokes;
}

// The metadata of an ACID chunk that marks a loop of `beats` beats at `bpm`.
inline juce::StringPairArray acidLoop (double bpm, int beats)
{
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::acidTempo, juce::String (bpm));
    metadata.set (juce::WavAudioFormat::acidBeats, juce::String (beats));
    metadata.set (juce::WavAudioFormat::acidNumerator, "4");
    metadata.set (juce::WavAudioFormat::acidDenominator, "4");
    return metadata;
}

// 16-bit WAV bytes carrying metadata chunks, through the framework's writer.
inline juce::MemoryBlock wavBytesWith (const juce::StringPairArray& metadata, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream, sampleRate, (unsigned int) audio.getNumChannels(), 16, metadata, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}

inline void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.replaceWithData (bytes.getData(), bytes.getSize());
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 16)
{
    writeBytes (file, wavBytes (audio, sampleRate, bits));
}

// Byte offset of the header of the first RIFF chunk of `type` (after the
// 12-byte file header), or -1.
inline int chunkAt (const juce::MemoryBlock& wav, const char* type)
{
    const auto* bytes = static_cast<const char*> (wav.getData());
    size_t at = 12;
    while (at + 8 <= wav.getSize())
    {
        if (std::memcmp (bytes + at, type, 4) == 0)
            return (int) at;
        const auto length = juce::ByteOrder::littleEndianInt (bytes + at + 4);
        at += 8 + length + (length & 1);
    }
    return -1;
}

inline void putLittleEndian32 (juce::MemoryBlock& bytes, size_t at, juce::uint32 value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = (char) ((value >> (8 * i)) & 0xff);
}

inline void putLittleEndian16 (juce::MemoryBlock& bytes, size_t at, juce::uint16 value)
{
    bytes[at] = (char) (value & 0xff);
    bytes[at + 1] = (char) (value >> 8);
}

// Appends a chunk whose header claims `claimedLength` bytes, followed by
// `payload`, and updates the RIFF size to the new end of the file.
inline void appendChunk (juce::MemoryBlock& wav, const char* type, juce::uint32 claimedLength, const juce::MemoryBlock& payload = {})
{
    wav.append (type, 4);
    const auto at = wav.getSize();
    wav.append ("\0\0\0\0", 4);
    putLittleEndian32 (wav, at, claimedLength);
    wav.append (payload.getData(), payload.getSize());
    putLittleEndian32 (wav, 4, (juce::uint32) (wav.getSize() - 8));
}

// The same chunks behind an RF64 header, with its 64-bit data size.
inline juce::MemoryBlock asRf64 (const juce::MemoryBlock& wav, juce::int64 claimedDataBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    out.writeInt (28);
    out.writeInt64 ((juce::int64) wav.getSize() + 36 - 8);
    out.writeInt64 (claimedDataBytes);
    out.writeInt64 (0);
    out.writeInt (0);
    auto chunks = wav;
    chunks.removeSection (0, 12);
    putLittleEndian32 (chunks, (size_t) chunkAt (wav, "data") - 12 + 4, 0xffffffffu);
    out.write (chunks.getData(), chunks.getSize());
    return out.getMemoryBlock();
}

//==============================================================================
// MIDI.

struct Hit
{
    double beat = 0.0;
    int note = 38;
    int velocity = 100;
    double length = 0.25;
    int channel = 10;
};

// A track of note-ons with their note-offs, at `ppq` ticks per quarter note.
inline juce::MidiMessageSequence noteTrack (const std::vector<Hit>& hits, int ppq = 960)
{
    juce::MidiMessageSequence track;
    for (const auto& hit : hits)
    {
        track.addEvent (juce::MidiMessage::noteOn (hit.channel, hit.note, (juce::uint8) hit.velocity), hit.beat * ppq);
        track.addEvent (juce::MidiMessage::noteOff (hit.channel, hit.note), (hit.beat + hit.length) * ppq);
    }
    return track;
}

// A track of tempo events, one per (beat, bpm) pair, in the order given.
inline juce::MidiMessageSequence tempoTrack (std::initializer_list<std::pair<double, double>> tempos, int ppq = 960)
{
    juce::MidiMessageSequence track;
    for (const auto& [beat, bpm] : tempos)
        track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / bpm)), beat * ppq);
    return track;
}

inline void writeMidi (const juce::File& file, const std::vector<juce::MidiMessageSequence>& tracks, int ppq = 960)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ppq);
    for (const auto& track : tracks)
        midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
}

// A Standard MIDI File assembled byte by byte, for files the framework's
// writer would never produce.
inline juce::MemoryBlock rawMidi (int format, int ppqOrTimecode, std::initializer_list<std::vector<juce::uint8>> tracks)
{
    juce::MemoryOutputStream out;
    out.write ("MThd", 4);
    out.writeIntBigEndian (6);
    out.writeShortBigEndian ((short) format);
    out.writeShortBigEndian ((short) tracks.size());
    out.writeShortBigEndian ((short) ppqOrTimecode);
    for (const auto& track : tracks)
    {
        out.write ("MTrk", 4);
        out.writeIntBigEndian ((int) track.size());
        out.write (track.data(), track.size());
    }
    return out.getMemoryBlock();
}

} // namespace tqtest
