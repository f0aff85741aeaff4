#include "ImportRefusals.h"
#include "RhythmImport.h"

#include <algorithm>
#include <cmath>

namespace tq::detail
{
namespace
{

bool isKick (int noteNumber)
{
    return noteNumber == 35 || noteNumber == 36;
}

} // namespace

double secondsPerQuarter (const juce::MidiMessage& tempoEvent)
{
    if (tempoEvent.getMetaEventLength() < 3)
        return 0.0;
    const auto* d = tempoEvent.getMetaEventData();
    const auto microseconds = (unsigned int) d[0] << 16 | (unsigned int) d[1] << 8 | (unsigned int) d[2];
    return microseconds / 1000000.0;
}

void readMidiRhythm (const juce::File& file, double bpm, Rhythm& rhythm)
{
    // Matching note-offs are not asked for: they would only add events at
    // times the file already has, and pairing them takes time quadratic in
    // the number of notes left open.
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    if (! in.openedOk() || ! midi.readFrom (in, false) || midi.getTimeFormat() < 1)
        refuseImport (importMessage::badMidi);
    const double ppq = midi.getTimeFormat();

    // The loop lasts as long as the file's last event of any kind (a final
    // note-off or end of track marks where a pattern ends); only notes in the
    // first four bars count.
    std::vector<Accent> strokes;
    double lastBeat = 0.0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto& track = *midi.getTrack (t);
        for (int e = 0; e < track.getNumEvents(); ++e)
        {
            const auto& message = track.getEventPointer (e)->message;
            const double beat = message.getTimeStamp() / ppq;
            lastBeat = std::max (lastBeat, beat);

            if (message.isTempoMetaEvent())
            {
                if (const double seconds = secondsPerQuarter (message); seconds > 0.0)
                    rhythm.sourceBpm = 60.0 / seconds;
            }
            else if (message.isNoteOn() && beat < ideaBeats)
            {
                // A damaged file can carry a velocity byte above 127.
                const int velocity = std::min<int> (message.getVelocity(), 127);
                strokes.push_back ({ beat, (float) velocity / 127.0f, isKick (message.getNoteNumber()) ? 1.0f : 0.0f });
            }
        }
    }

    if (bpm > 0.0)
        rhythm.sourceBpm = bpm;

    // Whole bars, one to four; a shorter pattern repeats to fill the four bars.
    if (! strokes.empty())
    {
        const double loop = std::clamp (std::ceil (lastBeat / 4.0) * 4.0, 4.0, ideaBeats);
        for (int k = 0; k * loop < ideaBeats; ++k)
        {
            const double rep = k * loop;
            for (const auto& stroke : strokes)
                if (stroke.beat < loop && rep + stroke.beat < ideaBeats)
                    rhythm.hits.push_back ({ rep + stroke.beat, stroke.strength, stroke.low });
        }
    }

    rhythm.description = "MIDI: notas y velocidades reales; sin audio de bateria";
}

} // namespace tq::detail
