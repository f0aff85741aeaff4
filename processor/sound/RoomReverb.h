#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>
#include <vector>

namespace tq::sound
{

// The ambience's reverb: the framework's Freeverb network (eight damped combs
// in parallel, four allpasses in series, per channel), computed a chunk at a
// time. A chunk is never longer than the shortest delay line, so every value a
// chunk reads was written before it: the comb outputs, the allpasses and the
// mix then run as plain loops over the chunk, and only the combs' damping
// filters recur from sample to sample (all sixteen side by side). Every sample
// is computed with the same float operations in the same order as the
// framework's reverb, so the sound is the same to the bit.
//
// One thing differs: the framework's damping is a pole per sample, the same at
// every rate, so its tail grows brighter as the rate rises. Here the damping
// is given as heard at 48 kHz, and at another rate the reverb runs as the
// framework's would given the damping `dampingAt` returns for that rate: a
// pole with the same decay per second. At 48 kHz nothing changes.
class RoomReverb final
{
public:
    struct Parameters
    {
        float roomSize, damping, wetLevel, dryLevel, width;
    };

    // Starts on the framework reverb's default parameters, from which the
    // first parameters given glide in.
    RoomReverb();

    // Sizes the delay lines for the rate (allocating only when a size
    // changes), starts the parameter ramps over and clears the tails.
    void setSampleRate (double sampleRate);

    // New targets for the parameters, reached over 10 ms.
    void setParameters (const Parameters& parameters) noexcept;

    // The framework reverb's damping that, at `sampleRate`, darkens the tail
    // as `damping` does at 48 kHz: its combs' pole (the damping times 0.4) is
    // the pole at 48 kHz raised to 48 kHz / rate. At 48 kHz, `damping` itself.
    static float dampingAt (float damping, double sampleRate) noexcept;

    // Clears every delay line and damping filter.
    void reset() noexcept;

    // The same clearing spread over the following calls of clearSome, so
    // that no audio block does it all: until it is done the reverb passes
    // its input through at the dry level alone.
    void beginClearing() noexcept;
    void clearSome (int budget) noexcept; // at most `budget` values
    bool isClearing() const noexcept { return clearing; }

    // The peak of every value held, found a slice of `budget` values a call:
    // true once a whole pass is done, its peak in `peak`.
    struct Scan
    {
        int line = 0, index = 0;
        float peak = 0.0f;
    };
    bool scanSome (Scan& scan, int budget) const noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;

    // Whether a parameter is still on its way to its target.
    bool isRamping() const noexcept;

    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

private:
    struct Line
    {
        std::vector<float> buffer;
        int index = 0;
        int size() const noexcept { return (int) buffer.size(); }
        void resize (int length);
    };

    void processChunk (float* left, float* right, int numSamples) noexcept;

    // The delay lines one after another: the combs then the allpasses of the
    // left channel, then the right's.
    static constexpr int numLines = 2 * (numCombs + numAllPasses);
    const Line& lineAt (int line) const noexcept;
    Line& lineAt (int line) noexcept { return const_cast<Line&> (std::as_const (*this).lineAt (line)); }
    void runCombs (const float* input, const float* damp, const float* feedback, float* sumL, float* sumR, int numSamples) noexcept;

    std::array<std::array<Line, numCombs>, 2> combs;
    std::array<std::array<float, numCombs>, 2> combLast {};
    std::array<std::array<Line, numAllPasses>, 2> allPasses;
    int chunkLimit = 1;
    bool clearing = false;
    int clearLine = 0, clearIndex = 0;

    float gain = 0.015f;
    double rate = 48000.0;
    float dampingAt48k = 0.5f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};

} // namespace tq::sound
