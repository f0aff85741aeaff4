#include "PluginProcessor.h"

#include <algorithm>
#include <exception>
#include <utility>

TQProcessor::TQProcessor() : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    musicalDocument.composeFirstIdeas();
    startKeyboardTimer();
}

TQProcessor::~TQProcessor()
{
    stopTimer();
}

juce::String TQProcessor::hostTempoNote() const
{
    if (! shared.followsHostTempo())
        return {};
    // Two decimals at most, without trailing zeros: 92.5, 120.
    const auto tempo = juce::String (shared.heardTempo(), 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return "tempo del host: " + tempo + " BPM";
}

//==============================================================================
void TQProcessor::prepareToPlay (double sampleRate, int)
{
    player.prepare (sampleRate);
}

// The notes still sounding keep their marks: the flush of the first block
// after these sends their note-offs.
void TQProcessor::releaseResources()
{
    shared.flushRequested = true;
}

void TQProcessor::reset()
{
    shared.clearTailsRequested = true;
    shared.flushRequested = true;
}

void TQProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    player.process (buffer, midi, handOff.acquire(), getPlayHead(), getSampleRate());
    handOff.release();
}

void TQProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    player.processBypassed (buffer, midi);
}

bool TQProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
