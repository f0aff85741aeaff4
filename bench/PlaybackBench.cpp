// DSP load of processBlock: time of one 512-sample block at 48 kHz over the
// block's duration ("dsp_load", 0.01 = 1 %).

#include "PluginProcessor.h"
#include "support/GlidingIdea.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct Session
{
    Session()
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        buffer.setSize (2, blockSize);
        midi.ensureSize (65536);
    }

    void block()
    {
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    TQProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// A one-bar drum loop at 120 BPM, kick on the beat and hats on the eighths,
// imported as the user would.
void importDrums (TQProcessor& processor)
{
    juce::AudioBuffer<float> loop (2, 96000);
    loop.clear();
    for (int eighth = 0; eighth < 8; ++eighth)
    {
        const bool kick = eighth % 2 == 0;
        for (int i = 0; i < 4800; ++i)
        {
            const double t = i / rate;
            const auto s = (float) (0.8 * std::exp (-t / (kick ? 0.02 : 0.003)) *
                                    std::sin (juce::MathConstants<double>::twoPi * (kick ? 60.0 : 4000.0) * t));
            for (int c = 0; c < 2; ++c)
                loop.addSample (c, eighth * 12000 + i, s);
        }
    }
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-bench-loop.wav");
    file.deleteFile();
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (loop, 0, loop.getNumSamples());
    }
    processor.switches().bpm = 120.0;
    processor.document().importFile (file);
    file.deleteFile();
}

void reportLoad (benchmark::State& state)
{
    state.counters["dsp_load"] =
        benchmark::Counter ((double) state.iterations() * blockSize / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Plays what is chosen in a loop with every layer, the ambience and the
// drums on, past the first blocks, then times the blocks.
void playEverything (Session& s, benchmark::State& state)
{
    for (auto& layer : s.processor.switches().layers)
        layer = true;
    s.processor.switches().effects = true;
    s.processor.switches().drums = true;
    s.processor.switches().playing = true;
    for (int i = 0; i < 200; ++i)
        s.block();
    for (auto _ : state)
        s.block();
    reportLoad (state);
}

// The selected idea playing in a loop, every layer on, ambience and drums on.
void BM_DemoIdeaAllLayers (benchmark::State& state)
{
    Session s;
    importDrums (s.processor);
    playEverything (s, state);
}

// The same with an idea whose 808 glides (range(0): 1 sends the glides as bend).
void BM_GlidingIdeaAllLayers (benchmark::State& state)
{
    Session s;
    if (! tqtest::loadGlidingIdea (s.processor))
        state.SkipWithError ("no gliding idea");
    importDrums (s.processor);
    s.processor.document().setGlideBend (state.range (0) != 0);
    playEverything (s, state);
}

// Forty held notes from the host: every voice of the synthesiser sounding.
void BM_FortyVoicesWithAmbience (benchmark::State& state)
{
    Session s;
    s.processor.switches().effects = true;
    s.processor.switches().preset = 3; // the bell: the richest oscillator
    s.block();
    s.midi.clear();
    for (int i = 0; i < TQProcessor::numVoices; ++i)
        s.midi.addEvent (juce::MidiMessage::noteOn (1 + i % 5, 36 + i, (juce::uint8) 100), 0);
    s.processor.processBlock (s.buffer, s.midi);
    for (auto _ : state)
        s.block();
    reportLoad (state);
}

// A loaded instance that is not playing, the most common state in a session:
// stopped, the last note's release and the ambience's tails long decayed,
// ambience still on.
void BM_IdleStoppedTailsDecayed (benchmark::State& state)
{
    Session s;
    s.processor.switches().effects = true;
    s.block();
    s.midi.clear();
    s.midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    s.processor.processBlock (s.buffer, s.midi);
    s.midi.clear();
    s.midi.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
    s.processor.processBlock (s.buffer, s.midi);
    for (int i = 0; i < (int) (30.0 * rate / blockSize); ++i)
        s.block();
    for (auto _ : state)
        s.block();
    reportLoad (state);
}

BENCHMARK (BM_DemoIdeaAllLayers)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_GlidingIdeaAllLayers)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IdleStoppedTailsDecayed)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FortyVoicesWithAmbience)->Unit (benchmark::kMicrosecond);

} // namespace
