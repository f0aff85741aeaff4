#pragma once

// Real sung lines in four-bar windows: the MELODY track of each song of the
// POP909 excerpts in /work/shared/harmony-corpus (NNN/NNN.mid, with its beat
// and downbeat times in beat_midi.txt), its notes placed in beats between the
// song's own beats, so that a drifting tempo keeps them on its grid. For the
// genre figures (GenreFigures.cpp).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "Engine.h"

#include <algorithm>
#include <vector>

namespace tqfigures
{

struct SongBeats
{
    std::vector<double> seconds; // every beat
    std::vector<int> downbeats;  // indices of the beats that start a bar
};

inline SongBeats readBeats (const juce::File& file)
{
    SongBeats beats;
    juce::StringArray lines;
    file.readLines (lines);
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " \t", "");
        if (fields.size() < 3)
            continue;
        if (fields[2].getDoubleValue() > 0.5)
            beats.downbeats.push_back ((int) beats.seconds.size());
        beats.seconds.push_back (fields[0].getDoubleValue());
    }
    return beats;
}

// A time in seconds as a beat index with its fraction, between the song's beats.
inline double beatAt (const std::vector<double>& beats, double seconds)
{
    if (beats.size() < 2)
        return 0.0;
    auto next = std::upper_bound (beats.begin(), beats.end(), seconds);
    if (next == beats.begin())
        next = beats.begin() + 1;
    if (next == beats.end())
        next = beats.end() - 1;
    const auto i = (size_t) (next - beats.begin()) - 1;
    return (double) i + (seconds - beats[i]) / std::max (1e-6, beats[i + 1] - beats[i]);
}

// The melody of every song under `folder` cut into four-bar windows from its
// downbeats, each window's notes in beats from its start.
inline std::vector<std::vector<tq::Note>> realMelodyWindows (const juce::File& folder)
{
    std::vector<std::vector<tq::Note>> windows;
    auto songs = folder.findChildFiles (juce::File::findDirectories, false);
    songs.sort();
    for (const auto& song : songs)
    {
        const auto midiFile = song.getChildFile (song.getFileName() + ".mid");
        const auto beats = readBeats (song.getChildFile ("beat_midi.txt"));
        juce::FileInputStream in (midiFile);
        juce::MidiFile midi;
        if (! in.openedOk() || ! midi.readFrom (in) || beats.downbeats.size() < 5)
            continue;
        midi.convertTimestampTicksToSeconds();

        std::vector<tq::Note> melody;
        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            auto track = *midi.getTrack (t);
            bool isMelody = false;
            for (const auto* event : track)
                if (event->message.isTrackNameEvent() && event->message.getTextFromTextMetaEvent().trim().equalsIgnoreCase ("MELODY"))
                    isMelody = true;
            if (! isMelody)
                continue;
            track.updateMatchedPairs();
            for (const auto* event : track)
                if (event->message.isNoteOn() && event->noteOffObject != nullptr)
                {
                    const double start = beatAt (beats.seconds, event->message.getTimeStamp());
                    const double end = beatAt (beats.seconds, event->noteOffObject->message.getTimeStamp());
                    melody.push_back (
                        { start, std::max (0.0, end - start), event->message.getNoteNumber(), event->message.getVelocity(), 0 });
                }
        }

        for (size_t d = 0; d + 4 < beats.downbeats.size(); d += 4)
        {
            const double from = beats.downbeats[d], to = beats.downbeats[d + 4];
            if (to - from < 15.5 || to - from > 16.5) // a window of four bars of four
                continue;
            std::vector<tq::Note> window;
            for (auto n : melody)
                if (n.beat >= from - 0.01 && n.beat < to - 0.01)
                {
                    n.beat = std::max (0.0, n.beat - from);
                    window.push_back (n);
                }
            if (window.size() >= 4)
                windows.push_back (std::move (window));
        }
    }
    return windows;
}

} // namespace tqfigures
