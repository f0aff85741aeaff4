#pragma once

// The mean power of a signal in frequency bands, from Hann-windowed frames of
// about 85 ms (Welch's method): comparable across sample rates, because each
// frame's power is normalised by its length and its window.

#include <cmath>
#include <complex>
#include <vector>

namespace tqtest
{

namespace detail
{
// In-place radix-2 FFT; the size must be a power of two.
inline void fft (std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * M_PI / (double) len;
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto a = x[i + k];
                const auto b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}
} // namespace detail

// Mean power in each band [edges[i], edges[i + 1]) in Hz.
inline std::vector<double> bandPowers (const std::vector<float>& signal, double sampleRate, const std::vector<double>& edges)
{
    size_t n = 1;
    while ((double) n < 0.085 * sampleRate)
        n <<= 1;
    std::vector<double> window (n);
    double windowPower = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) n);
        windowPower += window[i] * window[i];
    }

    std::vector<double> powers (edges.size() - 1, 0.0);
    int frames = 0;
    std::vector<std::complex<double>> x (n);
    for (size_t start = 0; start + n <= signal.size(); start += n / 2, ++frames)
    {
        for (size_t i = 0; i < n; ++i)
            x[i] = signal[start + i] * window[i];
        detail::fft (x);
        for (size_t k = 1; k < n / 2; ++k)
        {
            const double hz = (double) k * sampleRate / (double) n;
            for (size_t b = 0; b + 1 < edges.size(); ++b)
                if (hz >= edges[b] && hz < edges[b + 1])
                    powers[b] += 2.0 * std::norm (x[k]) / ((double) n * windowPower);
        }
    }
    for (auto& p : powers)
        p /= std::max (frames, 1);
    return powers;
}

} // namespace tqtest
