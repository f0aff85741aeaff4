// The key and chord finder on excerpts of real pop songs with known answers,
// beside the classic key-profile correlation (Krumhansl-Schmuckler) on the
// same pitch classes: the MIREX-weighted key score (same key 1, a fifth away
// 0.5, relative 0.3, parallel 0.2) for MIDI and audio, and the share of bars
// whose chord (root and major/minor) matches the label. The songs are split
// in halves by their order (the profiles were learned on the odd ones):
// figures are given for each half and for all.
// Usage: tq_harmony_corpus_bench EXCERPTS_FOLDER (written by
// tools/harmony-corpus/make_excerpts.py --audio --drums).

#include "Engine.h"
#include "HarmonyFinder.h"

#include <array>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <numeric>

namespace
{

struct Excerpt
{
    juce::String file, song;
    int root = 0;
    bool minor = false;
    double bpm = 0.0;
    juce::StringArray bars; // the labels, e.g. "Bb:min7"
};

// The label's root and whether its triad is minor; nothing for "N" and the
// suspended chords, which are neither.
std::optional<std::pair<int, bool>> readLabel (const juce::String& label)
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (! label.contains (":"))
        return std::nullopt;
    auto root = label.upToFirstOccurrenceOf (":", false, false);
    const auto quality = label.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("/", false, false);
    if (quality.startsWith ("sus"))
        return std::nullopt;
    int shift = 0;
    if (root.endsWith ("b"))
        shift = -1, root = root.dropLastCharacters (1);
    else if (root.endsWith ("#"))
        shift = 1, root = root.dropLastCharacters (1);
    const int index = names.indexOf (root);
    if (index < 0)
        return std::nullopt;
    const bool minor = quality.startsWith ("min") || quality.startsWith ("dim") || quality.startsWith ("hdim");
    return std::pair { (index + shift + 12) % 12, minor };
}

double mirex (int root, bool minor, int trueRoot, bool trueMinor)
{
    if (root == trueRoot && minor == trueMinor)
        return 1.0;
    if (minor == trueMinor && ((root - trueRoot + 12) % 12 == 7 || (trueRoot - root + 12) % 12 == 7))
        return 0.5;
    if (minor != trueMinor)
    {
        // The relative: the minor tonic three semitones below the major one.
        const int majorRoot = minor ? trueRoot : root, minorRoot = minor ? root : trueRoot;
        if ((majorRoot - minorRoot + 12) % 12 == 3)
            return 0.3;
        if (root == trueRoot)
            return 0.2;
    }
    return 0.0;
}

// The classic method: the raw pitch-class weights against Krumhansl and
// Kessler's probe-tone profiles, by correlation.
std::pair<int, bool> krumhanslKey (const tq::detail::Chroma& heard)
{
    static constexpr std::array<double, 12> major { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
    static constexpr std::array<double, 12> minor { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
    const auto correlation = [] (const auto& a, const std::array<double, 12>& b, int rotation)
    {
        const double ma = std::accumulate (a.begin(), a.end(), 0.0) / 12.0, mb = std::accumulate (b.begin(), b.end(), 0.0) / 12.0;
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (int i = 0; i < 12; ++i)
        {
            const double x = a[(size_t) ((i + rotation) % 12)] - ma, y = b[(size_t) i] - mb;
            ab += x * y, aa += x * x, bb += y * y;
        }
        return aa > 0.0 ? ab / std::sqrt (aa * bb) : -1.0;
    };
    std::pair<int, bool> best { 0, false };
    double bestScore = -2.0;
    for (bool isMinor : { false, true })
        for (int root = 0; root < 12; ++root)
            if (const double s = correlation (heard, isMinor ? minor : major, root); s > bestScore)
                bestScore = s, best = { root, isMinor };
    return best;
}

struct Tally
{
    double ours = 0.0, classic = 0.0;
    int excerpts = 0, bars = 0, barsRight = 0;

    void add (const Tally& o) { ours += o.ours, classic += o.classic, excerpts += o.excerpts, bars += o.bars, barsRight += o.barsRight; }
    juce::String line() const
    {
        if (excerpts == 0)
            return "-";
        return juce::String (ours / excerpts, 3) + "   " + juce::String (classic / excerpts, 3) + "   " +
               juce::String ((double) barsRight / std::max (bars, 1), 3) + "   (" + juce::String (excerpts) + " excerpts)";
    }
};

} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "Usage: tq_harmony_corpus_bench EXCERPTS_FOLDER\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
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

    // Songs in number order: the odd ones (1st, 3rd, ...) are the half the profiles were learned on.
    std::map<juce::String, int> songIndex;
    for (const auto& e : excerpts)
        songIndex.emplace (e.song, 0);
    int n = 0;
    for (auto& [song, index] : songIndex)
        index = n++;

    // kind: 0 MIDI, 1 audio; half: 0 learned on, 1 held out; variant: mix, piano, drums.
    std::map<std::tuple<int, int, juce::String>, Tally> tallies;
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
                const auto heard = kind == 0 ? tq::detail::hearNotes (tq::detail::readPitchedNotes (file).notes, e.bpm, 0.0)
                                             : tq::detail::hearAudio (file, e.bpm);
                const auto found = tq::detail::nameHarmony (heard);
                if (kind == 1)
                {
                    audioMilliseconds += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
                    audioSeconds += 16.0 * 60.0 / e.bpm;
                }
                const auto classic = krumhanslKey (heard.whole);
                auto& t = tallies[{ kind, half, variant }];
                ++t.excerpts;
                t.ours += mirex (found.key.root, found.key.minor, e.root, e.minor);
                t.classic += mirex (classic.first, classic.second, e.root, e.minor);
                for (int bar = 0; bar < 4; ++bar)
                    if (const auto label = readLabel (e.bars[bar]))
                    {
                        ++t.bars;
                        for (const auto& c : found.chords)
                            if (c.bar == bar + 1 && c.root == label->first && c.minor == label->second)
                                ++t.barsRight;
                    }
            }
            catch (const std::exception& error)
            {
                std::cerr << file.getFileName() << ": " << error.what() << "\n";
            }
        }
    }

    std::cout << "Key (MIREX-weighted): this method, Krumhansl-Schmuckler; chords per bar right\n\n";
    for (int kind : { 0, 1 })
        for (const juce::String variant : { "mix", "piano", "drums" })
        {
            Tally all;
            juce::String text = juce::String (kind == 0 ? "MIDI  " : "audio ") + variant.paddedRight (' ', 6);
            for (int half : { 0, 1 })
            {
                const auto& t = tallies[{ kind, half, variant }];
                all.add (t);
                text << (half == 0 ? "\n  learned-on half: " : "\n  held-out half:   ") << t.line();
            }
            std::cout << text << "\n  all:             " << all.line() << "\n\n";
        }
    for (int kind : { 0, 1 })
    {
        Tally all;
        for (const juce::String variant : { "mix", "piano" })
            for (int half : { 0, 1 })
                all.add (tallies[{ kind, half, variant }]);
        std::cout << (kind == 0 ? "MIDI, mix and piano:  " : "audio, mix and piano: ") << all.line() << "\n";
    }
    if (audioSeconds > 0.0)
        std::cout << "\nAudio analysis: " << juce::String (audioMilliseconds / audioSeconds, 2) << " ms per second of audio\n";
    return 0;
}
