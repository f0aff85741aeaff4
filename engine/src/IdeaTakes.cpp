// Another take of one idea: the layers the producer locked keep every note,
// the others are written again on the same chords, scales and drums, each
// in a shape of its own drawn from the take's number.

#include "ComposerFrame.h"
#include "Engine.h"
#include "SongTidy.h"
#include "genre/GenreIdeas.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

using namespace detail;

// A generator for one layer of one take: the same idea, layer and take
// always draw the same choices.
juce::Random drawFor (const Song& idea, int layer, int take)
{
    const auto mixed = (juce::int64) idea.seed * 1000003LL + (juce::int64) layer * 7919LL + (juce::int64) take * 104729LL;
    return juce::Random (mixed);
}

// The motif's own variations come from the composer: an offset far from the
// variations APLICAR walks through.
int motifVariation (int take)
{
    return 0x10000 + 37 * take;
}

std::vector<Note> notesOf (const Song& song, int layer)
{
    std::vector<Note> notes;
    for (const auto& n : song.notes)
        if (n.layer == layer)
            notes.push_back (n);
    return notes;
}

bool motifSounds (const std::vector<Note>& motif, double from, double to)
{
    return std::any_of (motif.begin(), motif.end(), [&] (const Note& n) { return n.beat < to && n.beat + n.duration > from; });
}

// The pitch of a tone `k` of the bar's chord (0 root, 1 third or suspended
// tone, 2 fifth, 3 the fourth voice) above a base.
int chordTone (const ChordShape& chord, int base, int k)
{
    const int step = k == 1 ? chord.thirdStep : chord.steps[(size_t) std::min (k, chord.voices - 1)];
    return degreePitch (chord.scale, base, chord.degree + step);
}

// The chords again: the same chord each bar, voiced from the root or led,
// in one of two registers, held, struck twice, or struck on the bar's
// strongest hits.
void chordsTake (Song& song, const Frame& frame, juce::Random draw)
{
    const bool led = draw.nextBool();
    const int shift = draw.nextBool() ? 12 : 0;
    const int rhythm = draw.nextInt (3);
    std::array<int, 4> previous { frame.root + 48, frame.root + 55, frame.root + 60, frame.root + 63 };
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto& chord = frame.bars[(size_t) bar];
        std::vector<int> tones;
        for (int k = 0; k < chord.voices; ++k)
        {
            int tone = degreePitch (chord.scale, frame.root + 48, chord.degree + chord.steps[(size_t) k]);
            if (led)
                tone = foldInto (tone, previous[(size_t) k] - 6, previous[(size_t) k] + 6);
            tone = lowerTo (raiseTo (tone, 44), 76);
            tones.push_back (tone + shift <= 88 ? tone + shift : tone);
        }
        std::sort (tones.begin(), tones.end());
        for (size_t k = 0; k < tones.size() && k < previous.size(); ++k)
            previous[k] = tones[k];

        std::vector<std::pair<double, double>> strikes; // offset in the bar, length
        if (rhythm == 0)
            strikes = { { 0.02, 3.65 } };
        else if (rhythm == 1)
            strikes = { { 0.02, 2.3 }, { 2.5, 1.3 } };
        else
        {
            // The bar's strongest hits, at most three, each held to the next.
            std::vector<Accent> hits;
            for (const auto& a : frame.accents)
                if (a.beat >= 4.0 * bar && a.beat < 4.0 * bar + 4.0)
                    hits.push_back (a);
            std::stable_sort (hits.begin(), hits.end(), [] (const Accent& x, const Accent& y) { return x.strength > y.strength; });
            hits.resize (std::min<size_t> (hits.size(), 3));
            std::sort (hits.begin(), hits.end(), [] (const Accent& x, const Accent& y) { return x.beat < y.beat; });
            if (hits.empty() || hits.front().beat - 4.0 * bar > 0.01)
                strikes.push_back ({ 0.02, 0.0 });
            for (const auto& h : hits)
                strikes.push_back ({ h.beat - 4.0 * bar, 0.0 });
            for (size_t i = 0; i < strikes.size(); ++i)
                strikes[i].second = std::max ((i + 1 < strikes.size() ? strikes[i + 1].first : 4.0) - strikes[i].first - 0.05, 0.2);
        }
        const int velocity = frame.style == 3 ? 48 : 54;
        for (const auto& [offset, length] : strikes)
            for (int tone : tones)
                writeNote (song, 4.0 * bar + offset, length, tone, velocity, chordLayer);
    }
}

// The bass again: on the kicks as always, the root of each bar's chord, with
// a shape of its own (up to four hits, an octave jump on the last, a bounce
// between the root and its octave, or a long 808 held to the next kick).
void bassTake (Song& song, const Frame& frame, juce::Random draw)
{
    const int shape = draw.nextInt (4);
    const int most = shape == 0 ? 4 : 3;
    const double spacing = shape == 0 ? 0.45 : 0.65;
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto& chord = frame.bars[(size_t) bar];
        const int root = lowerTo (raiseTo (degreePitch (chord.scale, frame.root + 24, chord.degree), 29), 43);
        std::vector<double> kicks;
        for (const auto& a : frame.accents)
            if (a.beat >= 4.0 * bar && a.beat < 4.0 * bar + 4.0 && a.low > 0.48f && a.strength > 0.2f &&
                (kicks.empty() || a.beat - kicks.back() > spacing) && (int) kicks.size() < most)
                kicks.push_back (a.beat);
        if (kicks.empty())
            kicks.push_back (4.0 * bar);
        for (size_t i = 0; i < kicks.size(); ++i)
        {
            const double next = i + 1 < kicks.size() ? kicks[i + 1] : 4.0 * bar + 4.0;
            double length = frame.style == 3 ? 0.95 : 0.55;
            int pitch = root;
            if (shape == 1 && i + 1 == kicks.size() && kicks.size() > 1)
                pitch = root + 12 <= 55 ? root + 12 : root; // the jump an octave up
            if (shape == 2 && i % 2 == 1)
                pitch = root + 12 <= 55 ? root + 12 : root; // bouncing between the root and its octave
            if (shape == 3)
                length = std::max (next - kicks[i] - 0.05, 0.3); // one long 808 to the next kick
            writeNote (song, kicks[i], std::min (length, next - kicks[i]), pitch, 88, bassLayer);
        }
    }
}

// The answers again: short chord tones high above, in the gaps the motif
// leaves at the end of the second and fourth bars.
void answersTake (Song& song, const Frame& frame, const std::vector<Note>& motif, juce::Random draw)
{
    for (int bar : { 1, 3 })
    {
        const auto& chord = frame.bars[(size_t) bar];
        std::vector<double> free;
        for (double t = 4.0 * bar + 2.0; t < 4.0 * bar + 3.8; t += 0.25)
            if (! motifSounds (motif, t - 0.05, t + 0.3))
                free.push_back (t);
        if (free.empty())
            continue;
        // One to three notes from a free place on, half a beat apart at least.
        int left = 1 + draw.nextInt (3);
        double last = -1.0;
        for (size_t i = (size_t) draw.nextInt ((int) free.size()); i < free.size() && left > 0; ++i)
        {
            if (free[i] - last < 0.5)
                continue;
            const int k = draw.nextInt (3); // root, third or fifth
            const int pitch = lowerTo (raiseTo (chordTone (chord, frame.root + 72, k), 72), 96);
            addNote (song, free[i], 0.3 + 0.15 * draw.nextInt (2), pitch, 57, answerLayer);
            last = free[i];
            --left;
        }
    }
}

// The vocal guide again: each bar a line of the chord's tones and the step
// between them, on one of a few rhythms.
void guideTake (Song& song, const Frame& frame, juce::Random draw)
{
    static constexpr int lines[5][4] = { { 2, 2, 1, 0 }, { 4, 2, 1, 0 }, { 0, 2, 2, 4 }, { 4, 4, 2, 0 }, { 2, 1, 0, 0 } };
    static constexpr double rhythms[3][4] = { { 0.5, 1.0, 1.5, 2.75 }, { 0.0, 1.0, 2.0, 3.0 }, { 0.5, 1.5, 2.5, 3.0 } };
    const auto& line = lines[draw.nextInt (5)];
    const auto& at = rhythms[draw.nextInt (3)];
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto& chord = frame.bars[(size_t) bar];
        for (int l = 0; l < 4; ++l)
        {
            int step = line[l] == 2 ? chord.thirdStep : line[l];
            // The passing step never rubs a half step above the root.
            if (step == 1 && degreePitch (chord.scale, 0, chord.degree + 1) - degreePitch (chord.scale, 0, chord.degree) == 1)
                step = chord.thirdStep;
            const int pitch = lowerTo (degreePitch (chord.scale, frame.root + 48, chord.degree + 7 + step), 76);
            writeNote (song, 4.0 * bar + at[l], l == 3 ? 0.8 : 0.28, pitch, 64, guideLayer);
        }
    }
}

} // namespace

Song takeAgain (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int take)
{
    if (genre::isGenreIdea (idea))
        return genre::takeAgain (idea, rhythm, settings, locked, take);
    if (take <= 0 || std::all_of (locked.begin(), locked.end(), [] (bool l) { return l; }))
        return idea;
    settings.style = idea.direction;
    const auto frame = ideaFrame (rhythm, idea.root, idea.minor, idea.seed, settings);

    Song result = idea;
    result.notes.clear();

    // Chords, bass, motif, answers, guide: each written on what comes before.
    if (locked[(size_t) chordLayer])
        keepLayer (result, idea, chordLayer);
    else
        chordsTake (result, frame, drawFor (idea, chordLayer, take));
    if (locked[(size_t) bassLayer])
        keepLayer (result, idea, bassLayer);
    else
        bassTake (result, frame, drawFor (idea, bassLayer, take));
    if (locked[(size_t) motifLayer])
    {
        keepLayer (result, idea, motifLayer);
    }
    else
    {
        const auto fresh = compose (rhythm, idea.root, idea.minor, idea.seed, motifVariation (take), settings);
        for (const auto& n : notesOf (fresh, motifLayer))
            result.notes.push_back (n);
        result.fit = fresh.fit;
    }
    if (locked[(size_t) answerLayer])
        keepLayer (result, idea, answerLayer);
    else
        answersTake (result, frame, notesOf (result, motifLayer), drawFor (idea, answerLayer, take));
    if (locked[(size_t) guideLayer])
        keepLayer (result, idea, guideLayer);
    else
        guideTake (result, frame, drawFor (idea, guideLayer, take));

    clean (result);
    return result;
}

} // namespace tq
