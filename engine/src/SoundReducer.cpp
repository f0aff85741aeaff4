// The low-pass and reduction of SoundReducer.h.

#include "SoundReducer.h"

#include <array>
#include <cmath>

namespace tq::detail
{
namespace
{

constexpr double passBand = 0.87; // of the reduced rate's Nyquist frequency: the low-pass edge
constexpr int tapsPerStep = 24;   // low-pass taps for each step of the reduction

} // namespace

Reducer::Reducer (int reduction, juce::int64 inputLength) :
    step (reduction), outputs (reduction <= 1 ? inputLength : inputLength / reduction + 1)
{
    taps = step <= 1 ? 1 : tapsPerStep * step;
    h.assign ((size_t) taps, 1.0f);
    if (step > 1)
    {
        const double cutoff = passBand / step; // of the input's Nyquist frequency
        double total = 0.0;
        std::vector<double> exact ((size_t) taps);
        for (int k = 0; k < taps; ++k)
        {
            const double m = k - (taps - 1) / 2.0;
            const double sinc = std::abs (m) < 1.0e-9 ? 1.0
                                                      : std::sin (juce::MathConstants<double>::pi * cutoff * m) /
                                                            (juce::MathConstants<double>::pi * cutoff * m);
            const double window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (k + 1) / (taps + 1));
            exact[(size_t) k] = sinc * window;
            total += sinc * window;
        }
        for (int k = 0; k < taps; ++k)
            h[(size_t) k] = (float) (exact[(size_t) k] / total); // symmetric: the same read either way
    }
    // Output j reads inputs j * step + taps / 2 - taps + 1 ... j * step + taps / 2;
    // what lies before the first input is silence.
    firstHeld = taps / 2 - taps + 1;
    held.assign ((size_t) -firstHeld, 0.0f);
}

void Reducer::take (const float* x, int count, std::vector<float>& out)
{
    held.insert (held.end(), x, x + count);
    produce (out);
}

void Reducer::finish (std::vector<float>& out)
{
    held.resize (held.size() + (size_t) taps + (size_t) step, 0.0f);
    produce (out);
}

void Reducer::produce (std::vector<float>& out)
{
    const juce::int64 available = firstHeld + (juce::int64) held.size();
    for (; next < outputs; ++next)
    {
        const juce::int64 from = next * step + taps / 2 - taps + 1;
        if (from + taps > available)
            break;
        out.push_back (dot (held.data() + (from - firstHeld)));
    }
    // What no later output reads is let go.
    const juce::int64 keepFrom = next * step + taps / 2 - taps + 1;
    if (const auto done = keepFrom - firstHeld; done > 65536)
    {
        held.erase (held.begin(), held.begin() + (long) done);
        firstHeld = keepFrom;
    }
}

float Reducer::dot (const float* x) const
{
    // Eight running sums the compiler keeps in vector registers.
    std::array<float, 8> sums {};
    int k = 0;
    for (; k + 8 <= taps; k += 8)
        for (int i = 0; i < 8; ++i)
            sums[(size_t) i] += h[(size_t) (k + i)] * x[k + i];
    float total = 0.0f;
    for (; k < taps; ++k)
        total += h[(size_t) k] * x[k];
    for (float s : sums)
        total += s;
    return total;
}

} // namespace tq::detail
