/*
 * Squashes samples in place, with no state between calls.
 */
#include "SoftClip.h"
#include "FastMath.h"

namespace tq
{

TQ_VECTOR_CLONES void softClip (float* samples, int numSamples) noexcept
{
    // Inputs beyond about ±7.9 all give the same ceiling.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = fast::tanh (samples[i]);
}

} // namespace tq
