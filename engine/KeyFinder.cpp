// Names what the harmony analysis heard: the key, the keys that nearly fit,
// and the chord of each bar as a degree of the key.
//
// The key: the square roots of the pitch classes' weights (so that a long
// held note does not outweigh the rest) against the profile of every major
// and minor key, by correlation. The profiles were learned from pop songs
// (the mean weights of four-bar passages turned to their tonic), one pair for
// notes and one for audio, whose overtones land on other pitch classes. The
// pop major profile has a strong sixth degree where the classical ones are
// weak. In four bars of pop the notes often cannot tell a major key from its
// relative minor; the runner-up is then that other key.
//
// The chord of a bar: the major or minor triad whose tones (and, in audio,
// their overtones) best match the bar's weights, its root helped by the bass.

#include "HarmonyFinder.h"
#include "KeyScale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tq::detail
{
namespace
{

// Index 0 is the tonic, 11 the leading tone.
// clang-format off
constexpr Chroma notesMajor { 0.9524, 0.0047, 0.7714, 0.0051, 0.8177, 0.5982, 0.0189, 1.0000, 0.0069, 0.8750, 0.0001, 0.6230 };
constexpr Chroma notesMinor { 1.0000, 0.0204, 0.5497, 0.8235, 0.0039, 0.7000, 0.0000, 0.8412, 0.5786, 0.0138, 0.6928, 0.0836 };
constexpr Chroma audioMajor { 0.9202, 0.4757, 0.9135, 0.4034, 0.9211, 0.6378, 0.5665, 1.0000, 0.4394, 0.9621, 0.3522, 0.8525 };
constexpr Chroma audioMinor { 1.0000, 0.3616, 0.7918, 0.8167, 0.4704, 0.7943, 0.4312, 0.9673, 0.6264, 0.5303, 0.8423, 0.4781 };
// clang-format on

// How sharply the correlations become shares of the evidence: the value that
// made the true keys of the songs it was learned on most likely.
constexpr double scoreTemperature = 0.0516;
constexpr double bassWeight = 0.4;    // the bass's share in a chord's fit
constexpr double overtoneDecay = 0.6; // in audio, each further overtone of a chord tone weighs this much less
constexpr int numAlternatives = 3;
constexpr int numKeys = 24; // 0...11 major, 12...23 minor

struct Triad
{
    int root = 0;
    bool minor = false;
};

double sum (const Chroma& c)
{
    return std::accumulate (c.begin(), c.end(), 0.0);
}

double correlation (const Chroma& a, const Chroma& b)
{
    const double ma = sum (a) / 12.0, mb = sum (b) / 12.0;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < 12; ++i)
    {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

int keyRoot (int key)
{
    return key % 12;
}

bool keyMinor (int key)
{
    return key >= 12;
}

Chroma profileOf (int key, bool fromAudio)
{
    const auto& profile = keyMinor (key) ? (fromAudio ? audioMinor : notesMinor) : (fromAudio ? audioMajor : notesMajor);
    Chroma rotated {};
    for (int step = 0; step < 12; ++step)
        rotated[(size_t) ((step + keyRoot (key)) % 12)] = profile[(size_t) step];
    return rotated;
}

// The scale degree of a pitch class in a key, or -1 when it is not in the scale.
int degreeIn (int key, int pitchClass)
{
    const auto& scale = scaleOf (keyMinor (key));
    const int step = (pitchClass - keyRoot (key) + 12) % 12;
    const auto found = std::find (scale.begin(), scale.end(), step);
    return found == scale.end() ? -1 : (int) (found - scale.begin());
}

// A triad's tones, and in audio the overtones of each (2nd to 6th: the
// octave, the fifth above it, two octaves, the major third and the fifth
// above those), scaled to length 1.
Chroma templateOf (const Triad& chord, bool fromAudio)
{
    static constexpr std::array<int, 5> overtoneSteps { 0, 7, 0, 4, 7 };
    Chroma t {};
    for (int tone : { 0, chord.minor ? 3 : 4, 7 })
    {
        const int pitchClass = (chord.root + tone) % 12;
        t[(size_t) pitchClass] += 1.0;
        if (fromAudio)
        {
            double weight = 1.0;
            for (int step : overtoneSteps)
            {
                weight *= overtoneDecay;
                t[(size_t) ((pitchClass + step) % 12)] += weight;
            }
        }
    }
    double length = 0.0;
    for (double x : t)
        length += x * x;
    for (double& x : t)
        x /= std::sqrt (length);
    return t;
}

Triad chordOfBar (const Chroma& bar, const Chroma& barBass, bool fromAudio)
{
    double barLength = 0.0;
    for (double x : bar)
        barLength += x * x;
    barLength = std::sqrt (barLength);
    const double bassTotal = sum (barBass);

    Triad best;
    double bestFit = -1.0;
    for (bool minor : { false, true })
        for (int root = 0; root < 12; ++root)
        {
            const Triad chord { root, minor };
            const auto t = templateOf (chord, fromAudio);
            double fit = 0.0;
            for (size_t i = 0; i < 12; ++i)
                fit += bar[i] / barLength * t[i];
            if (bassTotal > 0.0)
                fit += bassWeight * barBass[(size_t) root] / bassTotal;
            if (fit > bestFit)
            {
                bestFit = fit;
                best = chord;
            }
        }
    return best;
}

} // namespace

Harmony nameHarmony (const HeardHarmony& heard)
{
    Harmony found;
    found.bpm = heard.bpm;
    if (! (sum (heard.whole) > 0.0))
        return found;

    Chroma evidence {};
    for (size_t i = 0; i < 12; ++i)
        evidence[i] = std::sqrt (heard.whole[i]);

    // Ties go to major before minor, then to the lower tonic: the order of the keys.
    std::array<double, numKeys> scores {};
    for (int key = 0; key < numKeys; ++key)
        scores[(size_t) key] = correlation (evidence, profileOf (key, heard.fromAudio));
    std::array<int, numKeys> ranked {};
    std::iota (ranked.begin(), ranked.end(), 0);
    std::stable_sort (ranked.begin(), ranked.end(), [&] (int a, int b) { return scores[(size_t) a] > scores[(size_t) b]; });

    const double top = scores[(size_t) ranked[0]];
    double total = 0.0;
    for (double score : scores)
        total += std::exp ((score - top) / scoreTemperature);
    const auto estimate = [&] (int key) {
        return KeyEstimate { keyRoot (key), keyMinor (key), std::exp ((scores[(size_t) key] - top) / scoreTemperature) / total };
    };
    found.key = estimate (ranked[0]);
    for (int i = 1; i <= numAlternatives; ++i)
        found.alternatives.push_back (estimate (ranked[(size_t) i]));

    const double barSeconds = heard.bpm > 0.0 ? 240.0 / heard.bpm : 0.0;
    for (size_t b = 0; b < heard.bars.size(); ++b)
    {
        if (! (sum (heard.bars[b]) > 0.0))
            continue; // a silent bar has no chord
        const auto chord = chordOfBar (heard.bars[b], heard.barBass[b], heard.fromAudio);
        found.chords.push_back (
            { (int) b + 1, heard.firstBar + (double) b * barSeconds, chord.root, chord.minor, degreeIn (ranked[0], chord.root) });
    }
    return found;
}

} // namespace tq::detail

namespace tq
{

juce::String keyName (int root, bool minor)
{
    static constexpr std::array<const char*, 12> names { "Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si" };
    return juce::String (names[(size_t) std::clamp (root, 0, 11)]) + (minor ? " menor" : " mayor");
}

} // namespace tq
