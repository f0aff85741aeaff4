#include "VoiceStealing.h"

#include "Voice.h"

#include <algorithm>
#include <array>

namespace tq::sound
{

juce::SynthesiserVoice* StealingSynth::findVoiceToSteal (juce::SynthesiserSound* sound, int, int midiNoteNumber) const
{
    // The lowest and highest notes still held are protected: stolen only when
    // nothing else can go.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    std::array<juce::SynthesiserVoice*, maxVoices> usable {};
    int numUsable = 0;
    for (auto* voice : voices)
    {
        if (numUsable == maxVoices || ! voice->canPlaySound (sound))
            continue;
        usable[(size_t) numUsable++] = voice;
        if (! voice->isPlayingButReleased())
        {
            const int note = voice->getCurrentlyPlayingNote();
            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;
            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }
    if (numUsable == 0)
        return nullptr;

    // Oldest first.
    const auto first = usable.begin(), last = usable.begin() + numUsable;
    std::sort (first, last, [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    // A single held note is both: the lowest keeps its protection.
    if (top == low)
        top = nullptr;

    const auto oldestWhere = [first, last] (auto&& rule) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (first, last, rule);
        return found != last ? *found : nullptr;
    };
    const auto unprotected = [low, top] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    // The oldest voice already on this pitch, then the oldest released one,
    // then the oldest without a key down, then the oldest unprotected one.
    if (auto* v = oldestWhere ([midiNoteNumber] (auto* voice) { return voice->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* voice) { return unprotected (voice) && voice->isPlayingButReleased(); }))
        return v;
    if (auto* v = oldestWhere ([&] (auto* voice) { return unprotected (voice) && ! voice->isKeyDown(); }))
        return v;
    if (auto* v = oldestWhere (unprotected))
        return v;

    // Only protected voices are left: the highest goes before the bass.
    return top != nullptr ? top : low;
}

void StealingSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (midiChannel == glideChannel)
    {
        const juce::ScopedLock sl (lock);
        // The latest bass note still held, on another pitch, glides to this one.
        juce::SynthesiserVoice* held = nullptr;
        for (auto* voice : voices)
            if (voice->isKeyDown() && voice->isPlayingChannel (midiChannel) && ! voice->isPlayingButReleased() &&
                voice->getCurrentlyPlayingNote() != midiNoteNumber && (held == nullptr || held->wasStartedBefore (*voice)))
                held = voice;
        if (auto* gliding = dynamic_cast<tq::voice::Voice*> (held))
        {
            gliding->glideNext();
            startVoice (gliding, gliding->getCurrentlyPlayingSound().get(), midiChannel, midiNoteNumber, velocity);
            return;
        }
    }
    Synthesiser::noteOn (midiChannel, midiNoteNumber, velocity);
}

} // namespace tq::sound
