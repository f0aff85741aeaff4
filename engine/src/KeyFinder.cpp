// Names what the harmony analysis heard: the key, the keys that nearly fit,
// and the chord of each bar with its quality, seventh and degree in the key.
//
// The chord of a bar: the shape (major, minor, diminished or augmented
// triad, or one of four seventh chords) whose tones (and, in audio, their
// overtones) best match the bar's weights, its root helped by the bass. The
// rarer shapes must fit better by a margin; a seventh that helped find the
// root is named only when it sounds nearly as much as the triad's tones.
//
// The key: the square roots of the pitch classes' weights (so that a long
// held note does not outweigh the rest) against the profile of every major
// and minor key, by correlation, plus what the phrase says. The profiles were
// learned from pop songs (the mean weights of four-bar passages turned to
// their tonic), one pair for notes and one for audio, whose overtones land on
// other pitch classes. The pop major profile has a strong sixth degree where
// the classical ones are weak. The phrase: a key gains when its tonic chord
// opens the sample, when a cadence (V, IV or iv, bVII) leads into it, and
// most when the sample starts and ends on it with a cadence in between, so
// that C Bb F C is heard in C major though its notes are F major's scale. A
// whole song's first and last bars are an intro and an ending: there the
// phrase is the share of bars on the tonic chord and of cadences into it. In
// four bars of pop the notes often cannot tell a major key from its relative
// minor; the runner-up is then that other key.

#include "HarmonyFinder.h"
#include "KeyScale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tq::detail
{
namespace
{

// How sharply the scores become shares of the evidence: the value that
// made the true keys of the songs it was learned on most likely.
constexpr double scoreTemperature = 0.0516;
constexpr double bassWeight = 0.4; // the bass's share in a chord's fit
constexpr int numAlternatives = 3;
constexpr int numKeys = 24; // 0...11 major, 12...23 minor

// The shapes a bar's chord is heard as: its tones above the root, and what
// it must fit better by (in the fit's units) to be named rather than a plain
// major or minor triad.
struct Shape
{
    ChordQuality quality;
    ChordColour colour;
    std::array<int, 4> tones; // -1: none
};
constexpr std::array<Shape, 8> shapes { {
    { ChordQuality::major, ChordColour::triad, { 0, 4, 7, -1 } },
    { ChordQuality::minor, ChordColour::triad, { 0, 3, 7, -1 } },
    { ChordQuality::diminished, ChordColour::triad, { 0, 3, 6, -1 } },
    { ChordQuality::augmented, ChordColour::triad, { 0, 4, 8, -1 } },
    { ChordQuality::major, ChordColour::seventh, { 0, 4, 7, 10 } },
    { ChordQuality::major, ChordColour::majorSeventh, { 0, 4, 7, 11 } },
    { ChordQuality::minor, ChordColour::seventh, { 0, 3, 7, 10 } },
    { ChordQuality::diminished, ChordColour::seventh, { 0, 3, 6, 10 } },
} };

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

Chroma profileOf (int key, bool fromAudio, const FinderSettings& settings)
{
    const auto& profile =
        keyMinor (key) ? (fromAudio ? settings.audioMinor : notesMinorProfile) : (fromAudio ? settings.audioMajor : notesMajorProfile);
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

// A chord's tones, and in audio the overtones of each (2nd to 6th: the
// octave, the fifth above it, two octaves, the major third and the fifth
// above those), scaled to length 1.
Chroma templateOf (int root, const Shape& shape, bool fromAudio, double overtoneDecay)
{
    static constexpr std::array<int, 5> overtoneSteps { 0, 7, 0, 4, 7 };
    Chroma t {};
    for (int tone : shape.tones)
    {
        if (tone < 0)
            continue;
        const int pitchClass = (root + tone) % 12;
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

// Every shape on every root, for notes and for audio.
struct Templates
{
    std::array<std::array<Chroma, 12>, shapes.size()> of;

    Templates (bool fromAudio, double overtoneDecay)
    {
        for (size_t s = 0; s < shapes.size(); ++s)
            for (int root = 0; root < 12; ++root)
                of[s][(size_t) root] = templateOf (root, shapes[s], fromAudio, overtoneDecay);
    }
};

bool isMinorQuality (ChordQuality quality)
{
    return quality == ChordQuality::minor || quality == ChordQuality::diminished;
}

HeardChord chordOfBar (const Chroma& bar, const Chroma& barBass, bool fromAudio, const Templates& templates, const FinderSettings& settings)
{
    double barLength = 0.0;
    for (double x : bar)
        barLength += x * x;
    barLength = std::sqrt (barLength);
    const double bassTotal = sum (barBass);

    // How well each shape on each root fits, before any margin.
    std::array<std::array<double, 12>, shapes.size()> fits {};
    for (size_t s = 0; s < shapes.size(); ++s)
        for (int root = 0; root < 12; ++root)
        {
            const auto& t = templates.of[s][(size_t) root];
            double fit = 0.0;
            for (size_t i = 0; i < 12; ++i)
                fit += bar[i] / barLength * t[i];
            if (bassTotal > 0.0)
                fit += bassWeight * barBass[(size_t) root] / bassTotal;
            fits[s][(size_t) root] = fit;
        }

    size_t bestShape = 0;
    int bestRoot = 0;
    double bestFit = -1.0e9;
    for (size_t s = 0; s < shapes.size(); ++s)
    {
        const auto& shape = shapes[s];
        double margin = 0.0;
        if (shape.colour != ChordColour::triad)
            margin += shape.colour == ChordColour::majorSeventh ? settings.majorSeventhMargin : settings.seventhMargin;
        if (shape.quality == ChordQuality::diminished)
            margin += settings.diminishedMargin;
        else if (shape.quality == ChordQuality::augmented)
            margin += settings.augmentedMargin;
        for (int root = 0; root < 12; ++root)
            if (const double fit = fits[s][(size_t) root] - margin; fit > bestFit)
            {
                bestFit = fit;
                bestShape = s;
                bestRoot = root;
            }
    }

    // A seventh helps find the root and the third; it is named only when it
    // sounds nearly as much as the triad's own tones (not a passing note of
    // the tune).
    const auto& shape = shapes[bestShape];
    HeardChord heard { 0, bestRoot, shape.quality, shape.colour };
    if (shape.colour != ChordColour::triad)
    {
        const auto weight = [&] (int tone) { return bar[(size_t) ((bestRoot + tone) % 12)]; };
        const double triad = (weight (shape.tones[0]) + weight (shape.tones[1]) + weight (shape.tones[2])) / 3.0;
        if (weight (shape.tones[3]) < (fromAudio ? settings.clearSeventhInAudio : settings.clearSeventh) * triad)
            heard.colour = ChordColour::triad;
    }
    return heard;
}

// Whether a chord is a key's own tonic chord: its root the tonic, its third
// the mode's.
bool isTonicOf (int key, const HeardChord& chord)
{
    return chord.root == keyRoot (key) && isMinorQuality (chord.quality) == keyMinor (key);
}

// Whether a chord leads home to a key's tonic: a dominant (V, and in minor
// the mode's own v), a subdominant (IV or iv, the minor one borrowed in
// major) or the flat seventh's major chord (bVII in major, VII in minor).
bool leadsHome (int key, const HeardChord& chord)
{
    const int step = (chord.root - keyRoot (key) + 12) % 12;
    const bool major = ! isMinorQuality (chord.quality);
    if (chord.quality == ChordQuality::augmented)
        return false;
    return (step == 7 && (major || keyMinor (key))) || step == 5 || (step == 10 && major);
}

// What the phrase says for a key: its tonic chord on the first and on the
// last bar that has a chord (a phrase that starts and ends on one chord is
// heard in its key), and the cadences into that chord, as a share of one for
// every four bars (a loop of four bars closes once). A whole song is heard
// by how much of it stays on the tonic chord and how often it cadences there.
double phraseScore (int key, const std::vector<HeardChord>& chords, const FinderSettings& settings)
{
    if (chords.empty())
        return 0.0;
    int cadences = 0;
    for (size_t b = 1; b < chords.size(); ++b)
        if (chords[b].bar == chords[b - 1].bar + 1 && isTonicOf (key, chords[b]) && leadsHome (key, chords[b - 1]))
            ++cadences;
    if ((int) chords.size() > settings.songBars)
    {
        // A whole song: the share of its bars on the tonic chord and the share
        // that a cadence reaches it in.
        const auto onTonic = std::count_if (chords.begin(), chords.end(), [&] (const HeardChord& c) { return isTonicOf (key, c); });
        return (settings.songTonic * (double) onTonic + settings.songCadence * cadences) / (double) chords.size();
    }
    const bool opens = isTonicOf (key, chords.front()), closes = isTonicOf (key, chords.back());

    double score = (opens ? settings.firstChord : 0.0) + (closes ? settings.lastChord : 0.0);
    if (chords.size() > 1 && opens && closes && cadences > 0)
        score += keyMinor (key) ? settings.minorBookends : settings.bookends;
    const double loops = std::max (1.0, (double) chords.size() / 4.0);
    return score + settings.cadence * std::min (1.0, cadences / loops);
}

} // namespace

std::vector<HeardChord> chordsOfBars (const HeardHarmony& heard, const FinderSettings& settings)
{
    std::vector<HeardChord> chords;
    if (heard.bars.empty())
        return chords;
    const Templates templates (heard.fromAudio, settings.overtoneDecay);
    for (size_t b = 0; b < heard.bars.size(); ++b)
    {
        if (! (sum (heard.bars[b]) > 0.0))
            continue; // a silent bar has no chord
        auto chord = chordOfBar (heard.bars[b], heard.barBass[b], heard.fromAudio, templates, settings);
        chord.bar = (int) b;
        chords.push_back (chord);
    }
    return chords;
}

Harmony nameHarmony (const HeardHarmony& heard, const FinderSettings& settings)
{
    Harmony found;
    found.bpm = heard.bpm;
    if (! (sum (heard.whole) > 0.0))
        return found;

    Chroma evidence {};
    for (size_t i = 0; i < 12; ++i)
        evidence[i] = std::sqrt (heard.whole[i]);
    const auto chords = chordsOfBars (heard, settings);

    // Ties go to major before minor, then to the lower tonic: the order of the keys.
    std::array<double, numKeys> scores {};
    for (int key = 0; key < numKeys; ++key)
        scores[(size_t) key] = correlation (evidence, profileOf (key, heard.fromAudio, settings)) + phraseScore (key, chords, settings);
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
    for (const auto& chord : chords)
    {
        BarChord named;
        named.bar = chord.bar + 1;
        named.start = heard.firstBar + (double) chord.bar * barSeconds;
        named.root = chord.root;
        named.minor = isMinorQuality (chord.quality);
        named.degree = degreeIn (ranked[0], chord.root);
        named.quality = chord.quality;
        named.colour = chord.colour;
        found.chords.push_back (named);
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
