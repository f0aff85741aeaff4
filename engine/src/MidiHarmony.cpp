// The notes of a melodic sample, from a Standard MIDI File or played in, and
// what the harmony analysis hears of them.

#include "HarmonyFinder.h"
#include "ImportRefusals.h"
#include "RhythmImport.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>

namespace tq::detail
{
namespace
{

constexpr int drumChannel = 10;
// A note held for minutes (a stuck pedal, a damaged file) counts no more
// than two bars at a slow tempo.
constexpr double longestHeard = 8.0;

// Adds `weight` spread evenly over [from, to) to the bars it covers.
void spreadOverBars (std::vector<Chroma>& bars, int pitchClass, double from, double to, double weight, double firstBar, double barSeconds)
{
    if (bars.empty() || to <= from)
        return;
    const double perSecond = weight / (to - from);
    int bar = std::max (0, barAt (from, firstBar, barSeconds));
    for (; bar < (int) bars.size(); ++bar)
    {
        const double barStart = firstBar + bar * barSeconds, barEnd = barStart + barSeconds;
        if (barStart >= to)
            break;
        const double overlap = std::min (to, barEnd) - std::max (from, barStart);
        if (overlap > 0.0)
            bars[(size_t) bar][(size_t) pitchClass] += overlap * perSecond;
    }
}

} // namespace

MidiNotes readPitchedNotes (const juce::File& file)
{
    refuseUnusableSample (file);
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    if (! in.openedOk() || ! midi.readFrom (in, false) || midi.getTimeFormat() == 0)
        refuseImport (unusableSample);

    MidiNotes read;
    bool tempoFound = false;
    for (int t = 0; t < midi.getNumTracks() && ! tempoFound; ++t)
        for (const auto* event : *midi.getTrack (t))
            if (event->message.isTempoMetaEvent())
                if (const double seconds = secondsPerQuarter (event->message); seconds > 0.0)
                {
                    read.bpm = 60.0 / seconds;
                    tempoFound = true;
                    break;
                }
    midi.convertTimestampTicksToSeconds();

    // Each note-on is paired with the next note-off of its channel and key,
    // first opened first closed, in one pass (a queue per key, so that a
    // flood of unclosed notes costs no more than its length): a damaged
    // file's unpaired notes end with their track.
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto& track = *midi.getTrack (t);
        std::map<int, std::deque<std::pair<double, int>>> open; // channel * 128 + key -> (start, velocity)
        double trackEnd = 0.0;
        for (const auto* event : track)
        {
            const auto& m = event->message;
            trackEnd = std::max (trackEnd, m.getTimeStamp());
            if (! m.isNoteOnOrOff())
                continue;
            if (m.getChannel() == drumChannel)
            {
                read.drumNotes += m.isNoteOn() ? 1 : 0;
                continue;
            }
            const int slot = m.getChannel() * 128 + m.getNoteNumber();
            if (m.isNoteOn())
            {
                open[slot].push_back ({ m.getTimeStamp(), std::min<int> (m.getVelocity(), 127) });
            }
            else if (auto found = open.find (slot); found != open.end() && ! found->second.empty())
            {
                const auto [start, velocity] = found->second.front();
                found->second.pop_front();
                read.notes.push_back ({ start, m.getTimeStamp() - start, m.getNoteNumber(), velocity });
            }
        }
        for (const auto& [slot, starts] : open)
            for (const auto& [start, velocity] : starts)
                read.notes.push_back ({ start, trackEnd - start, slot % 128, velocity });
    }
    std::sort (read.notes.begin(), read.notes.end(), [] (const TimedNote& a, const TimedNote& b) { return a.start < b.start; });
    return read;
}

HeardHarmony hearNotes (const std::vector<TimedNote>& notes, double bpm, double firstBar)
{
    HeardHarmony heard;
    heard.bpm = bpm;
    heard.firstBar = firstBar;

    const double barSeconds = bpm > 0.0 ? 240.0 / bpm : 0.0;
    double lastStart = -1.0;
    for (const auto& n : notes)
        lastStart = std::max (lastStart, n.start);
    if (barSeconds > 0.0 && lastStart >= firstBar)
    {
        const int bars = std::min (maxHarmonyBars, barAt (lastStart, firstBar, barSeconds) + 1);
        heard.bars.assign ((size_t) bars, Chroma {});
        heard.barBass.assign ((size_t) bars, Chroma {});
    }

    // Every note by how long and how loud it sounds.
    struct Edge
    {
        double time;
        int pitch;
        bool on;
    };
    std::vector<Edge> edges;
    edges.reserve (notes.size() * 2);
    for (const auto& n : notes)
    {
        if (n.pitch < 0 || n.pitch > 127 || ! (n.duration > 0.0) || ! std::isfinite (n.start))
            continue;
        const double length = std::min (n.duration, longestHeard);
        const double weight = length * std::clamp (n.velocity, 1, 127) / 127.0;
        heard.whole[(size_t) (n.pitch % 12)] += weight;
        spreadOverBars (heard.bars, n.pitch % 12, n.start, n.start + length, weight, firstBar, barSeconds);
        edges.push_back ({ n.start, n.pitch, true });
        edges.push_back ({ n.start + length, n.pitch, false });
    }

    // The bass: the lowest note sounding between two moments where a note
    // starts or ends.
    // At one moment, notes that end go before notes that start.
    std::sort (edges.begin(), edges.end(),
               [] (const Edge& a, const Edge& b) { return a.time < b.time || (! (b.time < a.time) && ! a.on && b.on); });
    std::multiset<int> sounding;
    for (size_t i = 0; i < edges.size(); ++i)
    {
        if (edges[i].on)
            sounding.insert (edges[i].pitch);
        else if (const auto found = sounding.find (edges[i].pitch); found != sounding.end())
            sounding.erase (found);
        if (i + 1 < edges.size() && ! sounding.empty())
        {
            const double from = edges[i].time, to = edges[i + 1].time;
            const int pitchClass = *sounding.begin() % 12;
            heard.bass[(size_t) pitchClass] += to - from;
            spreadOverBars (heard.barBass, pitchClass, from, to, to - from, firstBar, barSeconds);
        }
    }
    return heard;
}

} // namespace tq::detail

namespace tq
{

Harmony analyseNotes (const std::vector<TimedNote>& notes, double bpm)
{
    return detail::nameHarmony (detail::hearNotes (notes, bpm, 0.0));
}

} // namespace tq
