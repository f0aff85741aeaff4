// One step of an idea's evolution: "the same, a little different". A few
// notes of the unlocked layers move to a neighbouring tone of their bar, split
// in two, join the next, or move to a neighbouring drum hit; everything else,
// the chords and the rhythm's character stay.

#include "ComposerFrame.h"
#include "Engine.h"
#include "SongTidy.h"
#include "genre/GenreIdeas.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tq
{
namespace
{

using namespace detail;

int barOf (double beat)
{
    return std::clamp ((int) std::floor (beat / 4.0), 0, 3);
}

bool isChordTone (const ChordShape& chord, int pitch, int root)
{
    const int pc = ((pitch - root) % 12 + 12) % 12;
    for (int k = 0; k < chord.voices; ++k)
    {
        const int step = (chord.degree + chord.steps[(size_t) k]) % 7;
        if (((chord.scale[(size_t) step] % 12) + 12) % 12 == pc)
            return true;
    }
    return false;
}

// The nearest tone of the bar's chord above (direction 1) or below (-1) a pitch.
int neighbouringChordTone (const Frame& frame, const ChordShape& chord, int pitch, int direction)
{
    for (int p = pitch + direction; std::abs (p - pitch) <= 12; p += direction)
        if (isChordTone (chord, p, frame.root))
            return p;
    return pitch;
}

// The next note of the bar's scale above or below a pitch.
int neighbouringScaleTone (const Frame& frame, const ChordShape& chord, int pitch, int direction)
{
    const KeyDegrees degrees (frame.root, chord.scale);
    return degrees.pitchOf (degrees.nearest (pitch) + direction);
}

class Evolution
{
public:
    Evolution (Song& ideaToChange, const Frame& ideaFrameToKeep, juce::Random& generator) :
        song (ideaToChange), frame (ideaFrameToKeep), draw (generator)
    {
    }

    // One change to the note at `index`; false when none fits it.
    bool change (size_t index)
    {
        const auto note = song.notes[index];
        const auto& chord = frame.bars[(size_t) barOf (note.beat)];
        const int direction = draw.nextBool() ? 1 : -1;
        switch (note.layer)
        {
        case motifLayer:
            return changeMotif (index, chord, direction);
        case answerLayer:
        case guideLayer:
            // Sung and answering notes keep to the chord's tones.
            return movePitch (index, neighbouringChordTone (frame, chord, note.pitch, direction), 48, 96);
        case chordLayer:
            // A voice of the chord an octave away: the same chord, another spread.
            return movePitch (index, note.pitch + 12 * direction, 44, 88);
        case bassLayer:
            // The root an octave away, on the same kick.
            return movePitch (index, note.pitch + 12 * direction, 29, 55);
        default:
            return false;
        }
    }

private:
    bool movePitch (size_t index, int pitch, int lowest, int highest)
    {
        if (pitch == song.notes[index].pitch || pitch < lowest || pitch > highest)
            return false;
        song.notes[index].pitch = pitch;
        return true;
    }

    bool changeMotif (size_t index, const ChordShape& chord, int direction)
    {
        const auto note = song.notes[index];
        switch (draw.nextInt (4))
        {
        case 0:
        case 1:
        {
            // A chord tone moves to the next chord tone, any other note to the next step.
            const int pitch = isChordTone (chord, note.pitch, frame.root) ? neighbouringChordTone (frame, chord, note.pitch, direction)
                                                                          : neighbouringScaleTone (frame, chord, note.pitch, direction);
            return movePitch (index, pitch, 55, 88);
        }
        case 2:
            return note.duration >= 0.4 ? split (index) : join (index);
        default:
            return moveOnset (index);
        }
    }

    // Two notes of half the length; the second stays in the first's bar.
    bool split (size_t index)
    {
        auto& note = song.notes[index];
        const double half = note.duration / 2.0;
        if (barOf (note.beat + half) != barOf (note.beat))
            return false;
        note.duration = half;
        Note second = note;
        second.beat += half;
        second.velocity = std::max (note.velocity - 8, 35);
        song.notes.push_back (second);
        return true;
    }

    // The note takes the length of the next motif note of the same pitch, close behind it.
    bool join (size_t index)
    {
        const auto& note = song.notes[index];
        size_t next = song.notes.size();
        for (size_t i = 0; i < song.notes.size(); ++i)
        {
            const auto& other = song.notes[i];
            if (other.layer == motifLayer && other.beat > note.beat + 1e-9 &&
                (next == song.notes.size() || other.beat < song.notes[next].beat))
                next = i;
        }
        if (next == song.notes.size() || song.notes[next].pitch != note.pitch || song.notes[next].beat - note.beat > 0.75 ||
            barOf (song.notes[next].beat) != barOf (note.beat))
            return false;
        song.notes[index].duration = song.notes[next].beat + song.notes[next].duration - note.beat;
        removed.insert (next);
        return true;
    }

    // The onset moves to the nearest other drum hit in the same bar, where no
    // motif note starts.
    bool moveOnset (size_t index)
    {
        const auto note = song.notes[index];
        double best = -1.0;
        for (const auto& accent : frame.accents)
        {
            const bool free = std::none_of (song.notes.begin(), song.notes.end(),
                                            [&] (const Note& n) { return n.layer == motifLayer && std::abs (n.beat - accent.beat) < 0.1; });
            const double distance = std::abs (accent.beat - note.beat);
            if (free && distance > 0.1 && distance <= 0.75 && barOf (accent.beat) == barOf (note.beat) && accent.beat < ideaBeats &&
                (best < 0.0 || distance < std::abs (best - note.beat)))
                best = accent.beat;
        }
        if (best < 0.0)
            return false;
        song.notes[index].beat = best;
        song.notes[index].duration = std::min (note.duration, ideaBeats - best);
        return true;
    }

public:
    std::set<size_t> removed;

private:
    Song& song;
    const Frame& frame;
    juce::Random& draw;
};

} // namespace

Song evolve (const Song& idea, const Rhythm& rhythm, Settings settings, const LayerLocks& locked, int step)
{
    if (step <= 0)
        return idea;
    std::vector<size_t> open;
    for (size_t i = 0; i < idea.notes.size(); ++i)
        if (! locked[(size_t) std::clamp (idea.notes[i].layer, 0, numLayers - 1)])
            open.push_back (i);
    if (open.empty())
        return idea;

    settings.style = idea.direction;
    // A genre idea keeps its own chords and the loop's accents as its genre measured them.
    const auto frame = genre::isGenreIdea (idea) ? genre::ideaFrameOf (idea, rhythm, settings)
                                                 : ideaFrame (rhythm, idea.root, idea.minor, idea.seed, settings);
    juce::Random draw ((juce::int64) idea.seed * 2654435761LL + (juce::int64) step * 40503LL);

    // A few notes a step: one in twelve, at least one and never more than a
    // quarter of the idea (a split adds a note, so it counts as two).
    const int total = (int) idea.notes.size();
    const int most = std::max (1, total / 4 - 1);
    const int wanted = std::clamp (total / 12 + draw.nextInt (2), 1, most);

    Song result = idea;
    Evolution evolution (result, frame, draw);
    std::set<size_t> touched;
    for (int attempt = 0; attempt < 8 * wanted + 16 && (int) touched.size() < wanted; ++attempt)
    {
        const size_t index = open[(size_t) draw.nextInt ((int) open.size())];
        if (touched.count (index) == 0 && evolution.removed.count (index) == 0 && evolution.change (index))
            touched.insert (index);
    }

    // Joined notes leave; the rest is tidied as every idea is.
    for (auto it = evolution.removed.rbegin(); it != evolution.removed.rend(); ++it)
        result.notes.erase (result.notes.begin() + (std::ptrdiff_t) *it);
    clean (result);
    return result;
}

} // namespace tq
