// The synthesiser's voice stealing without allocation chooses the voice the
// framework's own would choose: the two are played the same random notes
// (more than they have voices, with releases and the sustain pedal), and
// every voice must be on the same note after every event.

#include "VoiceStealing.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct AnySound final : juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A voice that rings on after its key is let go until it is taken for
// another note, so that released voices pile up to be stolen.
struct RingingVoice final : juce::SynthesiserVoice
{
    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool allowTailOff) override
    {
        if (! allowTailOff)
            clearCurrentNote();
    }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
};

template <typename Synth>
void build (Synth& synth, int voices)
{
    for (int v = 0; v < voices; ++v)
        synth.addVoice (new RingingVoice());
    synth.addSound (new AnySound());
    synth.setCurrentPlaybackSampleRate (48000.0);
}

template <typename Synth>
std::vector<int> notesOf (const Synth& synth)
{
    std::vector<int> notes;
    for (int v = 0; v < synth.getNumVoices(); ++v)
        notes.push_back (synth.getVoice (v)->getCurrentlyPlayingNote());
    return notes;
}

TEST (VoiceStealing, ChoosesTheVoiceTheFrameworksSynthesiserChooses)
{
    for (int voices : { 1, 2, 5, 40 })
    {
        SCOPED_TRACE (voices);
        juce::Synthesiser framework;
        tq::sound::StealingSynth ours;
        build (framework, voices);
        build (ours, voices);

        juce::Random random (voices);
        int steals = 0;
        for (int event = 0; event < 20000; ++event)
        {
            const int kind = random.nextInt (10);
            const int note = 30 + random.nextInt (50);
            const bool allBusy = framework.getNumVoices() > 0 && [&]
            {
                for (int v = 0; v < framework.getNumVoices(); ++v)
                    if (! framework.getVoice (v)->isVoiceActive())
                        return false;
                return true;
            }();
            if (kind < 6)
            {
                steals += allBusy ? 1 : 0;
                framework.noteOn (1, note, 0.8f);
                ours.noteOn (1, note, 0.8f);
            }
            else if (kind < 9)
            {
                framework.noteOff (1, note, 0.5f, true);
                ours.noteOff (1, note, 0.5f, true);
            }
            else
            {
                const bool down = random.nextBool();
                framework.handleSustainPedal (1, down);
                ours.handleSustainPedal (1, down);
            }
            ASSERT_EQ (notesOf (framework), notesOf (ours)) << "after event " << event;
        }
        EXPECT_GT (steals, 1000) << "the voices were rarely all busy";
    }
}

} // namespace
