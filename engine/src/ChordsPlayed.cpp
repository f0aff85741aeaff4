// The chords an idea or a song plays, bar by bar, read back from its chord
// and bass notes: for the names over the roll and in the MIDI files.

#include "ChordShape.h"
#include "Engine.h"

#include <algorithm>
#include <bitset>

namespace tq
{
namespace
{

using Mask = std::bitset<12>;

struct Candidate
{
    Chord chord;
    Mask tones;   // pitch classes above the key note
    int root = 0; // pitch class of the root above the key note
    int size = 0;
};

// Every chord a bar can play, the key's own first, then the others in order
// of how plainly they would be written, a named colour before the
// composer's shape with the same notes (E G# B D is E7 in A minor): a tie
// goes to the earlier one.
std::vector<Candidate> candidatesFor (bool minor)
{
    std::vector<Candidate> list;
    const auto add = [&list, minor] (const Chord& chord)
    {
        Candidate c { chord, {}, 0, 0 };
        const auto classes = chordPitchClasses (0, minor, chord);
        for (int pc : classes)
            c.tones.set ((size_t) pc);
        c.root = classes.front();
        c.size = (int) c.tones.count();
        list.push_back (c);
    };
    for (int degree = 0; degree < 7; ++degree)
        add (Chord (degree));
    for (const auto colour : { ChordColour::triad, ChordColour::seventh, ChordColour::majorSeventh, ChordColour::sixth, ChordColour::add9,
                        ChordColour::style })
        for (int quality = (int) ChordQuality::major; quality <= (int) ChordQuality::sus4; ++quality)
            for (int accidental : { 0, -1, 1 })
                for (int degree = 0; degree < 7; ++degree)
                    add (validChord ({ degree, accidental, (ChordQuality) quality, colour }, minor));
    return list;
}

const std::vector<Candidate>& candidates (bool minor)
{
    static const auto minorList = candidatesFor (true), majorList = candidatesFor (false);
    return minor ? minorList : majorList;
}

} // namespace

std::vector<std::optional<Chord>> chordsPlayed (const Song& song, double from, int bars)
{
    const int key = std::clamp (song.root, 0, 11);
    const auto& list = candidates (song.minor);
    std::vector<std::optional<Chord>> played;
    for (int bar = 0; bar < bars; ++bar)
    {
        // As chordsHeard: a held chord starts a hair after the bar line.
        const double start = from + 4.0 * bar - 0.1, end = start + 4.0;
        std::array<int, 12> count {};
        Mask bass;
        int lowest = 128, notes = 0;
        for (const auto& note : song.notes)
        {
            if (note.beat < start || note.beat >= end)
                continue;
            const auto pc = (size_t) (((note.pitch - key) % 12 + 12) % 12);
            if (note.layer == chordLayer)
            {
                ++count[pc];
                ++notes;
                lowest = std::min (lowest, note.pitch);
            }
            else if (note.layer == bassLayer)
            {
                bass.set (pc);
            }
        }
        if (notes == 0)
        {
            played.emplace_back();
            continue;
        }
        Mask sounding;
        for (size_t pc = 0; pc < count.size(); ++pc)
            sounding.set (pc, count[pc] > 0);
        const int lowestClass = ((lowest - key) % 12 + 12) % 12;

        // Each chord note that is a tone counts one and any other note one
        // against; a tone that never sounds costs half; the bass and the
        // lowest chord note on the root settle inversions.
        const Candidate* best = nullptr;
        double bestScore = 0.0;
        for (const auto& c : list)
        {
            double score = 0.0;
            for (size_t pc = 0; pc < count.size(); ++pc)
                score += (c.tones[pc] ? 1.0 : -1.0) * count[pc];
            score -= 0.5 * (double) (c.tones & ~sounding).count();
            if (bass[(size_t) c.root])
                score += 0.5;
            if (lowestClass == c.root)
                score += 0.25;
            if (best == nullptr || score > bestScore + 1e-9)
            {
                best = &c;
                bestScore = score;
            }
        }
        played.emplace_back (best->chord);
    }
    return played;
}

} // namespace tq
