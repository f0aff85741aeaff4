/*
 * Turns a drum groove, a key and a seed into an idea of chords, bass, motif, answers and vocal
 * guide. A frame first fixes the style, groove, bar chords and accents, and the writers then share
 * it read-only. The motif takes its own path: accents are ranked into anchors, anchors become
 * positions within the first eight beats, and a contour gives those positions their pitches in two
 * passes. The motif is scored against the accents before the song is cleaned.
 */
#include "ComposerFrame.h"
#include "Engine.h"
#include "SongTidy.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using namespace detail;

// Motif shapes in scale degrees, one row per idea family.
// clang-format off
constexpr int contours[6][8] = {
    { 4, 4, 2, 1, 0,  2, 1, 0 },
    { 2, 4, 5, 4, 2,  1, 2, 0 },
    { 0, 2, 4, 2, 1,  0, -1, 0 },
    { 4, 2, 1, 2, 4,  5, 4, 2 },
    { 2, 2, 1, 0, 4,  2, 1, 0 },
    { 0, 4, 2, 1, 0, -1, 1, 0 },
};
// clang-format on

int resolveGroove (const Settings& settings, unsigned int seed)
{
    // This intent outranks an explicit flow: 1 puts the motif on the hits, 2 in the gaps after
    // them.
    if (settings.intent == intentFollowHits)
        return 1;
    if (settings.flow != 0)
        return settings.flow;
    // The plain seed decides here, not the mixed one, so the variations of a seed share their
    // groove.
    return seed % 2 == 1 ? 1 : 2;
}

// Each bar's chord, and the two answer notes: in the automatic progressions
// each answer is the third of its bar's chord, an octave or two above the
// chords.
void chooseHarmony (Frame& frame, const Progression& progression)
{
    static constexpr std::array<int, 2> darker { 15, 12 }, trap { 9, 15 }, reggaeton { 14, 13 }, standard { 14, 15 };
    const auto setChords = [&frame] (const Chords& chords)
    {
        for (size_t bar = 0; bar < chords.size(); ++bar)
            frame.bars[bar] = chordShape (frame.minor, chords[bar]);
    };
    setChords (progressionChords (Progression {}, frame.style, frame.intent));
    // The darker intent is tested before the style, so it wins in every style. The first answer
    // belongs to bar index 1, the second to bar index 3.
    frame.answerDegrees = frame.intent == intentDarker ? darker : frame.style == 3 ? trap : frame.style == 2 ? reggaeton : standard;
    if (progression.isAutomatic())
        return;

    // The user's chords win over the style and intent; each answer keeps its
    // place and register but becomes the third (or the suspended tone) of
    // the bar's chosen chord.
    frame.chosenChords = true;
    setChords (progressionChords (progression, frame.style, frame.intent));
    // Reads the bars, so the chosen chords must already be set. The automatic degree supplies the
    // register to search from.
    frame.answerDegrees[0] = nearestChordTone (frame.answerDegrees[0], frame.bars[1].degree + frame.bars[1].thirdStep);
    frame.answerDegrees[1] = nearestChordTone (frame.answerDegrees[1], frame.bars[3].degree + frame.bars[3].thirdStep);
}

// How many hits the motif may use. Intent is tested before density, and fitScore expects twice
// this number of notes because the motif is played twice.
int anchorCount (const Settings& settings)
{
    if (settings.intent == intentRoomForVoice)
        return 5;
    if (settings.intent == intentEnergyHook)
        return 12;
    if (settings.density == 0)
        return 6;
    if (settings.density == 2)
        return 12;
    return 8;
}

// Measured hits win over bare onsets, and the result is never empty. Onsets all get the same
// strength and a low of 0.5, which just misses the kick bonus in chooseAnchors, so there the
// seed's phase alone ranks them.
std::vector<Accent> workingAccents (const Rhythm& rhythm)
{
    if (! rhythm.hits.empty())
        return rhythm.hits;

    std::vector<Accent> accents;
    if (! rhythm.onsets.empty())
    {
        for (double beat : rhythm.onsets)
            accents.push_back ({ beat, 0.7f, 0.5f });
        return accents;
    }

    // No groove at all: a plain eighth-note grid with the kick on the beat.
    for (int i = 0; i < 32; ++i)
        accents.push_back ({ i * 0.5, 0.65f, i % 2 == 0 ? 0.8f : 0.0f });
    return accents;
}

// Ranks the hits of the first eight beats by strength, with 0.16 extra for a strong low end. The
// cosine adds at most 0.1 either way, so the seed reorders hits of similar weight but cannot lift
// a faint one over a much stronger one.
std::vector<Accent> chooseAnchors (const std::vector<Accent>& accents, unsigned int mixedSeed, int maxAnchors)
{
    struct Ranked
    {
        Accent accent;
        double score;
    };
    const double phase = (double) (mixedSeed % 17);

    std::vector<Ranked> ranked;
    for (const auto& a : accents)
        if (a.beat < 8.0)
            ranked.push_back ({ a, (double) a.strength + 0.16 * (a.low > 0.5f ? 1.0 : 0.0) + 0.1 * std::cos (2.0 * a.beat + phase) });

    // Stable, so hits with equal scores keep their input order and the same seed gives the same
    // anchors.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const Ranked& x, const Ranked& y) { return x.score > y.score; });
    if (ranked.size() > (size_t) maxAnchors)
        ranked.resize ((size_t) maxAnchors);

    std::vector<Accent> anchors;
    for (const auto& r : ranked)
        anchors.push_back (r.accent);
    // Back to time order: motifPositions compares each position with the one before it, and
    // writeMotif measures lengths to the next.
    std::sort (anchors.begin(), anchors.end(), [] (const Accent& x, const Accent& y) { return x.beat < y.beat; });
    return anchors;
}

std::vector<Accent> motifPositions (const Frame& frame, const std::vector<Accent>& anchors)
{
    const double cap = frame.style == 2 ? 0.25 : 0.375;
    std::vector<Accent> positions;

    for (const auto& anchor : anchors)
    {
        double a = anchor.beat;
        if (frame.groove == 2)
        {
            // Answer in the gap after the hit, unless the next hit crowds it.
            double gap = 0.8;
            // Takes the first match, so the accents must be in time order. Hits within 0.08 beats
            // count as the same hit.
            const auto next =
                std::find_if (frame.accents.begin(), frame.accents.end(), [&] (const Accent& x) { return x.beat > a + 0.08; });
            if (next != frame.accents.end())
            {
                gap = next->beat - a;
                if (gap < 0.3)
                    continue;
            }
            // With a hit at 1.0 and the next at 1.5, the gap of 0.5 gives a shift of 0.275, so the
            // note lands at 1.275, or at 1.25 in style 2 with its lower cap.
            a += std::min (0.55 * gap, cap);
        }

        if (a < 7.8 && (positions.empty() || a - positions.back().beat > 0.24))
            positions.push_back ({ a, anchor.strength, anchor.low });
    }

    // Too few notes survived for a motif: every second anchor is used instead, on the hit itself
    // and without the spacing test.
    if (positions.size() <= 2)
    {
        positions.clear();
        for (size_t i = 0; i < anchors.size(); i += 2)
            positions.push_back (anchors[i]);
    }

    if (positions.empty())
        positions = { { 0.0, 0.8f, 0.8f }, { 1.5, 0.7f, 0.3f }, { 3.0, 0.6f, 0.5f } };

    return positions;
}

void writeMotif (Song& song, const Frame& frame, const std::vector<Accent>& positions, const int* contour)
{
    const int count = (int) positions.size();
    const bool catchy = frame.intent == intentCatchier || frame.intent == intentEnergyHook;

    for (double offset : { 0.0, 8.0 })
    {
        for (int i = 0; i < count; ++i)
        {
            const double p = positions[(size_t) i].beat;
            const double t = p + offset;
            const int bar = std::clamp ((int) std::floor (t / 4.0), 0, 3);
            const auto& harmony = frame.bars[(size_t) bar];
            const int chord = harmony.degree;

            int v = contour[i % 8];
            // Notes 0 and 1 take contour[0], 3 and 4 contour[1], 6 and 7 contour[2], then 9 and 10
            // start over. Every third note keeps its own contour step.
            if (catchy && i % 3 != 2)
                v = contour[(i / 3) % 3]; // a three-note cell that keeps coming back

            const bool first = i == 0;
            const bool last = i == count - 1;
            int degree = v + 7;
            // Opens four degrees above the chord's root and closes on the root. A lone note is
            // both first and last, so it opens in the first pass and closes in the second.
            if (first)
                degree = (offset > 0.0 && count == 1) ? chord + 7 : chord + 11;
            else if (last)
                degree = chord + 7;

            const int pitch = foldInto (degreePitch (harmony.scale, frame.root + 48, degree), 60, 81);

            double length;
            if (last)
            {
                length = std::min (ideaBeats - t, 1.0);
            }
            else
            {
                const double next = positions[(size_t) i + 1].beat;
                // Notes 0.5 beats apart sound for 0.31, which leaves air before the next one.
                length = std::max ((next - p) * 0.62, 0.14);
                length = std::min (length, frame.style == 3 ? 0.9 : 0.62);
                if (frame.intent == intentEnergyHook)
                    length *= 0.78;
            }
            length = std::max (std::min (length, ideaBeats - t), 0.04);

            const int velocity = std::clamp (76 + (int) (22.0f * positions[(size_t) i].strength), 35, 110);
            writeNote (song, t, length, pitch, velocity, motifLayer);
        }
    }
}

double fitScore (const Song& song, const Frame& frame, int anchorLimit)
{
    int n = 0;
    double sum = 0.0;
    for (const auto& note : song.notes)
    {
        if (note.layer != motifLayer)
            continue;
        ++n;
        double d = ideaBeats;
        for (const auto& a : frame.accents)
            d = std::min (d, std::abs (note.beat - a.beat));
        // A note on a hit counts 1, one 0.1 beats away about 0.61, and one 0.25 away about 0.04.
        sum += std::exp (-50.0 * d * d);
    }

    const double onTarget = frame.groove == 1 ? sum : n - sum;
    // With a limit of 8, 14 notes exactly on the hits in groove 1 score 70 + 20 - 2 = 88. The max
    // avoids dividing by zero when there are no motif notes.
    const double fit = 70.0 + 20.0 * onTarget / std::max (n, 1) - std::abs (n - 2 * anchorLimit);
    return std::clamp (fit, 0.0, 100.0);
}

} // namespace

namespace detail
{

// evolve calls this again with the idea's stored key, seed and direction, so the result must
// depend on the arguments alone.
Frame ideaFrame (const Rhythm& rhythm, int root, bool minor, unsigned int seed, const Settings& settings)
{
    Frame frame;
    frame.root = root;
    frame.minor = minor;
    frame.intent = settings.intent;
    frame.style = settings.style == 0 ? suggestStyle (rhythm) : settings.style;
    frame.groove = resolveGroove (settings, seed);
    frame.scale = scaleOf (minor);
    // Needs minor, intent and style already resolved, since they select the chords.
    chooseHarmony (frame, settings.progression);
    frame.voicing = settings.voicing;
    frame.accents = workingAccents (rhythm);
    return frame;
}

} // namespace detail

Song compose (const Rhythm& rhythm, int root, bool minor, unsigned int seed, int variation, Settings settings)
{
    Song song;
    song.root = std::clamp (root, 0, 11);
    song.minor = minor;
    song.seed = seed;
    song.fit = 0.0;
    song.beats = ideaBeats;
    // Selects the contour row and the ranking phase. Seed 0 with variation 1 gives 7919, so row 5
    // and phase 14.
    const unsigned int mixedSeed = seed + 7919u * (unsigned int) variation;

    const auto frame = ideaFrame (rhythm, root, minor, seed, settings);
    // Stores the resolved style, never the automatic 0 from the settings, so evolve can keep it.
    song.direction = frame.style;

    const int anchorLimit = anchorCount (settings);
    const auto anchors = chooseAnchors (frame.accents, mixedSeed, anchorLimit);
    const auto positions = motifPositions (frame, anchors);
    const int* contour = contours[mixedSeed % 6];

    writeChordsAndBass (song, frame);
    writeMotif (song, frame, positions, contour);
    writeAnswers (song, frame);
    writeVocalGuide (song, frame);

    song.fit = fitScore (song, frame, anchorLimit);
    clean (song);
    return song;
}

} // namespace tq
