// Writes the seed corpus of the state fuzzer: real saved states of processors
// in a few different situations.
// Usage: tq_state_fuzz_seeds <folder>

#include "PluginProcessor.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const auto save = [&folder] (TQProcessor& p, const char* name)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        folder.getChildFile (name).replaceWithData (block.getData(), block.getSize());
    };

    TQProcessor fresh;
    save (fresh, "fresh.vloom");

    TQProcessor edited;
    edited.generate (9, false, true);
    edited.setMusicalSettings ({ 3, 2, 0, 5 });
    edited.select (6);
    edited.bpm = 87.5;
    edited.layers[4] = true;
    save (edited, "edited.vloom");

    TQProcessor song;
    song.createArrangement();
    song.selectSection (3);
    song.lockCurrent (true);
    song.regenerateCurrent();
    save (song, "song.vloom");
    return 0;
}
