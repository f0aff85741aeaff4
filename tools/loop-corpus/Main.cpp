// Writes the drum loop corpus: tq-loop-corpus FOLDER [KIT FOLDER]

#include "LoopCorpus.h"

#include <iostream>
#include <stdexcept>

// Exits with 2 on a wrong argument count, 1 when the corpus throws, and 0 once it is written.
int main (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: tq-loop-corpus FOLDER [KIT FOLDER]\n";
        return 2;
    }
    try
    {
        // getChildFile returns an absolute argument as it stands, so both relative and absolute
        // paths work.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        const auto kits = argc == 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) : tqcorpus::defaultKitFolder();
        const auto corpus = tqcorpus::writeCorpus (folder, kits);
        std::cout << corpus.size() << " loops written to " << folder.getFullPathName() << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        // Loops written before the throw are not removed here, so the folder may hold a partial
        // corpus.
        std::cerr << e.what() << "\n";
        return 1;
    }
}
