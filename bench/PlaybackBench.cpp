// DSP load of processBlock: time of one 512-sample block at 48 kHz over the
// block's duration ("dsp_load", 0.01 = 1 %).

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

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

void reportLoad (benchmark::State& state)
{
    state.counters["dsp_load"] =
        benchmark::Counter ((double) state.iterations() * blockSize / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The selected idea playing in a loop, every layer on, ambience and drums on.
void BM_DemoIdeaAllLayers (benchmark::State& state)
{
    Session s;
    for (auto& layer : s.processor.layers)
        layer = true;
    s.processor.effects = true;
    s.processor.drums = true;
    s.processor.playing = true;
    for (int i = 0; i < 200; ++i)
        s.block();
    for (auto _ : state)
        s.block();
    reportLoad (state);
}

// Forty held notes from the host: every voice of the synthesiser sounding.
void BM_FortyVoicesWithAmbience (benchmark::State& state)
{
    Session s;
    s.processor.effects = true;
    s.processor.preset = 3; // the bell: the richest oscillator
    s.block();
    s.midi.clear();
    for (int i = 0; i < TQProcessor::numVoices; ++i)
        s.midi.addEvent (juce::MidiMessage::noteOn (1 + i % 5, 36 + i, (juce::uint8) 100), 0);
    s.processor.processBlock (s.buffer, s.midi);
    for (auto _ : state)
        s.block();
    reportLoad (state);
}

BENCHMARK (BM_DemoIdeaAllLayers)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FortyVoicesWithAmbience)->Unit (benchmark::kMicrosecond);

} // namespace
