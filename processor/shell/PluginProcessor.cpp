/*
 * Joins the host's callbacks to the document, the player and the exports. State calls go to the
 * document on the message thread, while audio blocks go to the player, which reads the document's
 * latest snapshot through the hand-off. Requests that must take effect inside a block travel as
 * flags in the shared switches.
 */
#include "PluginProcessor.h"

#include "Document.h"
#include "Player.h"

#include <algorithm>
#include <exception>
#include <utility>

using tq::document::Document;
using tq::exports::Exports;
using tq::player::Player;

// The header only forward-declares Player and so repeats its numbers; a change to one side alone
// stops the build here.
static_assert (TQProcessor::numVoices == Player::numVoices);
static_assert (TQProcessor::firstIdeaKey == Player::firstIdeaKey);
static_assert (TQProcessor::firstShiftKey == Player::firstShiftKey);
static_assert (TQProcessor::beatsPerBar == Player::beatsPerBar);

TQProcessor::TQProcessor() :
    AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    musicalDocument (
        std::make_unique<Document> (shared, handOff, [this] { updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true)); })),
    player (std::make_unique<Player> (shared, &played)), exports (Player::makeOffline, exportProgress)
{
    musicalDocument->composeFirstIdeas();
    startKeyboardTimer();
}

TQProcessor::~TQProcessor()
{
    // Stopped before any member is destroyed, since the callback uses the document and the played
    // notes.
    stopTimer();
}

tq::shared::DocumentCommands& TQProcessor::document() noexcept
{
    return *musicalDocument;
}

const tq::shared::DocumentCommands& TQProcessor::document() const noexcept
{
    return *musicalDocument;
}

void TQProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    musicalDocument->save (destData);
}

void TQProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The result is dropped because the host's callback returns nothing; loadState passes it on.
    musicalDocument->load (data, sizeInBytes);
}

bool TQProcessor::loadState (const void* data, int sizeInBytes)
{
    return musicalDocument->load (data, sizeInBytes);
}

juce::String TQProcessor::hostTempoNote() const
{
    if (! shared.followsHostTempo())
        return {};
    // Two decimals at most, without trailing zeros: 92.5, 120.
    const auto tempo = juce::String (shared.heardTempo(), 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // The zeros go before the point: 120.00 becomes "120." and then "120", so the zero of 120
    // itself survives.
    return "tempo del host: " + tempo + " BPM";
}

//==============================================================================
void TQProcessor::prepareToPlay (double sampleRate, int)
{
    player->prepare (sampleRate);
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
    // The snapshot stays announced until the player returns; releasing it earlier would let a
    // publish free it in mid-block.
    player->process (buffer, midi, handOff.acquire(), getPlayHead(), getSampleRate());
    handOff.release();
}

void TQProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // No snapshot is acquired here, so a publish while bypassed can free all the older ones.
    player->processBypassed (buffer, midi);
}

bool TQProcessor::ambienceAsleep() const noexcept
{
    return player->ambienceAsleep();
}

bool TQProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}
