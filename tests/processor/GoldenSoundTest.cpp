// The instrument's sound, sample by sample, against renders kept in
// tests/golden: demonstration ideas through playback, every timbre from host
// notes, a song section through the offline render, and notes that start
// after a long silence. Faster arithmetic may move a sample by less than
// -96 dBFS; anything more is a different sound.
//
// TQ_WRITE_GOLDEN=1 in the environment writes the renders in place of the
// kept files instead of comparing (only when the sound is meant to change).

#include "support/DrumFiles.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tqtest;

namespace
{

constexpr double rate = 48000.0;
const float tolerance = std::pow (10.0f, -96.0f / 20.0f);

using Stereo = std::array<std::vector<float>, 2>;

juce::File goldenFile (const juce::String& name)
{
    return juce::File (TQ_GOLDEN_DIR).getChildFile (name + ".flac");
}

bool writingGoldens()
{
    return juce::SystemStats::getEnvironmentVariable ("TQ_WRITE_GOLDEN", {}).isNotEmpty();
}

// 24-bit FLAC: lossless, and its step (-138 dBFS) is far below the tolerance.
void writeGolden (const juce::File& file, const Stereo& audio)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (stream.get(), rate, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    const float* channels[] = { audio[0].data(), audio[1].data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, (int) audio[0].size()));
}

Stereo readAudio (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    Stereo audio;
    for (int c = 0; c < 2; ++c)
        audio[(size_t) c].assign (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return audio;
}

Stereo window (const Stereo& audio, size_t from, size_t count)
{
    Stereo part;
    for (size_t c = 0; c < 2; ++c)
    {
        const auto& x = audio[c];
        const auto first = std::min (from, x.size());
        part[c].assign (x.begin() + (long) first, x.begin() + (long) std::min (x.size(), first + count));
    }
    return part;
}

// A one-bar loop at 120 BPM made here, so that the kept renders depend on
// nothing outside this file: kick on the beats, hats on the off-beats.
juce::File writeDrumLoop (const ScratchFolder& folder)
{
    juce::AudioBuffer<float> loop (2, 96000);
    loop.clear();
    for (int eighth = 0; eighth < 8; ++eighth)
    {
        const bool kick = eighth % 2 == 0;
        for (int i = 0; i < 4800; ++i)
        {
            const double t = i / rate;
            const auto s = (float) (0.7 * std::exp (-t / (kick ? 0.03 : 0.004)) *
                                    std::sin (juce::MathConstants<double>::twoPi * (kick ? 55.0 : 3500.0) * t));
            loop.addSample (0, eighth * 12000 + i, s);
            loop.addSample (1, eighth * 12000 + i, kick ? s : 0.6f * s);
        }
    }
    const auto file = folder.file ("loop.wav");
    writeWav (file, loop, rate, 24);
    return file;
}

// Plays the selected idea from its start in blocks of `blockSize`.
Stereo playIdea (TQProcessor& p, double seconds, int blockSize)
{
    PlaybackHarness h (p, rate);
    p.switches().playing = true;
    h.render ((juce::int64) (seconds * rate), blockSize);
    return h.audio;
}

Stereo demoIdeaWithDrums()
{
    ScratchFolder folder;
    TQProcessor p;
    p.switches().bpm = 120.0;
    p.document().importFile (writeDrumLoop (folder));
    for (auto& layer : p.switches().layers)
        layer = true;
    p.switches().effects = true;
    p.switches().drums = true;
    return playIdea (p, 3.0, 512);
}

Stereo bellIdeaWithAmbience()
{
    TQProcessor p;
    p.switches().bpm = 100.0;
    p.document().select (3);
    p.switches().preset = 3;
    p.switches().effects = true;
    return playIdea (p, 3.0, 480);
}

Stereo dryIdeaAtASlowTempo()
{
    TQProcessor p;
    p.document().generate (7, false, false);
    p.switches().bpm = 84.0;
    p.document().select (6);
    for (auto& layer : p.switches().layers)
        layer = true;
    p.switches().effects = false;
    return playIdea (p, 2.5, 256);
}

// Host notes on the five channels, the motif's preset changing every half
// second so that every oscillator and envelope is heard, dry.
Stereo everyTimbre()
{
    TQProcessor p;
    p.switches().effects = false;
    PlaybackHarness h (p, rate);
    constexpr int block = 400;
    for (int b = 0; b < 360; ++b)
    {
        const int step = b / 60; // half a second each
        p.switches().preset = step;
        std::vector<std::pair<int, juce::MidiMessage>> incoming;
        if (b % 60 == 1)
        {
            incoming.push_back ({ 37, juce::MidiMessage::noteOn (1, 64 + step, (juce::uint8) 110) });
            incoming.push_back ({ 90, juce::MidiMessage::noteOn (1 + (step % 4) + 1, 45 + 3 * step, (juce::uint8) 90) });
        }
        if (b % 60 == 40)
        {
            incoming.push_back ({ 11, juce::MidiMessage::noteOff (1, 64 + step) });
            incoming.push_back ({ 200, juce::MidiMessage::noteOff (1 + (step % 4) + 1, 45 + 3 * step) });
        }
        h.block (block, incoming);
    }
    return h.audio;
}

// A section of the arranged song through the offline render (a 24-bit WAV at
// half level): its first seconds and the last of its ringing tail.
Stereo songSectionRender (bool tail)
{
    ScratchFolder folder;
    TQProcessor p;
    p.switches().bpm = 128.0;
    for (auto& layer : p.switches().layers)
        layer = true;
    p.document().createArrangement();
    p.document().setScope (1);
    p.document().selectSection (2);
    const auto file = folder.file ("section.wav");
    EXPECT_TRUE (p.exportAudio (file, false, -1));
    const auto audio = readAudio (file);
    const auto length = audio[0].size();
    const size_t count = tail ? 72000 : 144000;
    return window (audio, tail ? length - std::min (length, (size_t) count) : 0, count);
}

// The ambience has rung out over a long silence when the next note comes:
// it must start exactly as it always has.
Stereo afterLongSilence (bool fromTransport)
{
    TQProcessor p;
    p.switches().bpm = 132.0;
    p.switches().effects = true;
    p.switches().preset = 0;
    PlaybackHarness h (p, rate);
    h.block (512, { { 20, juce::MidiMessage::noteOn (1, 67, (juce::uint8) 120) } });
    h.render (24000, 512);
    h.block (512, { { 300, juce::MidiMessage::noteOff (1, 67) } });
    h.render ((juce::int64) (40.0 * rate), 512);
    EXPECT_TRUE (p.ambienceAsleep());
    h.forget();

    if (fromTransport)
    {
        p.switches().playing = true;
        h.render (96000, 512);
    }
    else
    {
        h.block (512, { { 129, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                        { 129, juce::MidiMessage::noteOn (4, 36, (juce::uint8) 100) } });
        h.render (48000, 512);
        h.block (512, { { 0, juce::MidiMessage::noteOff (1, 60) }, { 0, juce::MidiMessage::noteOff (4, 36) } });
        h.render (24000, 512);
    }
    return h.audio;
}

struct Case
{
    const char* name;
    std::function<Stereo()> render;
};

const Case cases[] = {
    { "demo-idea-all-layers-drums", demoIdeaWithDrums },
    { "bell-idea-ambience", bellIdeaWithAmbience },
    { "dry-idea-84bpm", dryIdeaAtASlowTempo },
    { "every-timbre-dry", everyTimbre },
    { "song-section-start", [] { return songSectionRender (false); } },
    { "song-section-tail", [] { return songSectionRender (true); } },
    { "host-notes-after-silence", [] { return afterLongSilence (false); } },
    { "transport-after-silence", [] { return afterLongSilence (true); } },
};

// Compares a render with the kept one of that name (or keeps it, when asked to).
void expectKeptRender (const char* name, const Stereo& audio)
{
    ASSERT_FALSE (audio[0].empty());
    const auto file = goldenFile (name);
    if (writingGoldens())
    {
        writeGolden (file, audio);
        return;
    }

    const auto kept = readAudio (file);
    ASSERT_EQ (kept[0].size(), audio[0].size()) << file.getFullPathName();

    // The kept render is not silence: the comparison means something.
    float loudest = 0.0f, worst = 0.0f;
    size_t worstAt = 0;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        for (size_t i = 0; i < audio[ch].size(); ++i)
        {
            loudest = std::max (loudest, std::abs (kept[ch][i]));
            const float difference = std::abs (audio[ch][i] - kept[ch][i]);
            if (difference > worst)
            {
                worst = difference;
                worstAt = i;
            }
        }
    }
    testing::Test::RecordProperty (name, juce::String (juce::Decibels::gainToDecibels (worst, -200.0f), 1).toStdString());
    EXPECT_GT (loudest, 0.01f);
    EXPECT_LT (worst, tolerance) << "worst difference " << juce::Decibels::gainToDecibels (worst, -200.0f) << " dBFS at sample " << worstAt;
}

TEST (GoldenSound, RendersMatchTheKeptOnesWithinMinus96Dbfs)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectKeptRender (c.name, c.render());
    }
}

// The MIDI a block sends, one event a line: absolute sample, then its bytes.
juce::String midiLines (const std::vector<MidiEvent>& events)
{
    juce::String text;
    for (const auto& e : events)
    {
        text << juce::String (e.sample);
        for (int i = 0; i < e.message.getRawDataSize(); ++i)
            text << " " << juce::String (e.message.getRawData()[i]);
        text << "\n";
    }
    return text;
}

// Keys in every octave played into the idea while it plays, with the
// keyboard switch off: the voice plays each of them and the output passes
// them, exactly as the kept render and the kept MIDI say.
TEST (GoldenSound, HostKeysPlayAndPassAsKept)
{
    TQProcessor p;
    p.switches().bpm = 120.0;
    p.switches().effects = false;
    PlaybackHarness h (p, rate);
    p.switches().playing = true;
    using Keys = std::vector<std::pair<int, juce::MidiMessage>>;
    const std::pair<int, Keys> script[] = {
        { 10,
          { { 100, juce::MidiMessage::noteOn (1, 38, (juce::uint8) 100) }, { 100, juce::MidiMessage::noteOn (3, 64, (juce::uint8) 90) } } },
        { 30, { { 7, juce::MidiMessage::noteOff (1, 38) }, { 400, juce::MidiMessage::noteOn (2, 53, (juce::uint8) 110) } } },
        { 50, { { 0, juce::MidiMessage::noteOff (3, 64) }, { 0, juce::MidiMessage::noteOn (10, 43, (juce::uint8) 80) } } },
        { 80, { { 33, juce::MidiMessage::noteOff (2, 53) }, { 500, juce::MidiMessage::noteOff (10, 43) } } },
        { 110,
          { { 250, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127) }, { 251, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 64) } } },
        { 140, { { 12, juce::MidiMessage::noteOff (1, 48) }, { 12, juce::MidiMessage::noteOff (1, 72) } } },
    };
    size_t next = 0;
    for (int b = 0; b < 300; ++b)
    {
        if (next < std::size (script) && script[next].first == b)
            h.block (512, script[next++].second);
        else
            h.block (512);
    }
    expectKeptRender ("host-keys-while-playing", h.audio);

    const auto midiFile = juce::File (TQ_GOLDEN_DIR).getChildFile ("host-keys-while-playing.midi.txt");
    if (writingGoldens())
    {
        ASSERT_TRUE (midiFile.replaceWithText (midiLines (h.events), false, false, "\n"));
        return;
    }
    EXPECT_EQ (midiLines (h.events), midiFile.loadFileAsString());
}

} // namespace
