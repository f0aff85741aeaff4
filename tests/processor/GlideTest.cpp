// The 808's glides as they leave the instrument: overlapping bass notes, the
// later note-on before the earlier note-off, on MIDI out and in MIDI files;
// or, with the glide-bend switch, one held note and a bend ramp over each
// overlap, after the bend range, back at the centre when the note ends.

#include "PluginProcessor.h"
#include "support/DrumFiles.h"
#include "support/GlidingIdea.h"
#include "support/MidiCsv.h"
#include "support/PlaybackHarness.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{

// Layers count from 0 and MIDI channels from 1.
constexpr int bassChannel = tq::bassLayer + 1;

// Checks the folding on the song's data, before any MIDI is made. A glide is two overlapping bass
// notes: the later one disappears, the earlier one is held to the later one's end, and a ramp of
// bends over the overlap carries the pitch across.
TEST (Glide, BendGlidesFoldsEachGlideIntoTheHeldNoteWithARampOverTheOverlap)
{
    tq::Song song;
    song.notes = glidingBass();
    song.notes.push_back ({ 0.5, 3.0, 60, 90, tq::chordLayer }); // overlapping chords are no glide
    song.notes.push_back ({ 12.0, 2.0, 36, 100, tq::bassLayer });
    // It overlaps the note before it by one beat, but a bend of at most 12 semitones cannot reach
    // it, so both notes must stay as written.
    song.notes.push_back ({ 13.0, 1.5, 55, 100, tq::bassLayer }); // 19 semitones: wider than the bend range

    const auto bent = tq::bendGlides (song);
    std::vector<std::tuple<double, double, int>> bass;
    for (const auto& n : bent.song.notes)
        if (n.layer == tq::bassLayer)
            bass.emplace_back (n.beat, n.duration, n.pitch);
    // Sorted by beat, so the check does not depend on the order in which bendGlides() returns the
    // notes.
    std::sort (bass.begin(), bass.end());
    EXPECT_EQ (bass, (std::vector<std::tuple<double, double, int>> {
                         { 0.0, 4.0, 36 }, { 5.0, 2.0, 38 }, { 8.0, 3.25, 41 }, { 12.0, 2.0, 36 }, { 13.0, 1.5, 55 } }));
    EXPECT_EQ (std::count_if (bent.song.notes.begin(), bent.song.notes.end(), [] (const tq::Note& n) { return n.layer == tq::chordLayer; }),
               1);

    // Up a fifth over 1.5...1.75, back to the centre at 4; down a fifth over 9.25...9.5, back at 11.25.
    ASSERT_EQ (bent.bends.size(), 2u * (tq::glideBendSteps + 1));
    // Despite the name, this is the whole list: the upward glide fills indices 0 to
    // glideBendSteps, and the downward one follows.
    const auto& up = bent.bends;
    EXPECT_DOUBLE_EQ (up.front().beat, 1.5);
    EXPECT_LT (up[tq::glideBendSteps - 1].beat, 1.75);
    // Seven of the twelve semitones in the range: 7/12 of 8192 rounds to 4779, so the ramp ends at
    // 12971.
    EXPECT_EQ (up[tq::glideBendSteps - 1].value, 8192 + (int) std::lround (7.0 / 12.0 * 8192.0));
    for (int i = 1; i < tq::glideBendSteps; ++i)
        EXPECT_GT (up[(size_t) i].value, up[(size_t) i - 1].value);
    // The bend is held until the note ends. An earlier return to the centre would pull the
    // sounding note back to its old pitch.
    EXPECT_EQ (up[tq::glideBendSteps].beat, 4.0);
    EXPECT_EQ (up[tq::glideBendSteps].value, tq::bendCentre);
    // The last ramp point of the second glide, five semitones down: 8192 - 3413 = 4779. The return
    // to the centre comes one index later.
    EXPECT_EQ (up[2 * tq::glideBendSteps].value, 8192 - (int) std::lround (5.0 / 12.0 * 8192.0));
    EXPECT_EQ (up.back().beat, 11.25);
    EXPECT_EQ (up.back().value, tq::bendCentre);

    // No glide, nothing changes.
    tq::Song plain;
    // The first note ends exactly where the second begins. Touching is not overlapping, so this is
    // no glide.
    plain.notes = { { 0.0, 1.0, 36, 100, tq::bassLayer }, { 1.0, 1.0, 43, 100, tq::bassLayer } };
    const auto unbent = tq::bendGlides (plain);
    EXPECT_TRUE (unbent.bends.empty());
    EXPECT_EQ (unbent.song.notes.size(), 2u);
}

// The bass channel's events of a processor playing its first idea for five beats at 120 BPM.
std::vector<MidiEvent> bassOut (bool glideBend)
{
    TQProcessor p;
    EXPECT_TRUE (loadGlidingIdea (p));
    p.document().setGlideBend (glideBend);
    PlaybackHarness h (p);
    p.switches().bpm = 120.0;
    p.switches().playing = true;
    // A beat is 24000 samples at 120 BPM and 48 kHz. Five beats take in the first glide and its
    // end at beat 4.
    h.render (5 * 24000, 512);
    std::vector<MidiEvent> bass;
    // All-notes-off is itself a controller message, so it is left out; otherwise it would count in
    // the checks for controllers.
    for (const auto& e : h.events)
        if (e.message.getChannel() == bassChannel && ! e.message.isAllNotesOff())
            bass.push_back (e);
    return bass;
}

// The sample of the first event that satisfies the test, or -1 if there is none. The tests below
// use -1 to show that a message was not sent.
juce::int64 sampleOf (const std::vector<MidiEvent>& events, const std::function<bool (const juce::MidiMessage&)>& is)
{
    for (const auto& e : events)
        if (is (e.message))
            return e.sample;
    return -1;
}

TEST (Glide, MidiOutSendsTheLaterNoteBeforeTheEarlierEndsOrABendRamp)
{
    const auto legato = bassOut (false);
    const auto onG = sampleOf (legato, [] (const juce::MidiMessage& m) { return m.isNoteOn() && m.getNoteNumber() == 43; });
    const auto offC = sampleOf (legato, [] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getNoteNumber() == 36; });
    EXPECT_EQ (onG, 36000);  // beat 1.5
    EXPECT_EQ (offC, 42000); // beat 1.75: after the new note, so a legato synthesiser slides
    // With the switch off, the glide is in the overlap alone: no bend and no bend range may be
    // sent.
    EXPECT_EQ (sampleOf (legato, [] (const juce::MidiMessage& m) { return m.isPitchWheel() || m.isController(); }), -1);

    const auto bent = bassOut (true);
    // The bend range first: RPN 0 = 12 semitones.
    ASSERT_GE (bent.size(), 6u);
    // Controllers 101 and 100 select the parameter, 6 and 38 set 12 semitones and 0 cents, and the
    // closing 127s deselect it, so that later data entry cannot change the range by accident.
    const int rpn[][2] = { { 101, 0 }, { 100, 0 }, { 6, 12 }, { 38, 0 }, { 101, 127 }, { 100, 127 } };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (bent[i].message.isController());
        EXPECT_EQ (bent[i].message.getControllerNumber(), rpn[i][0]);
        EXPECT_EQ (bent[i].message.getControllerValue(), rpn[i][1]);
        // The range has to be in place before the first bend, or the receiver would scale the ramp
        // by its own range.
        EXPECT_EQ (bent[i].sample, 0);
    }
    EXPECT_EQ (sampleOf (bent, [] (const juce::MidiMessage& m) { return m.isNoteOn() && m.getNoteNumber() == 43; }), -1)
        << "the later note is no new note";
    EXPECT_EQ (sampleOf (bent, [] (const juce::MidiMessage& m) { return m.isNoteOff() && m.getNoteNumber() == 36; }), 96000)
        << "the held note ends where the later note ended (beat 4)";
    std::vector<MidiEvent> wheel;
    for (const auto& e : bent)
        if (e.message.isPitchWheel())
            wheel.push_back (e);
    // One glide's worth: the next glide would start at beat 9.25, beyond the five beats rendered.
    ASSERT_EQ (wheel.size(), (size_t) tq::glideBendSteps + 1);
    EXPECT_EQ (wheel.front().sample, 36000);
    // The ramp starts with the later note at beat 1.5 and reaches its target before the written
    // overlap ends at beat 1.75.
    EXPECT_LT (wheel[tq::glideBendSteps - 1].sample, 42000);
    EXPECT_EQ (wheel[tq::glideBendSteps - 1].message.getPitchWheelValue(), 8192 + 4779);
    EXPECT_EQ (wheel.back().sample, 96000);
    EXPECT_EQ (wheel.back().message.getPitchWheelValue(), 8192);
}

TEST (Glide, MidiFilesCarryTheGlideAsWrittenOrAsBend)
{
    tq::Song song;
    song.notes = glidingBass();
    ScratchFolder folder;
    for (const bool bend : { false, true })
    {
        SCOPED_TRACE (bend ? "bend" : "legato");
        const auto file = folder.file (bend ? "bend.mid" : "legato.mid");
        // Exports the bass layer alone, so the file holds no other layer's notes.
        ASSERT_TRUE (tq::exportMidi (song, 120.0, file, tq::bassLayer, bend));
        const auto csv = readMidiCsv (file);
        ASSERT_TRUE (csv.readOk) << csv.output;
        std::vector<std::string> records;
        // Limited to tick 3840, which is beat 4 at 960 ticks a beat, so the records cover the
        // first glide and its end.
        for (const auto& r : csv.track (2))
            if (r.type != "Title_t" && r.type != "Start_track" && r.type != "End_track" && r.tick <= 1920 * 2)
            {
                std::string line = std::to_string (r.tick) + " " + r.type;
                // Field 0 is the channel; it is skipped, and the lines compare only note,
                // controller or bend values.
                for (size_t i = 1; i < r.fields.size(); ++i)
                    line += " " + r.fields[i];
                records.push_back (line);
            }
        // The bend ramp has eight points 30 ticks apart, from 1440 to 1650, and each adds an
        // eighth of the fifth: the first is 8192 + 597 = 8789, the last 12971. At tick 3840 the
        // note-off comes before the return to the centre, so the ending note is not heard jumping
        // back.
        if (! bend)
            EXPECT_EQ (records, (std::vector<std::string> { "0 Note_on_c 36 100", "1440 Note_on_c 43 100", "1680 Note_off_c 36 0",
                                                            "3840 Note_off_c 43 0" }));
        else
            EXPECT_EQ (records, (std::vector<std::string> { "0 Control_c 101 0", "0 Control_c 100 0", "0 Control_c 6 12",
                                                            "0 Control_c 38 0", "0 Control_c 101 127", "0 Control_c 100 127",
                                                            "0 Note_on_c 36 100", "1440 Pitch_bend_c 8789", "1470 Pitch_bend_c 9387",
                                                            "1500 Pitch_bend_c 9984", "1530 Pitch_bend_c 10581", "1560 Pitch_bend_c 11179",
                                                            "1590 Pitch_bend_c 11776", "1620 Pitch_bend_c 12373", "1650 Pitch_bend_c 12971",
                                                            "3840 Note_off_c 36 0", "3840 Pitch_bend_c 8192" }));
    }
}

} // namespace
