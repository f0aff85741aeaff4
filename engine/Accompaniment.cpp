#include "ComposerFrame.h"

#include <algorithm>

namespace tq::detail
{

namespace
{

using Voicing = std::array<int, 4>;

// Root, third, fifth and seventh of the bar's chord, each moved by octaves to
// stay near the same voice of the previous chord (smooth voice leading), and
// kept in the middle register.
Voicing voiceChord (const Frame& frame, int chord, const Voicing& previous)
{
    Voicing tones {};
    for (size_t k = 0; k < 4; ++k)
    {
        int tone = degreePitch (frame.scale, frame.root + 48, chord + 2 * (int) k);
        tone = foldInto (tone, previous[k] - 6, previous[k] + 6);
        tones[k] = lowerTo (raiseTo (tone, 44), 76);
    }
    std::sort (tones.begin(), tones.end());
    return tones;
}

void writeChords (Song& song, const Frame& frame, int bar, const Voicing& voicing)
{
    if (frame.style == 2)
    {
        // Reggaeton stabs on the dembow accents, three voices each.
        for (double offset : { 0.0, 1.5, 2.75 })
        {
            const double t = 4.0 * bar + offset;
            for (size_t k = 0; k < 3; ++k)
                writeNote (song, t, 0.26, voicing[k], 60, chordLayer);
        }
        return;
    }

    const double t = 4.0 * bar + 0.02;
    const int velocity = frame.style == 3 ? 48 : 54;
    for (int tone : voicing)
        writeNote (song, t, 3.65, tone, velocity, chordLayer);
}

void writeBass (Song& song, const Frame& frame, int bar)
{
    const int chord = frame.progression[(size_t) bar];
    const int rootPitch = degreePitch (frame.scale, frame.root + 24, chord);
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

bool halfStepAboveRoot (const Frame& frame, int chord)
{
    return degreePitch (frame.scale, 0, chord + 1) - degreePitch (frame.scale, 0, chord) == 1;
}

bool motifCovers (const Song& song, double from, double to)
{
    return std::any_of (song.notes.begin(), song.notes.end(),
                        [&] (const Note& n) { return n.layer == motifLayer && n.beat < to && n.beat + n.duration > from; });
}

} // namespace

void writeChordsAndBass (Song& song, const Frame& frame)
{
    Voicing previous { frame.root + 48, frame.root + 55, frame.root + 60, frame.root + 63 };
    for (int bar = 0; bar < 4; ++bar)
    {
        previous = voiceChord (frame, frame.progression[(size_t) bar], previous);
        writeChords (song, frame, bar, previous);
        writeBass (song, frame, bar);
    }
}

void writeAnswers (Song& song, const Frame& frame)
{
    // Fill the end of each two-bar phrase when the motif leaves room there.
    if (! motifCovers (song, 7.05, 7.55))
        addNote (song, 7.25, 0.45, degreePitch (frame.scale, frame.root + 60, frame.answerDegrees[0]), 57, answerLayer);
    if (! motifCovers (song, 15.05, 15.55))
        addNote (song, 15.25, 0.45, degreePitch (frame.scale, frame.root + 60, frame.answerDegrees[1]), 57, answerLayer);

    const bool answered = std::any_of (song.notes.begin(), song.notes.end(), [] (const Note& n) { return n.layer == answerLayer; });
    if (answered)
        return;
    // A soft third at the end of the first phrase: the key's, or under chosen
    // chords that leave it out of the bar's triad, the chord's own third.
    constexpr int keyThird = 9; // degree of the key's third an octave above root + 60
    const int chord = frame.progression[1];
    const int keyThirdInChord = (((keyThird - chord) % 7) + 7) % 7; // 0 root, 2 third, 4 fifth of the chord
    const bool keepKeyThird = ! frame.chosenChords || keyThirdInChord == 0 || keyThirdInChord == 2 || keyThirdInChord == 4;
    const int pitch = keepKeyThird ? std::clamp (frame.root + 72 + (frame.minor ? 3 : 4), 0, 127)
                                   : degreePitch (frame.scale, frame.root + 60, nearestChordTone (keyThird, chord + 2));
    addNote (song, 7.5, 0.3, pitch, 48, answerLayer);
}

void writeVocalGuide (Song& song, const Frame& frame)
{
    // The chord's third twice, a step down, then home on the root.
    static constexpr int steps[4] = { 2, 2, 1, 0 };
    static constexpr double offsets[4] = { 0.5, 1.0, 1.5, 2.75 };

    for (int bar = 0; bar < 4; ++bar)
    {
        const int chord = frame.progression[(size_t) bar];
        for (int l = 0; l < 4; ++l)
        {
            int step = steps[l];
            // Under chosen chords the passing step never sits a half step
            // above the root (the ninth that rubs, as on iii or v): the
            // third is sung again instead.
            if (frame.chosenChords && step == 1 && halfStepAboveRoot (frame, chord))
                step = 2;
            const int pitch = lowerTo (degreePitch (frame.scale, frame.root + 48, chord + 7 + step), 76);
            writeNote (song, 4.0 * bar + offsets[l], l == 3 ? 0.8 : 0.28, pitch, 64, guideLayer);
        }
    }
}

} // namespace tq::detail
