// The chord layer of a genre idea: each bar's chord voiced (from the root or
// led from the last), with the ninth where the genre colours with it, and
// played in one of the genre's patterns on the loop's own grid and swing.

#include "genre/GenreFrame.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tq::genre
{
namespace
{

using detail::foldInto;
using detail::lowerTo;
using detail::raiseTo;
using Tones = std::vector<int>;

// The two voicers work within 46 to 76, and voiceLed settles ties towards 60. Later steps reach
// higher: spreadFor and ninthOf test against 84, guitarShape against 80.
constexpr int chordLowest = 46, chordHighest = 76, chordMiddle = 60;
constexpr double strumSeconds = 0.012; // between two strings of a strum

// The second modulo is for negative differences: -1 % 12 is -1 in C++, and adding 12 makes it 11.
int pitchClass (int pitch)
{
    return ((pitch % 12) + 12) % 12;
}

// A straight position on the loop's grid: swung, or on a triplet loop the
// nearest triplet eighth.
double onGrid (const Feel& feel, double beat)
{
    // Counted in thirds of a beat: 0.75 is 2.25 thirds, rounds to 2 and lands on 0.667. Halves
    // round away from zero, so 1.5 (4.5 thirds) lands on 1.667.
    if (feel.triplets)
        return std::round (beat * 3.0) / 3.0;
    return swung (feel, beat);
}

// Stacks the chord in scale steps above the bar's degree, one tone per voice; the voicers then
// choose the octaves. The shape needs at least one voice, because spreadFor reads the back of the
// result.
Tones chordTones (const GenreFrame& frame, int bar)
{
    const auto& shape = frame.bars[(size_t) bar];
    Tones tones;
    for (int k = 0; k < shape.voices; ++k)
        tones.push_back (barPitch (frame, bar, 48, shape.degree + shape.steps[(size_t) k]));
    return tones;
}

// Each tone moved by octaves near the same voice of the last chord.
Tones voiceFromRoot (Tones tones, const Tones& previous)
{
    for (size_t k = 0; k < tones.size(); ++k)
    {
        // The last chord may have fewer tones than this one, as duplicates are dropped below;
        // extra tones then follow its last voice. An empty previous would make size() - 1 wrap.
        const int near = previous[std::min (k, previous.size() - 1)];
        tones[k] = lowerTo (raiseTo (foldInto (tones[k], near - 6, near + 6), chordLowest), chordHighest);
    }
    std::sort (tones.begin(), tones.end());
    // Two tones can meet on one pitch after the octave moves. Unique drops only neighbours, so the
    // sort must come first.
    tones.erase (std::unique (tones.begin(), tones.end()), tones.end());
    return tones;
}

// The close inversion in the register that moves least from the last chord.
Tones voiceLed (const Tones& tones, const Tones& previous)
{
    std::vector<int> classes;
    for (int t : tones)
        classes.push_back (pitchClass (t));
    Tones best;
    int bestMoved = 1 << 20, bestCentre = 1 << 20;
    // Bottoms 46 to 57 hold each pitch class once, so each inversion has one lowest placing. For
    // C, E, G starting on E that is 52, 55, 60, and the shift below also tries 64, 67, 72.
    for (size_t start = 0; start < classes.size(); ++start)
        for (int bottom = chordLowest; bottom < chordLowest + 12; ++bottom)
        {
            if (pitchClass (bottom) != classes[start])
                continue;
            Tones candidate { bottom };
            for (size_t v = 1; v < classes.size(); ++v)
            {
                // Searching from one above the last tone keeps the stack rising and close; a
                // repeated class would go a full octave up.
                int p = candidate.back() + 1;
                while (pitchClass (p) != classes[(start + v) % classes.size()])
                    ++p;
                candidate.push_back (p);
            }
            for (int shift = 0; candidate.back() + shift <= chordHighest; shift += 12)
            {
                Tones moved = candidate;
                for (auto& p : moved)
                    p += shift;
                const int movement = voiceMovement (previous, moved);
                const int centre = std::abs ((moved.front() + moved.back()) / 2 - chordMiddle);
                // Least movement decides. On a tie the voicing centred nearer 60 wins, and on a
                // full tie the one found first stays.
                if (movement < bestMoved || (movement == bestMoved && centre < bestCentre))
                {
                    best = moved;
                    bestMoved = movement;
                    bestCentre = centre;
                }
            }
        }
    return best.empty() ? tones : best;
}

// The ninth above the voicing: the major ninth, or on a dominant seventh
// chord the minor one; none where the bar's scale gives neither.
std::optional<int> ninthOf (const GenreFrame& frame, int bar, const Tones& voiced)
{
    const auto& shape = frame.bars[(size_t) bar];
    const int rootPitch = barPitch (frame, bar, 48, shape.degree);
    const int ninth = barPitch (frame, bar, 48, shape.degree + 8);
    const int third = barPitch (frame, bar, 48, shape.degree + 2);
    const int seventh = barPitch (frame, bar, 48, shape.degree + 6);
    // A major third, a minor seventh and four voices: a triad on the same degree does not count,
    // so it never takes the minor ninth.
    const bool dominant = third - rootPitch == 4 && pitchClass (seventh - rootPitch) == 10 && shape.voices == 4;
    // Semitones above the root: 2 is the major ninth, 1 the minor. On E in C major the ninth is F,
    // which gives 1, and the third G is only 3 above, so the chord stays without a ninth.
    const int above = pitchClass (ninth - rootPitch);
    if (above != 2 && ! (above == 1 && dominant))
        return std::nullopt;
    int pitch = raiseTo (ninth, voiced.back() + 1);
    // The drop can put the ninth inside the chord: over a top voice of 80, a ninth at 86 sounds at
    // 74.
    if (pitch > chordHighest + 8)
        pitch -= 12;
    return pitch;
}

// A guitar's six strings over the chord: the root low, then fifth, root,
// third, fifth and root again upwards (what the chord has of them).
Tones guitarShape (const GenreFrame& frame, int bar)
{
    const auto& shape = frame.bars[(size_t) bar];
    const int rootClass = pitchClass (barPitch (frame, bar, 0, shape.degree));
    const int thirdClass = pitchClass (barPitch (frame, bar, 0, shape.degree + shape.thirdStep));
    const int fifthClass = pitchClass (barPitch (frame, bar, 0, shape.degree + 4));
    // 40 to 51 is exactly one octave, so each root has one place. C major comes out as 48, 55, 60,
    // 64, 67, 72.
    Tones strings { lowerTo (raiseTo (rootClass, 40), 51) };
    for (int pc : { fifthClass, rootClass, thirdClass, fifthClass, rootClass })
    {
        int p = strings.back() + 1;
        while (pitchClass (p) != pc)
            ++p;
        // Ends the shape here, so callers must allow for fewer than six strings.
        if (p > chordHighest + 4)
            break;
        strings.push_back (p);
    }
    return strings;
}

// Each recipe spreads the voicing its own way, so that eight ideas on the
// same chords voice them in eight ways: an inversion (the lowest tones an
// octave up) and, for the second four, the other octave.
Tones spreadFor (Tones voiced, int recipe)
{
    // With 60, 64, 67 and recipe 6, two turns give 67, 72, 76. An octave up would reach 88, past
    // 84, so the shift goes down instead: 55, 60, 64.
    for (int k = 0; k < recipe % 4; ++k)
    {
        voiced.push_back (voiced.front() + 12);
        voiced.erase (voiced.begin());
    }
    const int shift = recipe >= 4 ? (voiced.back() + 12 <= chordHighest + 8 ? 12 : -12) : 0;
    for (auto& p : voiced)
        p += shift;
    while (voiced.back() > chordHighest + 8)
        for (auto& p : voiced)
            p -= 12;
    return voiced;
}

void strike (Song& song, double beat, double length, const Tones& tones, int velocity)
{
    for (int t : tones)
        detail::writeNote (song, beat, length, t, velocity, chordLayer);
}

// Strikes at straight positions of a bar, each held to the next (less a gap).
void strikeRhythm (Song& song, const GenreFrame& frame, int bar, std::initializer_list<double> at, double longest, const Tones& tones,
                   int velocity)
{
    // Positions must be given in rising order, since each length is measured to the next strike
    // and the last to the bar line. Unswung, 0, 1.5 and 2.75 with a longest of 1.3 last 1.3, 1.21
    // and 1.21.
    std::vector<double> beats;
    for (double a : at)
        beats.push_back (4.0 * bar + onGrid (frame.feel, a));
    for (size_t i = 0; i < beats.size(); ++i)
    {
        const double next = i + 1 < beats.size() ? beats[i + 1] : 4.0 * bar + 4.0;
        // Judged after swing or triplet rounding, with a tolerance for floating point: strikes
        // that land on a whole beat are 6 louder.
        const int accent = std::abs (beats[i] - std::round (beats[i])) < 1e-6 ? 6 : 0;
        strike (song, beats[i], std::min (longest, next - beats[i] - 0.04), tones, velocity + accent);
    }
}

void arpeggio (Song& song, const GenreFrame& frame, int bar, Tones tones, ChordPattern pattern, int variant)
{
    // The lowest tone's octave closes the run: 60, 64, 67 gains 72. The order follows indices, not
    // pitches, so a ninth comes just before that octave.
    tones.push_back (tones.front() + 12);
    std::vector<int> order;
    for (size_t i = 0; i < tones.size(); ++i)
        order.push_back ((int) i);
    if (pattern == ChordPattern::arpDown)
        std::reverse (order.begin(), order.end());
    // Leaves out both ends on the way back, so four tones cycle as 0 1 2 3 2 1 and neither the top
    // nor the bottom sounds twice running.
    if (pattern == ChordPattern::arpUpDown)
        for (int i = (int) tones.size() - 2; i > 0; --i)
            order.push_back (i);
    // Variant 1 runs at half speed: a unit of 0.25 beats gives 16 notes a bar, or 8 there. The
    // order wraps as needed and starts afresh in each bar.
    const double step = frame.feel.unit() * (variant == 1 ? 2.0 : 1.0);
    const int count = (int) std::lround (4.0 / step);
    for (int k = 0; k < count; ++k)
    {
        const double beat = 4.0 * bar + swung (frame.feel, k * step);
        const bool onBeat = std::abs (k * step - std::round (k * step)) < 1e-6;
        detail::writeNote (song, beat, step * 0.9, tones[(size_t) order[(size_t) k % order.size()]], onBeat ? 66 : 54, chordLayer);
    }
}

// Plays guitarShape rather than the bar's voicing, so the recipe's spread, the voice leading and
// the ninth do not reach it. The same holds for broken.
void strum (Song& song, const GenreFrame& frame, int bar, int variant)
{
    const auto strings = guitarShape (frame, bar);
    // Seconds turned into beats, so a stroke takes the same real time at any tempo: at 120 BPM the
    // gap is 0.024 beats, 0.12 across six strings.
    const double gap = strumSeconds * frame.feel.bpm / 60.0;
    struct Stroke
    {
        double at;
        bool down;
    };
    static const std::vector<Stroke> folk { { 0.0, true }, { 1.0, true }, { 1.5, false }, { 2.5, false }, { 3.0, true }, { 3.5, false } };
    static const std::vector<Stroke> tresillo { { 0.0, true }, { 0.75, false }, { 1.5, false },
                                                { 2.0, true }, { 2.75, false }, { 3.5, false } };
    const auto& strokes = variant == 0 ? folk : tresillo;
    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const double beat = 4.0 * bar + onGrid (frame.feel, strokes[i].at);
        const double next = 4.0 * bar + (i + 1 < strokes.size() ? onGrid (frame.feel, strokes[i + 1].at) : 4.0);
        // Down: every string from the lowest; up: the four highest from the top.
        Tones played = strings;
        if (! strokes[i].down)
        {
            // With six strings the two lowest go. The max keeps the unsigned subtraction from
            // wrapping on a shape of fewer than four, which then loses none.
            played.erase (played.begin(), played.begin() + (std::ptrdiff_t) std::max<size_t> (played.size(), 4) - 4);
            std::reverse (played.begin(), played.end());
        }
        for (size_t s = 0; s < played.size(); ++s)
        {
            // Strings start one after another but end together, 0.03 beats before the next stroke,
            // unless that leaves less than 0.1.
            const double t = beat + gap * (double) s;
            detail::writeNote (song, t, std::max (next - t - 0.03, 0.1), played[s], strokes[i].down ? 70 - (int) s : 56, chordLayer);
        }
    }
}

void broken (Song& song, const GenreFrame& frame, int bar, int variant)
{
    const auto strings = guitarShape (frame, bar);
    // Indices into the strings, lowest first. The table's length sets the step below: eight
    // entries make half beats, sixteen make quarter beats.
    static const std::vector<int> rolling { 0, 1, 2, 3, 4, 3, 2, 1 };
    static const std::vector<int> crossing { 0, 2, 1, 3, 2, 4, 3, 2 };
    static const std::vector<int> picking { 0, 3, 2, 4, 1, 3, 2, 4, 0, 3, 2, 4, 1, 3, 4, 3 };
    const auto& order = variant == 0 ? rolling : variant == 1 ? crossing : picking;
    const double step = 4.0 / (double) order.size();
    for (size_t k = 0; k < order.size(); ++k)
    {
        const double beat = 4.0 * bar + onGrid (frame.feel, step * (double) k);
        // The modulo folds the index back when the shape has fewer strings than the table asks
        // for.
        const int pitch = strings[(size_t) order[k] % strings.size()];
        // A guitar lets its strings ring: each note sounds on for a beat.
        detail::writeNote (song, beat, variant == 2 ? 0.5 : 0.95, pitch, k % 4 == 0 ? 64 : 54, chordLayer);
    }
}

// coloured is voiced with the ninth, if there is one, as its last element. The octaves pattern
// uses voiced, so it plays no ninth; strum and broken take neither.
void playBar (Song& song, const GenreFrame& frame, int bar, const ChordPart& part, const Tones& voiced, const Tones& coloured)
{
    const int v = part.variant;
    switch (part.pattern)
    {
    case ChordPattern::pad:
        if (v == 0)
            strike (song, 4.0 * bar, 3.9, coloured, 54);
        else
            strikeRhythm (song, frame, bar, { 0.0, 2.0 }, 1.96, coloured, 56);
        break;
    case ChordPattern::pluck:
        if (v == 0)
            strikeRhythm (song, frame, bar, { 0.0, 0.75, 1.5, 2.5, 3.0 }, 0.3, coloured, 60);
        else
            strikeRhythm (song, frame, bar, { 0.0, 1.5, 2.0, 3.25 }, 0.35, coloured, 60);
        break;
    case ChordPattern::arpUp:
    case ChordPattern::arpDown:
    case ChordPattern::arpUpDown:
        arpeggio (song, frame, bar, coloured, part.pattern, v);
        break;
    case ChordPattern::stabs:
    {
        // Counted from the end, so an added ninth is among the three; the min covers chords of
        // fewer tones.
        const Tones top (coloured.end() - (std::ptrdiff_t) std::min<size_t> (3, coloured.size()), coloured.end());
        if (v == 0)
            strikeRhythm (song, frame, bar, { 0.0, 0.75, 1.5, 2.0, 2.75, 3.5 }, 0.26, top, 62);
        else
            strikeRhythm (song, frame, bar, { 0.75, 1.5, 2.75, 3.5 }, 0.22, top, 60);
        break;
    }
    case ChordPattern::strum:
        strum (song, frame, bar, v);
        break;
    case ChordPattern::comp:
    {
        // Rootless: the bass plays the root.
        Tones rootless = coloured;
        const int rootClass = pitchClass (barPitch (frame, bar, 48, frame.bars[(size_t) bar].degree));
        rootless.erase (std::remove_if (rootless.begin(), rootless.end(), [&] (int p) { return pitchClass (p) == rootClass; }),
                        rootless.end());
        // A plain triad has only two tones left without its root, so it keeps it; a triad with a
        // ninth has three and goes rootless.
        if (rootless.size() < 3)
            rootless = coloured;
        if (v == 0)
            strikeRhythm (song, frame, bar, { 0.0, 1.5, 2.75 }, 1.3, rootless, 58);
        else if (v == 1)
            strikeRhythm (song, frame, bar, { 0.5, 2.5 }, 1.6, rootless, 56);
        else
        {
            // Two direct strikes, because strikeRhythm takes one base velocity for the whole bar.
            strike (song, 4.0 * bar, 2.4, rootless, 58);
            strike (song, 4.0 * bar + onGrid (frame.feel, 2.5), 1.4, rootless, 46); // the gentle re-strike
        }
        break;
    }
    case ChordPattern::chop:
        if (v == 0)
            strikeRhythm (song, frame, bar, { 0.0, 0.75, 1.5, 2.5, 3.25 }, 0.6, coloured, 62);
        else
            strikeRhythm (song, frame, bar, { 0.0, 1.0, 1.75, 2.5, 3.0, 3.75 }, 0.45, coloured, 60);
        break;
    case ChordPattern::broken:
        broken (song, frame, bar, v);
        break;
    case ChordPattern::octaves:
    {
        // The root goes between 36 and 47 and is doubled an octave up, beneath the voiced chord.
        const int low = lowerTo (raiseTo (barPitch (frame, bar, 0, frame.bars[(size_t) bar].degree), 36), 47);
        Tones withOctave { low, low + 12 };
        withOctave.insert (withOctave.end(), voiced.begin(), voiced.end());
        if (v == 0)
            strikeRhythm (song, frame, bar, { 0.0, 2.5 }, 2.4, withOctave, 62);
        else
            strikeRhythm (song, frame, bar, { 0.0, 1.5, 2.75 }, 1.4, withOctave, 60);
        break;
    }
    case ChordPattern::tripletBroken:
    {
        Tones line = coloured;
        line.push_back (coloured.front() + 12);
        static const std::vector<int> climb { 0, 1, 2, 3, 2, 1 };
        static const std::vector<int> fall { 3, 2, 1, 0, 1, 2 };
        const auto& order = v == 0 ? climb : fall;
        for (int k = 0; k < 12; ++k)
        {
            // A triad reaches index 3 through the octave added above; a chord of four tones plays
            // its own fourth there. The min covers lines shorter than four.
            const int index = std::min (order[(size_t) k % order.size()], (int) line.size() - 1);
            // Thirds of a beat directly, without onGrid, so this pattern plays triplets on a
            // straight loop too. Twelve notes run the six-step order twice.
            detail::writeNote (song, 4.0 * bar + k / 3.0, 0.3, line[(size_t) index], k % 3 == 0 ? 64 : 52, chordLayer);
        }
        break;
    }
    case ChordPattern::montuno:
    {
        const Tones top (coloured.end() - (std::ptrdiff_t) std::min<size_t> (3, coloured.size()), coloured.end());
        if (v == 0)
            strikeRhythm (song, frame, bar, { 0.5, 1.5, 2.5, 3.5 }, 0.35, top, 60);
        else
            strikeRhythm (song, frame, bar, { 0.5, 1.25, 2.0, 2.5, 3.25 }, 0.3, top, 58);
        break;
    }
    }
}

} // namespace

void writeGenreChords (Song& song, const GenreFrame& frame, const ChordPart& part)
{
    // The first bar has no chord before it, so this one, built on the frame's root, is what it
    // moves from.
    Tones previous { frame.root + 48, frame.root + 55, frame.root + 60, frame.root + 63 };
    const bool led = frame.voicing == ledVoicing;
    if (led)
        previous = spreadFor (previous, frame.recipe); // each led idea sets out from its own spread
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto tones = chordTones (frame, bar);
        auto voiced = led ? voiceLed (tones, previous) : voiceFromRoot (tones, previous);
        // Kept before spreadFor, so that the recipe's inversion and octave apply afresh to each
        // bar instead of piling up from bar to bar. A led idea skips that spread, which would undo
        // the small movement voiceLed searched for.
        previous = voiced;
        if (! led)
            voiced = spreadFor (voiced, frame.recipe);
        auto coloured = voiced;
        // Added after previous is stored, so the ninth never steers the next bar's voicing.
        if (part.ninth)
            if (const auto ninth = ninthOf (frame, bar, voiced))
                coloured.push_back (*ninth);
        playBar (song, frame, bar, part, voiced, coloured);
    }
}

} // namespace tq::genre
