// Medians of many columns of floats at once, by a fixed compare-and-swap
// network: the harmony analysis of audio takes each bin's median over time
// and over frequency this way.

#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace tq::detail
{

// A compare-and-swap network that leaves the median of n values in the
// middle place: Batcher's odd-even merge sort for the next power of two,
// less what touches the padding (the largest values, which never move) and
// what the middle place does not depend on.
template <int n>
std::vector<std::pair<int, int>> medianNetwork()
{
    int size = 1;
    while (size < n)
        size *= 2;
    std::vector<std::pair<int, int>> sorting;
    for (int p = 1; p < size; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < size; j += 2 * k)
                for (int i = 0; i < std::min (k, size - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        if (i + j + k < n)
                            sorting.push_back ({ i + j, i + j + k });
    std::vector<bool> needed ((size_t) n, false);
    needed[(size_t) n / 2] = true;
    std::vector<std::pair<int, int>> kept;
    for (auto c = sorting.rbegin(); c != sorting.rend(); ++c)
        if (needed[(size_t) c->first] || needed[(size_t) c->second])
        {
            needed[(size_t) c->first] = needed[(size_t) c->second] = true;
            kept.push_back (*c);
        }
    std::reverse (kept.begin(), kept.end());
    return kept;
}

// The medians of `lanes` columns at once: rows[r][lane] holds the r-th value of a
// column; the median ends in the middle row. Lanes side by side let the
// compiler compare many columns in one instruction.
constexpr size_t lanes = 64;
inline void compareAndSwap (float* __restrict low, float* __restrict high)
{
    for (size_t i = 0; i < lanes; ++i)
    {
        const float x = low[i], y = high[i];
        low[i] = std::min (x, y);
        high[i] = std::max (x, y);
    }
}

template <size_t n>
void mediansOfColumns (std::array<std::array<float, lanes>, n>& rows)
{
    static const auto network = medianNetwork<(int) n>();
    for (const auto& [a, b] : network)
        compareAndSwap (rows[(size_t) a].data(), rows[(size_t) b].data());
}

} // namespace tq::detail
