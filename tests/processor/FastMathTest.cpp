// The render loops' float sine, cosine and tangent against the library's
// double functions, over every range the voice and the soft clip use them on.

#include "FastMath.h"
#include "SoftClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST (FastMath, StaysWithinFourTenMillionthsOfTheLibrary)
{
    struct Case
    {
        const char* name;
        // Plain function pointers: the lambdas in the table capture nothing, so they convert to
        // them.
        float (*fast) (float);
        double (*exact) (double);
        float from, to;
    };
    const Case cases[] = {
        { "sin of turns", [] (float x) { return tq::fast::sinTurns (x); }, [] (double x) { return std::sin (2.0 * M_PI * x); }, -3.0f,
          3.0f },
        { "sine of half a turn either way",
          [] (float x)
          {
              // The function returns sine and cosine together through references; this case keeps
              // the sine and the next one the cosine. The argument is in turns, so 0.25 is a
              // quarter turn, with sine 1.
              float s, c;
              tq::fast::sinCosHalfTurn (x, s, c);
              return s;
          },
          [] (double x) { return std::sin (2.0 * M_PI * x); }, -0.5f, 0.5f },
        { "cosine of half a turn either way",
          [] (float x)
          {
              float s, c;
              tq::fast::sinCosHalfTurn (x, s, c);
              return c;
          },
          [] (double x) { return std::cos (2.0 * M_PI * x); }, -0.5f, 0.5f },
        { "tanh", [] (float x) { return tq::fast::tanh (x); }, [] (double x) { return std::tanh (x); }, -40.0f, 40.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double worst = 0.0;
        // Both ends of the range are included. The count stays below 2^24, so each index converts
        // to float exactly.
        for (int i = 0; i <= 2000000; ++i)
        {
            const float x = c.from + (c.to - c.from) * (float) i / 2000000.0f;
            // The exact function gets the float x after rounding, so the error measured is that of
            // the fast function and not of the sample point.
            worst = std::max (worst, std::abs ((double) c.fast (x) - c.exact ((double) x)));
        }
        EXPECT_LT (worst, 4.0e-7);
    }
}

TEST (FastMath, SoftClipKeepsSilenceTinySignalsAndFullScale)
{
    // Zeros of both signs, values far below the tolerance, ordinary levels, and inputs deep in
    // saturation. The last one would overflow a float if it were squared.
    std::vector<float> x = { 0.0f, -0.0f, 1.0e-30f, -3.0e-9f, 1.0e-4f, 1.0f, -2.5f, 9.0f, -1.0e6f, 1.0e30f };
    // softClip() works in place, so the inputs are kept for the comparison.
    const auto input = x;
    tq::softClip (x.data(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (x[i], std::tanh (input[i]), 4.0e-7f) << input[i];
    EXPECT_EQ (x[0], 0.0f);
    // A relative check: the absolute tolerance above would also accept 0 for so small an input.
    EXPECT_FLOAT_EQ (x[2], 1.0e-30f);
    EXPECT_LE (std::abs (x[8]), 1.0f);
}

} // namespace
