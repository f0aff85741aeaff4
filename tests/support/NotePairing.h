#pragma once

// Takes a plug-in's MIDI output block by block as a receiving instrument
// takes it, and notes every fault a producer would hear or record: a key
// struck again while it still sounds, a note left sounding when the playing
// ended, a note struck before the range starts. All-notes-off messages end
// nothing here: many instruments ignore them, and a recording keeps the notes.

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace tqtest
{

class NotePairing
{
public:
    // `beatAt` gives the host beat of an offset in the block. `ending`: the
    // playing ended in this block (a stop, a jump, a bypass...), so every
    // note sounding before it must get its note-off in it.
    void take (const juce::MidiBuffer& midi, bool ending, const std::function<double (int)>& beatAt)
    {
        const auto before = sounding;
        std::set<Key> ended;
        for (const auto metadata : midi)
        {
            const auto m = metadata.getMessage();
            const Key key { m.getChannel(), m.getNoteNumber() };
            const double beat = beatAt (metadata.samplePosition);
            if (m.isNoteOn())
            {
                if (sounding.count (key) > 0)
                    failures.add (describe (key) + " struck again without a note-off at beat " + juce::String (beat, 3));
                if (beat < rangeStart - 1e-6)
                    failures.add (describe (key) + " struck at beat " + juce::String (beat, 3) + ", before the range starts");
                sounding.insert (key);
                noteOns.push_back (beat);
            }
            else if (m.isNoteOff())
            {
                sounding.erase (key);
                ended.insert (key);
            }
        }
        if (ending)
            for (const auto& key : before)
                if (ended.count (key) == 0)
                    failures.add (describe (key) + " got no note-off when the playing ended at beat " + juce::String (beatAt (0), 3));
    }

    void forget()
    {
        sounding.clear();
        noteOns.clear();
        failures.clear();
    }

    using Key = std::pair<int, int>; // channel, note number
    std::set<Key> sounding;
    std::vector<double> noteOns; // the beat of every note-on
    juce::StringArray failures;
    double rangeStart = -std::numeric_limits<double>::infinity();

private:
    static juce::String describe (const Key& key)
    {
        return "note " + juce::String (key.second) + " on channel " + juce::String (key.first);
    }
};

} // namespace tqtest
