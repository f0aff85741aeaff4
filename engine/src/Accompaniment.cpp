#include "ComposerFrame.h"

#include <algorithm>

namespace tq::detail
{

namespace
{

// The chord tones of one bar as MIDI notes, lowest first; `count` of them sound.
struct Voicing
{
    std::array<int, 4> tones {};
    int count = 4;
};

// The tone `k` of the bar's chord as a degree pitch above root + 48.
int chordTonePitch (const Frame& frame, const ChordShape& chord, int k)
{
    return degreePitch (chord.scale, frame.root + 48, chord.degree + chord.steps[(size_t) k]);
}

// Root, third, fifth and seventh of the bar's chord, each moved by octaves to
// stay near the same voice of the previous chord, and kept in the middle
// register.
Voicing voiceFromRoot (const Frame& frame, const ChordShape& chord, const Voicing& previous)
{
    Voicing voicing;
    voicing.count = chord.voices;
    for (size_t k = 0; k < (size_t) chord.voices; ++k)
    {
        int tone = chordTonePitch (frame, chord, (int) k);
        tone = foldInto (tone, previous.tones[k] - 6, previous.tones[k] + 6);
        voicing.tones[k] = lowerTo (raiseTo (tone, 44), 76);
    }
    // Lowest first (an insertion sort over at most four voices).
    for (size_t i = 1; i < (size_t) voicing.count; ++i)
        for (size_t j = i; j > 0 && voicing.tones[j - 1] > voicing.tones[j]; --j)
            std::swap (voicing.tones[j - 1], voicing.tones[j]);
    // A voice left out keeps its place for the next chord to follow.
    for (size_t k = (size_t) voicing.count; k < voicing.tones.size(); ++k)
        voicing.tones[k] = previous.tones[k];
    return voicing;
}

// The chord's inversion, in close position within the chord register, whose
// voices move least from the previous chord; on a tie the one nearer the
// middle of the register.
Voicing voiceLed (const Frame& frame, const ChordShape& chord, const Voicing& previous)
{
    constexpr int lowest = 44, highest = 76, middle = 60;
    std::array<int, 4> classes {};
    for (size_t k = 0; k < (size_t) chord.voices; ++k)
        classes[k] = ((chordTonePitch (frame, chord, (int) k) % 12) + 12) % 12;
    const std::vector<int> before (previous.tones.begin(), previous.tones.begin() + previous.count);

    Voicing best;
    int bestMoved = 1 << 20, bestCentre = 1 << 20;
    for (int bottom = lowest; bottom <= highest; ++bottom)
    {
        // The inversion whose lowest tone is `bottom`: each next tone of the
        // chord the first of its pitch class above the one below it.
        const auto first = std::find (classes.begin(), classes.begin() + chord.voices, bottom % 12);
        if (first == classes.begin() + chord.voices)
            continue;
        Voicing candidate;
        candidate.count = chord.voices;
        const auto start = (size_t) (first - classes.begin());
        int pitch = bottom;
        for (size_t v = 0; v < (size_t) chord.voices; ++v)
        {
            const int pc = classes[(start + v) % (size_t) chord.voices];
            while (((pitch % 12) + 12) % 12 != pc)
                ++pitch;
            candidate.tones[v] = pitch;
            if (v + 1 < (size_t) chord.voices)
                ++pitch;
        }
        if (candidate.tones[(size_t) chord.voices - 1] > highest)
            continue;
        const std::vector<int> after (candidate.tones.begin(), candidate.tones.begin() + candidate.count);
        const int moved = voiceMovement (before, after);
        const int centre = std::abs ((after.front() + after.back()) / 2 - middle);
        if (moved < bestMoved || (moved == bestMoved && centre < bestCentre))
        {
            best = candidate;
            bestMoved = moved;
            bestCentre = centre;
        }
    }
    for (size_t k = (size_t) best.count; k < best.tones.size(); ++k)
        best.tones[k] = previous.tones[k];
    return best;
}

constexpr int stabVoices = 3;

// The three voices of a stab: the lowest three of the voicing, or, when the
// producer chose the chord's colour, the voicing without its fifth, so that
// the chosen tone sounds (D F C for Dm7, G B F for G7). Where the fifth is
// itself the colour (the flat fifth of m7b5) the root is left to the bass.
std::array<int, stabVoices> stabOf (const Frame& frame, const ChordShape& chord, const Voicing& voicing)
{
    std::array<int, stabVoices> stab { voicing.tones[0], voicing.tones[1], voicing.tones[2] };
    if (! chord.colourChosen || voicing.count <= stabVoices)
        return stab;

    constexpr int fifthStep = 4, perfectFifth = 7;
    const auto pitchClass = [&] (int k) { return ((chordTonePitch (frame, chord, k) % 12) + 12) % 12; };
    const int rootClass = pitchClass (0);
    int left = -1;
    for (int k = 0; k < chord.voices; ++k)
        if (chord.steps[(size_t) k] == fifthStep)
            left = (pitchClass (k) - rootClass + 12) % 12 == perfectFifth ? pitchClass (k) : rootClass;
    if (left < 0)
        return stab;

    size_t n = 0;
    for (size_t v = 0; v < (size_t) voicing.count && n < stab.size(); ++v)
        if (voicing.tones[v] % 12 != left)
            stab[n++] = voicing.tones[v];
    return stab;
}

void writeChords (Song& song, const Frame& frame, int bar, const Voicing& voicing)
{
    if (frame.style == 2)
    {
        // Reggaeton stabs on the dembow accents, three voices each.
        const auto stab = stabOf (frame, frame.bars[(size_t) bar], voicing);
        for (double offset : { 0.0, 1.5, 2.75 })
        {
            const double t = 4.0 * bar + offset;
            for (const int tone : stab)
                writeNote (song, t, 0.26, tone, 60, chordLayer);
        }
        return;
    }

    const double t = 4.0 * bar + 0.02;
    const int velocity = frame.style == 3 ? 48 : 54;
    for (size_t k = 0; k < (size_t) voicing.count; ++k)
        writeNote (song, t, 3.65, voicing.tones[k], velocity, chordLayer);
}

void writeBass (Song& song, const Frame& frame, int bar)
{
    const auto& chord = frame.bars[(size_t) bar];
    const int rootPitch = degreePitch (chord.scale, frame.root + 24, chord.degree);
    const int pitch = lowerTo (raiseTo (rootPitch, 29), 43);
    const double length = frame.style == 3 ? 0.95 : 0.55;
    const double barStart = 4.0 * bar;

    double lastBeat = -1.0;
    int written = 0;
    for (const auto& accent : frame.accents)
    {
        const double t = accent.beat;
        // Follow the kicks: loud, low hits, spaced so the 808 can ring.
        if (t >= barStart && t < barStart + 4.0 && accent.low > 0.48f && accent.strength > 0.2f && t - lastBeat > 0.65)
        {
            writeNote (song, t, length, pitch, 88, bassLayer);
            lastBeat = t;
            if (++written == 3)
                break;
        }
    }

    if (written == 0)
        addNote (song, barStart, 0.8, raiseTo (rootPitch, 29), 85, bassLayer);
}

bool halfStepAboveRoot (const ChordShape& chord)
{
    return degreePitch (chord.scale, 0, chord.degree + 1) - degreePitch (chord.scale, 0, chord.degree) == 1;
}

bool motifCovers (const Song& song, double from, double to)
{
    return std::any_of (song.notes.begin(), song.notes.end(),
                        [&] (const Note& n) { return n.layer == motifLayer && n.beat < to && n.beat + n.duration > from; });
}

} // namespace

void writeChordsAndBass (Song& song, const Frame& frame)
{
    Voicing previous { { frame.root + 48, frame.root + 55, frame.root + 60, frame.root + 63 }, 4 };
    for (int bar = 0; bar < 4; ++bar)
    {
        const auto& chord = frame.bars[(size_t) bar];
        previous = frame.voicing == ledVoicing ? voiceLed (frame, chord, previous) : voiceFromRoot (frame, chord, previous);
        writeChords (song, frame, bar, previous);
        writeBass (song, frame, bar);
    }
}

void writeAnswers (Song& song, const Frame& frame)
{
    // Fill the end of each two-bar phrase when the motif leaves room there.
    if (! motifCovers (song, 7.05, 7.55))
        addNote (song, 7.25, 0.45, degreePitch (frame.bars[1].scale, frame.root + 60, frame.answerDegrees[0]), 57, answerLayer);
    if (! motifCovers (song, 15.05, 15.55))
        addNote (song, 15.25, 0.45, degreePitch (frame.bars[3].scale, frame.root + 60, frame.answerDegrees[1]), 57, answerLayer);

    const bool answered = std::any_of (song.notes.begin(), song.notes.end(), [] (const Note& n) { return n.layer == answerLayer; });
    if (answered)
        return;
    // A soft third at the end of the first phrase: the key's, or under chosen
    // chords that leave it out of the bar's triad or alter it, the chord's
    // own third.
    constexpr int keyThird = 9; // degree of the key's third an octave above root + 60
    const auto& chord = frame.bars[1];
    const int keyThirdInChord = (((keyThird - chord.degree) % 7) + 7) % 7; // 0 root, 2 third, 4 fifth of the chord
    const bool thirdUnaltered = chord.scale[2] == frame.scale[2];
    const bool keepKeyThird =
        ! frame.chosenChords || (thirdUnaltered && (keyThirdInChord == 0 || keyThirdInChord == chord.thirdStep || keyThirdInChord == 4));
    const int pitch = keepKeyThird
                          ? std::clamp (frame.root + 72 + (frame.minor ? 3 : 4), 0, 127)
                          : degreePitch (chord.scale, frame.root + 60, nearestChordTone (keyThird, chord.degree + chord.thirdStep));
    addNote (song, 7.5, 0.3, pitch, 48, answerLayer);
}

void writeVocalGuide (Song& song, const Frame& frame)
{
    // The chord's third twice, a step down, then home on the root.
    static constexpr int steps[4] = { 2, 2, 1, 0 };
    static constexpr double offsets[4] = { 0.5, 1.0, 1.5, 2.75 };

    for (int bar = 0; bar < 4; ++bar)
    {
        const auto& chord = frame.bars[(size_t) bar];
        for (int l = 0; l < 4; ++l)
        {
            // A suspended chord sings its second or fourth for the third.
            int step = steps[l] == 2 ? chord.thirdStep : steps[l];
            // Under chosen chords the passing step never sits a half step
            // above the root (the ninth that rubs, as on iii or v): the
            // third is sung again instead.
            if (frame.chosenChords && step == 1 && halfStepAboveRoot (chord))
                step = chord.thirdStep;
            const int pitch = lowerTo (degreePitch (chord.scale, frame.root + 48, chord.degree + 7 + step), 76);
            writeNote (song, 4.0 * bar + offsets[l], l == 3 ? 0.8 : 0.28, pitch, 64, guideLayer);
        }
    }
}

} // namespace tq::detail
