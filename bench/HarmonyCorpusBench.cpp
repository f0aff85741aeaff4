// The key and chord finder on excerpts of real pop songs with known answers,
// beside the classic key-profile correlation (Krumhansl-Schmuckler) on the
// same pitch classes: the MIREX-weighted key score (same key 1, a fifth away
// 0.5, relative 0.3, parallel 0.2) for MIDI and audio, and the share of bars
// whose chord matches the label: its root and major/minor, its root and
// quality (major, minor, diminished, augmented), and its root, quality and
// seventh. The songs are split in halves by their order (the profiles and the
// finder's weights were learned on the odd ones): figures are given for each
// half and for all, and for the plain finder (triads, no phrase) beside it.
// Usage: tq_harmony_corpus_bench EXCERPTS_FOLDER [--tune] (the folder written
// by tools/harmony-corpus/make_excerpts.py --audio --drums). --tune searches
// the finder's weights on the odd half only and prints the best;
// --tune-hearing how much the audio chroma takes for overtones, hearing the
// odd half again for each choice; --learn prints the audio key profiles
// learned from the odd half as it is heard now; --dump FILE writes what was
// heard of every excerpt (its labels, the whole and bass weights and each
// bar's), one line each, to study the finder outside the engine.
// Beside the figures it prints how far the key could go at most: the score
// were the choice between a key and its relative always right (most of
// what is lost), and how many excerpts' own labelled chords never sound the
// labelled key's tonic chord (four bars of a verse may stay on the
// relative's chords while the song is labelled in the other).
// Given a folder of whole songs (make_excerpts.py --songs, its songs.tsv;
// --songs forces it), it finds each song's key with the plug-in's analysis of
// the file, as a producer bringing a complete song would, at the song's mean
// tempo (--find-tempo: 0, the analysis finds it), and prints the key score
// per half, for all songs and for those that keep one key, what the keys
// found are to the true ones, and the time the analysis takes per song;
// --list adds a line for every song of the learned-on half; --study weighs
// what a whole song's chords say of its key on the learned-on half only.

#include "HarmonyCorpus.h"

using namespace corpus;

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "Usage: tq_harmony_corpus_bench EXCERPTS_FOLDER [--tune | --tune-hearing | --learn | --dump FILE]\n"
                     "       tq_harmony_corpus_bench SONGS_FOLDER [--songs] [--find-tempo] [--list | --study]\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    {
        juce::StringArray options;
        for (int i = 2; i < argc; ++i)
            options.add (argv[i]);
        if (options.contains ("--songs") ||
            (folder.getChildFile ("songs.tsv").existsAsFile() && ! folder.getChildFile ("truth.tsv").existsAsFile()))
            return wholeSongs (folder, options.contains ("--find-tempo"), options.contains ("--list"), options.contains ("--study"));
    }
    const bool tuning = argc > 2 && juce::String (argv[2]) == "--tune";
    const bool tuningHearing = argc > 2 && juce::String (argv[2]) == "--tune-hearing";
    juce::StringArray lines;
    folder.getChildFile ("truth.tsv").readLines (lines);
    std::vector<Excerpt> excerpts;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto f = juce::StringArray::fromTokens (lines[i], "\t", "");
        if (f.size() < 9)
            continue;
        excerpts.push_back ({ f[0], f[1], f[2].getIntValue(), f[3].getIntValue() != 0, f[4].getDoubleValue(), { f[5], f[6], f[7], f[8] } });
    }
    if (excerpts.empty())
    {
        std::cerr << "No excerpts in " << folder.getFullPathName() << " (run make_excerpts.py)\n";
        return 1;
    }

    // Songs in number order: the odd ones (1st, 3rd, ...) are the half the finder was tuned on.
    std::map<juce::String, int> songIndex;
    for (const auto& e : excerpts)
        songIndex.emplace (e.song, 0);
    int n = 0;
    for (auto& [song, index] : songIndex)
        index = n++;
    if (tuningHearing)
    {
        tuneHearing (excerpts, folder, songIndex);
        return 0;
    }

    std::vector<Heard> all;
    double audioSeconds = 0.0, audioMilliseconds = 0.0;
    for (const auto& e : excerpts)
    {
        const auto variant = e.file.fromLastOccurrenceOf ("_", false, false).upToFirstOccurrenceOf (".", false, false);
        const int half = songIndex[e.song] % 2;
        for (int kind : { 0, 1 })
        {
            const auto file = folder.getChildFile (kind == 0 ? e.file : e.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            if (! file.existsAsFile())
                continue;
            try
            {
                const auto start = std::chrono::steady_clock::now();
                auto heard = kind == 0 ? tq::detail::hearNotes (tq::detail::readPitchedNotes (file).notes, e.bpm, 0.0)
                                       : tq::detail::hearAudio (file, e.bpm);
                if (kind == 1)
                {
                    tq::detail::nameHarmony (heard);
                    audioMilliseconds += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                    audioSeconds += 16.0 * 60.0 / e.bpm;
                }
                all.push_back ({ &e, kind, half, variant, std::move (heard) });
            }
            catch (const std::exception& error)
            {
                std::cerr << file.getFileName() << ": " << error.what() << "\n";
            }
        }
    }
    if (argc > 3 && juce::String (argv[2]) == "--dump")
    {
        // What was heard of every excerpt, one line each, for looking at it elsewhere.
        juce::String text;
        const auto chroma = [&] (const tq::detail::Chroma& c)
        {
            for (double x : c)
                text << juce::String (x, 6) << " ";
        };
        for (const auto& h : all)
        {
            text << h.excerpt->file << "\t" << h.kind << "\t" << h.half << "\t" << h.variant << "\t" << h.excerpt->root << "\t"
                 << (h.excerpt->minor ? 1 : 0) << "\t" << h.excerpt->bars.joinIntoString (" ") << "\t";
            chroma (h.heard.whole);
            text << "\t";
            chroma (h.heard.bass);
            text << "\t";
            for (const auto& b : h.heard.bars)
                chroma (b);
            text << "\t";
            for (const auto& b : h.heard.barBass)
                chroma (b);
            text << "\n";
        }
        juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]).replaceWithText (text);
        return 0;
    }
    if (tuning || (argc > 2 && juce::String (argv[2]) == "--learn"))
    {
        if (tuning)
            tune (all);
        const auto [major, minor] = learnProfiles (all, 1);
        std::cout << "audio profiles learned on the tuned half:\n  major " << profileText (major) << "\n  minor " << profileText (minor)
                  << "\n";
        return 0;
    }

    const auto tallies = score (all, {});
    const auto plain = score (all, plainFinder());
    std::cout << "Key (MIREX-weighted): this method, Krumhansl-Schmuckler; chords per bar right: root and major/minor, root and "
                 "quality, root, quality and seventh\n\n";
    for (int kind : { 0, 1 })
        for (const juce::String variant : { "mix", "piano", "drums" })
        {
            Tally both;
            juce::String text = juce::String (kind == 0 ? "MIDI  " : "audio ") + variant.paddedRight (' ', 6);
            for (int half : { 0, 1 })
            {
                const auto found = tallies.find ({ kind, half, variant });
                const auto t = found == tallies.end() ? Tally {} : found->second;
                both.add (t);
                text << (half == 0 ? "\n  learned-on half: " : "\n  held-out half:   ") << t.line();
            }
            std::cout << text << "\n  all:             " << both.line() << "\n\n";
        }
    for (int kind : { 0, 1 })
    {
        std::cout << (kind == 0 ? "MIDI, mix and piano:  " : "audio, mix and piano: ") << summed (tallies, kind).line() << "\n";
        std::cout << "  held-out half:      " << summed (tallies, kind, 1).line() << "\n";
        std::cout << "  keys found:         " << summed (tallies, kind).confusion() << "\n";
        std::cout << "  held out:           " << summed (tallies, kind, 1).confusion() << "\n";
        {
            const auto both = summed (tallies, kind), held = summed (tallies, kind, 1);
            std::cout << "  relative always right: key " << juce::String (both.relativeKnown / std::max (both.excerpts, 1), 3)
                      << ", held out " << juce::String (held.relativeKnown / std::max (held.excerpts, 1), 3) << "\n";
            std::cout << "  labelled chords without the key's tonic chord: " << both.withoutTonic << " of " << both.excerpts << " ("
                      << both.relativeTonicOnly << " with the relative's), held out " << held.withoutTonic << " of " << held.excerpts
                      << " (" << held.relativeTonicOnly << ")\n";
        }
        std::cout << "  plain finder:       " << summed (plain, kind).line() << "\n";
        std::cout << "  plain, held out:    " << summed (plain, kind, 1).line() << "\n";
    }
    if (audioSeconds > 0.0)
        std::cout << "\nAudio analysis: " << juce::String (audioMilliseconds / audioSeconds, 2) << " ms per second of audio\n";
    return 0;
}
