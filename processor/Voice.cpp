#include "Voice.h"

namespace tq::voice
{

bool Voice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<Sound*> (sound) != nullptr;
}

void Voice::startNote (int, float, juce::SynthesiserSound*, int) {}

void Voice::stopNote (float, bool)
{
    clearCurrentNote();
}

void Voice::renderNextBlock (juce::AudioBuffer<float>&, int, int)
{
    // Silent until the synthesiser's timbres are in; a started note frees its
    // voice at once so the synthesiser never runs out.
    if (isVoiceActive())
        clearCurrentNote();
}

} // namespace tq::voice
