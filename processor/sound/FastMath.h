#pragma once

// Sine, cosine and hyperbolic tangent in float for the render loops: plain
// arithmetic that the compiler vectorises, each within about 4e-7 of the
// library's double functions (far below the -96 dBFS that can be heard
// through the output's 24 bits).

#include <algorithm>
#include <cmath>

// A render loop compiled twice, for the x86-64 baseline and for AVX2; the
// program takes the one its processor runs when it loads. Each sample gets
// the same IEEE operations either way (AVX2 alone brings no fused
// multiply-add), only twice as many of them per instruction. Sanitizer builds
// keep the baseline alone: the choice is made by a resolver that runs while
// the program is being loaded, before a sanitizer's runtime is ready for it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TQ_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TQ_SANITIZED_BUILD 1
#endif
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && ! defined(__AVX2__) && ! defined(TQ_SANITIZED_BUILD)
#define TQ_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
#define TQ_VECTOR_CLONES
#endif

namespace tq::fast
{

// The nearest whole number, for |x| below 2^22.
inline float nearest (float x) noexcept
{
    constexpr float shift = 12582912.0f; // 1.5 * 2^23
    return (x + shift) - shift;
}

// The nearest whole number, for |x| below 2^51.
inline double nearest (double x) noexcept
{
    constexpr double shift = 6755399441055744.0; // 1.5 * 2^52
    return (x + shift) - shift;
}

// sin x and cos x for |x| <= pi/2, by their Taylor series to x^11 and x^12.
inline float sinQuarter (float x) noexcept
{
    const float x2 = x * x;
    float p = -2.5052108385441720e-08f;
    p = p * x2 + 2.7557319223985893e-06f;
    p = p * x2 - 1.9841269841269841e-04f;
    p = p * x2 + 8.3333333333333333e-03f;
    p = p * x2 - 1.6666666666666667e-01f;
    return x + x * x2 * p;
}

inline float cosQuarter (float x) noexcept
{
    const float x2 = x * x;
    float p = 2.0876756987868099e-09f;
    p = p * x2 - 2.7557319223985891e-07f;
    p = p * x2 + 2.4801587301587302e-05f;
    p = p * x2 - 1.3888888888888889e-03f;
    p = p * x2 + 4.1666666666666667e-02f;
    p = p * x2 - 0.5f;
    return 1.0f + x2 * p;
}

constexpr float twoPi = 6.283185307179586f;

// sin (2 pi turns), for any |turns| below 2^21.
inline float sinTurns (float turns) noexcept
{
    const float r = turns - nearest (turns); // -0.5 ... 0.5
    const float a = std::min (std::abs (r), 0.5f - std::abs (r));
    return sinQuarter (std::copysign (a, r) * twoPi);
}

// sin and cos of (2 pi turns) together, for |turns| <= 0.5, from one
// reduction to the first quarter turn.
inline void sinCosHalfTurn (float turns, float& sine, float& cosine) noexcept
{
    const float r = std::abs (turns);
    const float x = std::min (r, 0.5f - r) * twoPi;
    sine = std::copysign (sinQuarter (x), turns);
    const float c = cosQuarter (x);
    cosine = r > 0.25f ? -c : c;
}

// tanh x by a rational fit on a clamped range (beyond it tanh is 1 in float).
inline float tanh (float x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    const float magnitude = std::abs (x) > limit ? limit : std::abs (x);
    x = std::copysign (magnitude, x);
    const float x2 = x * x;
    float p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = x2 * p + -8.60467152213735e-11f;
    p = x2 * p + 5.12229709037114e-08f;
    p = x2 * p + 1.48572235717979e-05f;
    p = x2 * p + 6.37261928875436e-04f;
    p = x2 * p + 4.89352455891786e-03f;
    float q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = x2 * q + 2.26843463243900e-03f;
    q = x2 * q + 4.89352518554385e-03f;
    return x * p / q;
}

} // namespace tq::fast
