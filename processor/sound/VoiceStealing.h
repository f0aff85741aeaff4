#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tq::sound
{

// The framework's synthesiser with a voice-stealing search that allocates
// nothing. The framework's own keeps its candidates in an array that it
// empties with a call that also frees its storage, so every steal (more notes
// than voices: the song's and the ones played in together) allocated and
// freed on the audio thread. This one chooses exactly the same voice: the
// same rules, over the same candidates, ordered by when they started (no two
// voices start at the same count, so the order is the same whatever sorts it).
//
// On the bass's channel a note struck while another is held glides: the
// voice holding it takes the new note and slides there, as an 808 plays
// legato, instead of a new voice starting.
class StealingSynth final : public juce::Synthesiser
{
public:
    // More than the instrument ever adds; voices past it are never stolen.
    static constexpr int maxVoices = 64;
    // The 808's channel (the bass layer's).
    static constexpr int glideChannel = 4;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber) const override;
};

} // namespace tq::sound
