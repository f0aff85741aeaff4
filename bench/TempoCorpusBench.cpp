// The tempo detector, the import's plain estimate and Debian's aubio side by
// side on the drum loop corpus: how often each gets the tempo, how well the
// import's hits, the strokes the detector hears and aubio's onsets match the
// true strokes, and what each costs.
// Usage: tq_tempo_corpus_bench [CORPUS FOLDER]; without one, the corpus is
// written afresh into the build folder.

#include "Engine.h"
#include "LoopCorpus.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// The steady clock never jumps back, and the double keeps fractions of a millisecond.
double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// 0 exact (the same tempo to a tenth of a BPM), 1 within 2 %, 2 an octave or
// a 3:2 away, 3 wrong (or no answer).
int verdict (double bpm, double truth)
{
    if (bpm <= 0.0)
        return 3;
    // The tests go from narrow to wide and the first that holds wins. For a true 96 BPM, 96.05 is
    // exact, 97.5 is within 2 %, 144.5 is near 3:2 (144), and 110 fits no ratio and is wrong.
    if (std::abs (bpm - truth) < 0.1)
        return 0;
    if (std::abs (bpm / truth - 1.0) <= 0.02)
        return 1;
    // The ratios go as far as three and four times the tempo and their inverses; these also count
    // in the "octave or 3:2" column.
    for (const double ratio : { 2.0, 0.5, 1.5, 2.0 / 3.0, 3.0, 1.0 / 3.0, 4.0, 0.25 })
        if (std::abs (bpm / (truth * ratio) - 1.0) <= 0.02)
            return 2;
    return 3;
}

// Holds counts, not ratios, so that adding up loops pools their onsets: a loop with many strokes
// weighs more than one with few.
struct Matches
{
    int hits = 0, found = 0, truth = 0;
    void add (const Matches& m)
    {
        hits += m.hits;
        found += m.found;
        truth += m.truth;
    }
    double precision() const { return found > 0 ? (double) hits / found : 0.0; }
    double recall() const { return truth > 0 ? (double) hits / truth : 0.0; }
    // With 8 hits among 10 found and 16 true onsets, precision is 0.8, recall 0.5 and F 0.615. The
    // guards give 0 instead of dividing by zero when nothing was found or matched.
    double f() const { return precision() + recall() > 0.0 ? 2.0 * precision() * recall() / (precision() + recall()) : 0.0; }
};

Matches match (const std::vector<double>& found, const std::vector<double>& truth)
{
    return { tqcorpus::matchedOnsets (found, truth), (int) found.size(), (int) truth.size() };
}

juce::String run (const juce::StringArray& command)
{
    // A command that can't be started gives an empty string, which aubioTempo turns into 0 and
    // aubioOnsets into an empty list. Only standard output is asked for, so messages on the error
    // stream don't mix with the numbers.
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};
    // Reading comes before waiting: a child with much to print would otherwise block on a full
    // pipe while this process waits for it to end.
    auto out = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return out;
}

double aubioTempo (const juce::File& file)
{
    // "aubio tempo" prints "<bpm> bpm", or "unknown bpm".
    const auto out = run ({ "aubio", "tempo", "-i", file.getFullPathName() }).trim();
    // "unknown bpm" passes the test too, but its text parses as 0, the value verdict takes as no
    // answer.
    return out.endsWith ("bpm") ? out.getDoubleValue() : 0.0;
}

std::vector<double> aubioOnsets (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (run ({ "aubioonset", "-i", file.getFullPathName() }));
    std::vector<double> onsets;
    // A blank line would parse as 0 and count as an onset at the start of the file.
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            onsets.push_back (line.getDoubleValue());
    return onsets;
}

// The plug-in's hits over the first pass of the loop, imported at its true
// tempo, back in seconds from the file's start (where the import counts beat 0).
std::vector<double> pluginHits (const juce::File& file, double bpm)
{
    // Given the true tempo, the import's hits are judged on their timing alone, without the error
    // of a tempo estimate.
    const auto rhythm = tq::importRhythm (file, bpm);
    std::vector<double> seconds;
    for (const auto& hit : rhythm.hits)
        if (hit.beat < rhythm.beats)
            seconds.push_back (hit.beat * 60.0 / rhythm.sourceBpm);
    return seconds;
}

} // namespace

int main (int argc, char* argv[])
{
    try
    {
        juce::File folder (TQ_LOOP_CORPUS_DIR);
        std::vector<tqcorpus::LoopTruth> corpus;
        if (argc > 1)
        {
            // A relative path is taken from the working directory; an absolute one is used as it
            // is.
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
            corpus = tqcorpus::readCorpus (folder);
        }
        else
            corpus = tqcorpus::writeCorpus (folder);

        // Both programs are needed. Without them aubio's tempo is 0 and its onset list empty, so
        // each loop adds to its "wrong" count and its F is 0.
        const bool haveAubio = juce::File ("/usr/bin/aubio").existsAsFile() && juce::File ("/usr/bin/aubioonset").existsAsFile();
        if (! haveAubio)
            std::cout << "aubio-tools is not installed: its columns stay empty\n";

        const char* names[] = { "aubio tempo", "plain estimate", "detector" };
        // The first index is the tool, in the order of names above and bpms below; the second is
        // the result of verdict. These orders must change together.
        std::array<std::array<int, 4>, 3> verdicts {};
        std::array<double, 6> time {}; // aubio tempo, aubioonset, plain, detector, import at the true tempo, strokes
        Matches plugin, aubio, strokes;

        std::printf ("%-26s %6s %8s %8s %8s %7s %7s %7s\n", "loop", "true", "aubio", "plain", "detect", "F hits", "F heard", "F aubio");
        for (const auto& truth : corpus)
        {
            const auto file = folder.getChildFile (truth.name + ".wav");
            // One start time serves all the measurements: it is set again before each, so that
            // matching and printing stay out of the times.
            auto start = Clock::now();
            const double aubioBpm = haveAubio ? aubioTempo (file) : 0.0;
            time[0] += millisecondsSince (start);

            start = Clock::now();
            const auto aubioFound = haveAubio ? aubioOnsets (file) : std::vector<double> {};
            time[1] += millisecondsSince (start);

            start = Clock::now();
            // A tempo of 0 makes the import estimate its own, read back as sourceBpm. The time is
            // therefore that of the whole import.
            const double plain = tq::importRhythm (file, 0.0).sourceBpm;
            time[2] += millisecondsSince (start);

            start = Clock::now();
            const double detected = tq::detectTempo (file).bpm;
            time[3] += millisecondsSince (start);

            start = Clock::now();
            const auto hits = pluginHits (file, truth.bpm);
            time[4] += millisecondsSince (start);

            const double bpms[] = { aubioBpm, plain, detected };
            for (size_t i = 0; i < 3; ++i)
                ++verdicts[i][(size_t) verdict (bpms[i], truth.bpm)];
            // Matched before the clock restarts, so that this work isn't charged to the stroke
            // finder.
            const auto p = match (hits, truth.onsets), a = match (aubioFound, truth.onsets);
            plugin.add (p);
            start = Clock::now();
            std::vector<double> heard;
            // Matching compares times only, so each stroke is reduced to its seconds.
            for (const auto& stroke : tq::findStrokes (file))
                heard.push_back (stroke.seconds);
            time[5] += millisecondsSince (start);
            const auto st = match (heard, truth.onsets);
            strokes.add (st);
            aubio.add (a);
            std::printf ("%-26s %6.1f %8.2f %8.2f %8.2f %7.3f %7.3f %7.3f\n", truth.name.c_str(), truth.bpm, aubioBpm, plain, detected,
                         p.f(), st.f(), a.f());
        }

        const auto n = (double) corpus.size();
        std::printf ("\nTempo on %d loops    exact  within 2%%  octave or 3:2  wrong\n", (int) corpus.size());
        for (size_t i = 0; i < 3; ++i)
            std::printf ("%-18s %7d %10d %14d %6d\n", names[i], verdicts[i][0], verdicts[i][1], verdicts[i][2], verdicts[i][3]);

        // The ratios come from the pooled counts, not from an average of the F values per loop.
        // Each of the three totals added the same true onsets, so plugin.truth stands for all of
        // them.
        std::printf ("\nOnsets at 50 ms             precision  recall  F-measure  (%d true onsets)\n", plugin.truth);
        std::printf ("%-26s %9.3f %7.3f %10.3f\n", "import's hits (true tempo)", plugin.precision(), plugin.recall(), plugin.f());
        std::printf ("%-26s %9.3f %7.3f %10.3f\n", "strokes heard (detector)", strokes.precision(), strokes.recall(), strokes.f());
        std::printf ("%-26s %9.3f %7.3f %10.3f\n", "aubioonset (default hfc)", aubio.precision(), aubio.recall(), aubio.f());

        std::printf ("\nTime per loop (ms; aubio as a process, start-up included)\n");
        // Same order as the slots of time, which the loop pairs by index.
        const char* timeNames[] = { "aubio tempo", "aubioonset", "plain estimate", "detector", "import at true tempo", "strokes heard" };
        for (size_t i = 0; i < time.size(); ++i)
            std::printf ("%-22s %8.2f\n", timeNames[i], time[i] / n);
        return 0;
    }
    catch (const std::exception& e)
    {
        // A failure that throws, in the corpus or in a measurement, ends the run with its message
        // and exit code 1; rows already printed remain.
        std::cerr << e.what() << "\n";
        return 1;
    }
}
