// The transform and the frames of MagnitudeFrames.h.

#include "MagnitudeFrames.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>

namespace tq::detail
{
namespace
{

// Turns one frame of real samples into the magnitudes of its lowest frequency bins. The
// constructor prepares the window and twiddle tables, and each frame then packs even samples as
// real parts and odd samples as imaginary parts, so that a complex transform of half the length
// does the work. A last pass separates the two interleaved spectra and joins them. The working
// buffers belong to the object and are overwritten by each frame, so concurrent calls on one
// object would corrupt each other.
constexpr int fftOrder = spectrumOrder;
constexpr int frameSize = spectrumFrameSize;

// One stage's butterflies over `count` pairs, the twiddles side by side.
void butterflies (float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi, const float* __restrict wr,
                  const float* __restrict wi, int count)
{
    for (int j = 0; j < count; ++j)
    {
        // Both products are taken before br and bi are overwritten, since each needs the old
        // values of both.
        const float tr = br[j] * wr[j] - bi[j] * wi[j], ti = br[j] * wi[j] + bi[j] * wr[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] += tr;
        ai[j] += ti;
    }
}

} // namespace

Transform::Transform (int order) : size (1 << order), reversed ((size_t) size)
{
    for (int i = 0; i < size; ++i)
    {
        // Reverses the lowest `order` bits of i: with order 3, index 3 (011) goes to 6 (110).
        int r = 0;
        for (int b = 0; b < order; ++b)
            r |= ((i >> b) & 1) << (order - 1 - b);
        reversed[(size_t) i] = r;
    }
    for (int half = 1; half < size; half *= 2)
        for (int j = 0; j < half; ++j)
        {
            const double angle = -juce::MathConstants<double>::pi * j / half;
            cosines.push_back ((float) std::cos (angle));
            sines.push_back ((float) std::sin (angle));
        }
}

void Transform::perform (std::vector<float>& re, std::vector<float>& im)
{
    // Swapping only where r > i exchanges each pair once; a second swap would undo the first.
    for (int i = 0; i < size; ++i)
        if (const int r = reversed[(size_t) i]; r > i)
        {
            std::swap (re[(size_t) i], re[(size_t) r]);
            std::swap (im[(size_t) i], im[(size_t) r]);
        }
    const float* wr = cosines.data();
    const float* wi = sines.data();
    for (int half = 1; half < size; half *= 2)
    {
        for (int start = 0; start < size; start += 2 * half)
            butterflies (re.data() + start, im.data() + start, re.data() + start + half, im.data() + start + half, wr, wi, half);
        // The tables hold the stages end to end, 1, 2, 4... entries, in the order the constructor
        // pushed them.
        wr += half;
        wi += half;
    }
}

MagnitudeFrames::MagnitudeFrames (int highest) : highestBin (highest), transform (fftOrder - 1), window ((size_t) frameSize)
{
    // Dividing by frameSize, not frameSize - 1, makes the window periodic: 0 at the first sample,
    // 1 at the middle one.
    for (int n = 0; n < frameSize; ++n)
        window[(size_t) n] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / frameSize));
    for (int k = 0; k <= highestBin; ++k)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi * k / frameSize;
        twiddleRe.push_back ((float) std::cos (angle));
        twiddleIm.push_back ((float) std::sin (angle));
    }
    re.resize ((size_t) frameSize / 2);
    im.resize ((size_t) frameSize / 2);
}

// Reads frameSize samples from y and writes highestBin + 1 magnitudes. Bin k also indexes the
// half-length buffers, so highestBin must stay below frameSize / 2.
void MagnitudeFrames::frame (const float* y, float* magnitudes)
{
    constexpr int half = frameSize / 2;
    for (int m = 0; m < half; ++m)
    {
        re[(size_t) m] = y[2 * m] * window[(size_t) (2 * m)];
        im[(size_t) m] = y[2 * m + 1] * window[(size_t) (2 * m + 1)];
    }
    transform.perform (re, im);
    for (int k = 0; k <= highestBin; ++k)
    {
        // Z[k] = E[k] + W^k O[k], with E and O from Z[k] and the mirror's conjugate.
        const auto mirror = (size_t) ((half - k) % half);
        const float zr = re[(size_t) k], zi = im[(size_t) k], mr = re[mirror], mi = -im[mirror];
        const float er = 0.5f * (zr + mr), ei = 0.5f * (zi + mi);
        // Dividing the difference by 2i swaps its parts, which is why the real part comes from the
        // imaginary ones.
        const float or_ = 0.5f * (zi - mi), oi = -0.5f * (zr - mr);
        const float wr = twiddleRe[(size_t) k], wi = twiddleIm[(size_t) k];
        const float xr = er + wr * or_ - wi * oi, xi = ei + wr * oi + wi * or_;
        magnitudes[k] = std::sqrt (xr * xr + xi * xi);
    }
}

} // namespace tq::detail
