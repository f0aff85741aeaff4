// Writes the seed corpus of the state fuzzer: saved states of processors in
// different situations (with drums from a WAV file and from a MIDI file,
// written beside them), and documents of every shape the reader accepts:
// without ideas, with some, without a version, with a drum file that is gone.
// Only the fresh state keeps all its notes; the others keep a few per idea
// and per section of the song. Every note is read the same way, and a
// fuzzer that parses tens of kilobytes for each input explores ten times
// slower than one that parses a few.
// Usage: tq_state_fuzz_seeds <folder>

#include "PluginProcessor.h"
#include "support/DrumFiles.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace
{

juce::MemoryBlock stateOf (TQProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::MemoryBlock wrapped (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

// The saved document of a processor with a few notes in each song: the first
// ones, and those that start a section.
std::unique_ptr<juce::XmlElement> documentOf (TQProcessor& processor)
{
    const auto block = stateOf (processor);
    auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    for (auto* song : document->getChildIterator())
    {
        if (! song->hasTagName ("idea") && ! song->hasTagName ("arrangement"))
            continue;
        std::vector<double> sectionStarts;
        for (const auto* section : song->getChildWithTagNameIterator ("section"))
            sectionStarts.push_back (section->getDoubleAttribute ("start"));
        int kept = 0;
        for (auto* note = song->getChildByName ("n"); note != nullptr;)
        {
            auto* next = note->getNextElementWithTagName ("n");
            const auto beat = note->getDoubleAttribute ("b");
            const bool startsSection =
                std::any_of (sectionStarts.begin(), sectionStarts.end(), [beat] (double start) { return std::abs (beat - start) < 0.01; });
            if (kept < 6 || startsSection)
                ++kept;
            else
                song->removeChildElement (note, true);
            note = next;
        }
    }
    return document;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    bool written = true;
    const auto save = [&folder, &written] (const juce::MemoryBlock& block, const char* name)
    { written = folder.getChildFile (name).replaceWithData (block.getData(), block.getSize()) && written; };

    TQProcessor fresh;
    save (stateOf (fresh), "fresh.vloom");

    TQProcessor edited;
    edited.document().generate (9, false, true);
    edited.document().setMusicalSettings ({ 3, 2, 0, 5 });
    edited.document().select (6);
    edited.switches().bpm = 87.5;
    edited.switches().layers[4] = true;
    save (wrapped (*documentOf (edited)), "edited.vloom");

    TQProcessor song;
    song.document().createArrangement();
    song.document().selectSection (3);
    song.document().lockCurrent (true);
    song.document().regenerateCurrent();
    save (wrapped (*documentOf (song)), "song.vloom");

    // Drums that load again from their file with the state.
    const auto wav = folder.getChildFile ("drums.wav");
    tqtest::writeWav (wav, tqtest::drumAudio (2.0, 8000.0, tqtest::strokeGrid (2.0, 0.25), 1), 8000.0);
    TQProcessor audioDrums;
    audioDrums.document().importFile (wav);
    audioDrums.document().generate (2, true, false);
    save (wrapped (*documentOf (audioDrums)), "wav-drums.vloom");

    const auto mid = folder.getChildFile ("drums.mid");
    tqtest::writeMidi (mid, { tqtest::noteTrack ({ { 0.0, 36 }, { 1.0, 38 }, { 2.0, 36 }, { 2.5, 36 }, { 3.0, 38 } }) });
    TQProcessor midiDrums;
    midiDrums.document().importFile (mid);
    midiDrums.document().createArrangement();
    save (wrapped (*documentOf (midiDrums)), "midi-drums.vloom");

    // Drums whose file is gone.
    auto gone = documentOf (audioDrums);
    gone->setAttribute ("source", folder.getChildFile ("gone.wav").getFullPathName());
    save (wrapped (*gone), "missing-drums.vloom");

    // No version and no ideas: the eight are composed from the seed, the
    // settings and the key given beside them.
    auto keyOnly = documentOf (edited);
    keyOnly->removeAttribute ("version");
    keyOnly->deleteAllChildElementsWithTagName ("idea");
    keyOnly->setAttribute ("root", 7);
    keyOnly->setAttribute ("minor", 0);
    save (wrapped (*keyOnly), "key-only.vloom");

    // Fewer than eight ideas are composed anew too; a version the reader does not know.
    auto someIdeas = documentOf (fresh);
    someIdeas->setAttribute ("version", 2);
    for (int i = 0; i < 5; ++i)
        someIdeas->removeChildElement (someIdeas->getChildByName ("idea"), true);
    save (wrapped (*someIdeas), "three-ideas.vloom");

    // A sample's findings whose lists hold an unreadable entry before good
    // ones: the whole list is dropped.
    auto damagedSample = documentOf (fresh);
    damagedSample->setAttribute ("sample", "riff.mid");
    damagedSample->setAttribute ("sampleKeys", "99,0,0.5;1,0,0.5");
    damagedSample->setAttribute ("sampleBpm", 96.0);
    damagedSample->setAttribute ("sampleChords", "1,0,99,1,0;2,2.5,2,1,3");
    save (wrapped (*damagedSample), "damaged-sample.vloom");

    return written ? 0 : 1;
}
