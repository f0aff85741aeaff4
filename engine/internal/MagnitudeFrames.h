// Magnitude frames of sound, for the harmony analysis of audio: frames of
// 4096 points through a complex transform of half that size of its own.
// JUCE's FFT (its portable fallback, without FFTW or IPP, as built here) takes
// about twice as long for the same half-size frame and nearly four times as
// long through its real-only transform, for the same magnitudes within 1e-5.

#pragma once

#include <vector>

namespace tq::detail
{

constexpr int spectrumOrder = 12; // 4096 points: 2.7 Hz a bin at 11025 Hz
constexpr int spectrumFrameSize = 1 << spectrumOrder;

// A complex transform of a fixed power-of-two size, radix 2, its real and
// imaginary parts in arrays of their own and each stage's twiddles side by
// side, so that the compiler runs the butterflies four at a time.
class Transform
{
public:
    explicit Transform (int order);

    // In place; re and im hold `size` values each, in natural order.
    void perform (std::vector<float>& re, std::vector<float>& im);

private:
    int size;
    std::vector<int> reversed;
    std::vector<float> cosines, sines;
};

// Magnitude frames, bins 0...highestBin. A real frame of N points is taken as
// N/2 complex points (even samples real, odd ones imaginary), transformed at
// half the size, and the bins wanted are untangled from that: half the work
// of a complex transform of N points.
class MagnitudeFrames
{
public:
    explicit MagnitudeFrames (int highest);

    // `y` holds the frame's spectrumFrameSize samples (a Hann window is
    // applied here); `magnitudes` gets highestBin + 1 values.
    void frame (const float* y, float* magnitudes);

private:
    int highestBin;
    Transform transform;
    std::vector<float> window, twiddleRe, twiddleIm, re, im;
};

} // namespace tq::detail
