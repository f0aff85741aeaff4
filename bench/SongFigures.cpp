// What a song grown from an idea does section by section, before (every idea
// arranged as the classic arranger does) and after (a genre idea's sections
// in their parts of the song), per genre, over songs grown from several
// ideas of the drum loop corpus: each layer's notes per bar, the motif's mean
// pitch, the share of its notes on beats 1 and 3 that are chord tones, how
// much the verse and the chorus share, and how many different four-bar
// blocks a song has. A table of figures (its own main), not a Google
// Benchmark.
// Usage: tq_song_figures [CORPUS FOLDER]; without one, the corpus is written
// afresh into the build folder.

#include "Engine.h"
#include "LoopCorpus.h"
#include "support/SongMeasures.h"

#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{

constexpr int loopStep = 2;               // every other loop of the corpus
constexpr int recipes[] = { 0, 2, 5, 7 }; // the ideas grown from each loop

// The rows of the tables: the kinds, and the last chorus on its own.
constexpr int lastChorusRow = tq::sectionKindCount;
constexpr std::array<const char*, tq::sectionKindCount + 1> rowNames { "Intro", "Verso", "Pre", "Coro", "Puente", "Salida", "Coro final" };

struct Figures
{
    std::array<tqsong::SectionMeasure, rowNames.size()> sum {};
    std::array<int, rowNames.size()> sections {};
    std::array<int, rowNames.size()> withMotif {};
    double sharedChords = 0, sharedBass = 0, sharedGuide = 0, sharedAll = 0;
    double distinct = 0, asIdea = 0;
    int songs = 0;

    void add (const tq::Song& song, const tq::Song& idea)
    {
        const tq::Section* verse = nullptr;
        const tq::Section* chorus = nullptr;
        for (size_t i = 0; i < song.sections.size(); ++i)
        {
            const auto& section = song.sections[i];
            const bool last = section.name == "Coro final";
            const auto row = (size_t) (last ? lastChorusRow : section.kind);
            const auto m = tqsong::measure (song, section);
            for (int layer = 0; layer < tq::numLayers; ++layer)
                sum[row].notesPerBar[(size_t) layer] += m.notesPerBar[(size_t) layer];
            sum[row].strongNotes += m.strongNotes;
            sum[row].strongChordTones += m.strongChordTones;
            if (m.motifMeanPitch > 0.0)
            {
                sum[row].motifMeanPitch += m.motifMeanPitch;
                ++withMotif[row];
            }
            ++sections[row];
            if (section.kind == tq::verseSection && verse == nullptr)
                verse = &section;
            if (section.kind == tq::chorusSection && chorus == nullptr)
                chorus = &section;
        }
        if (verse != nullptr && chorus != nullptr)
        {
            sharedChords += tqsong::shared (song, *verse, *chorus, { tq::chordLayer });
            sharedBass += tqsong::shared (song, *verse, *chorus, { tq::bassLayer });
            sharedGuide += tqsong::shared (song, *verse, *chorus, { tq::guideLayer });
            sharedAll += tqsong::shared (song, *verse, *chorus, { tq::chordLayer, tq::bassLayer, tq::guideLayer });
        }
        distinct += tqsong::distinctBlocks (song);
        asIdea += tqsong::blocksAsTheIdea (song, idea);
        ++songs;
    }
};

void printTables (const char* genre, const Figures& before, const Figures& after)
{
    std::printf ("\n### %s (%d songs; before -> after)\n\n", genre, after.songs);
    std::printf ("| section | motif /bar | chords /bar | answer /bar | bass /bar | guide /bar | motif pitch | chord tones on 1 and 3 |\n");
    std::printf ("| --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (size_t row = 0; row < rowNames.size(); ++row)
    {
        std::printf ("| %s |", rowNames[row]);
        for (int layer = 0; layer < tq::numLayers; ++layer)
            std::printf (" %.1f -> %.1f |", before.sum[row].notesPerBar[(size_t) layer] / std::max (1, before.sections[row]),
                         after.sum[row].notesPerBar[(size_t) layer] / std::max (1, after.sections[row]));
        std::printf (" %.1f -> %.1f | %.0f %% -> %.0f %% |\n", before.sum[row].motifMeanPitch / std::max (1, before.withMotif[row]),
                     after.sum[row].motifMeanPitch / std::max (1, after.withMotif[row]), 100.0 * before.sum[row].chordToneShare(),
                     100.0 * after.sum[row].chordToneShare());
    }
    const auto per = [] (double total, const Figures& f) { return total / std::max (1, f.songs); };
    std::printf ("\nVerse 1 and chorus 1 share (notes in both / notes in either): chords %.0f %% -> %.0f %%, bass %.0f %% -> %.0f %%, "
                 "guide %.0f %% -> %.0f %%, the three %.0f %% -> %.0f %%.\n",
                 100 * per (before.sharedChords, before), 100 * per (after.sharedChords, after), 100 * per (before.sharedBass, before),
                 100 * per (after.sharedBass, after), 100 * per (before.sharedGuide, before), 100 * per (after.sharedGuide, after),
                 100 * per (before.sharedAll, before), 100 * per (after.sharedAll, after));
    std::printf ("Different four-bar blocks of 15: %.1f -> %.1f; blocks that are the idea note for note: %.1f -> %.1f.\n",
                 per (before.distinct, before), per (after.distinct, after), per (before.asIdea, before), per (after.asIdea, after));
}

} // namespace

int main (int argc, char* argv[])
{
    try
    {
        juce::File folder;
        std::vector<tqcorpus::LoopTruth> corpus;
        if (argc > 1)
        {
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
            corpus = tqcorpus::readCorpus (folder);
        }
        else
        {
            folder = juce::File (TQ_LOOP_CORPUS_DIR);
            corpus = tqcorpus::writeCorpus (folder);
        }

        std::vector<tq::Rhythm> rhythms;
        for (size_t i = 0; i < corpus.size(); i += loopStep)
            rhythms.push_back (tq::importRhythm (folder.getChildFile (corpus[i].name + ".wav"), corpus[i].bpm));
        std::printf ("Songs grown from %d ideas of each of %d loops of the corpus, in every genre.\n", (int) std::size (recipes),
                     (int) rhythms.size());

        for (int genre = tq::classicGenre; genre < tq::numGenres; ++genre)
        {
            Figures before, after;
            for (size_t r = 0; r < rhythms.size(); ++r)
                for (const int recipe : recipes)
                {
                    tq::Settings s;
                    s.genre = genre;
                    const int root = (int) (r * 5) % 12;
                    const bool minor = r % 3 != 2;
                    const auto idea = tq::composeInGenre (rhythms[r], root, minor, 103u + 193u * (unsigned) recipe, recipe, 0, s);
                    s.style = idea.direction;
                    auto classic = idea;
                    classic.genre = tq::classicGenre;
                    before.add (tq::arrange (classic, rhythms[r], s), idea);
                    after.add (tq::arrange (idea, rhythms[r], s), idea);
                }
            printTables (tq::genreName (genre).toRawUTF8(), before, after);
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
