/*
 * Turns the rule that settled a loop's tempo into a Spanish phrase, and adds the runner-up BPM, to
 * one decimal, when it is above zero.
 */
#include "Engine.h"

#include <cmath>

namespace tq
{

juce::String tempoEvidence (const LoopTempo& tempo)
{
    juce::String text;
    switch (tempo.rule)
    {
    case TempoRule::metadata:
        text << "leido del propio archivo";
        break;
    case TempoRule::loopLength:
    {
        // Rounded, not cut, so 3.98 bars reads as 4; the same whole number picks singular or
        // plural.
        const auto bars = (int) std::lround (tempo.bars);
        text << "detectado por la duracion del loop (" << bars << (bars == 1 ? " compas)" : " compases)");
        break;
    }
    case TempoRule::estimate:
        text << "estimado de los golpes (la duracion no da compases enteros)";
        break;
    case TempoRule::defaultTempo:
        text << "por defecto (el MIDI no indica tempo)";
        break;
    }
    if (tempo.runnerUp > 0.0)
        text << "; alternativa cercana: " << juce::String (tempo.runnerUp, 1) << " BPM";
    return text;
}

} // namespace tq
