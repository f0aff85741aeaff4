#pragma once

namespace tq
{

// The output's soft clip: every sample becomes its hyperbolic tangent (the
// fast form, within 4e-7 of the library's).
void softClip (float* samples, int numSamples) noexcept;

} // namespace tq
