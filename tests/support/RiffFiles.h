#pragma once

// Melodic samples whose key and chords are known by construction: chord
// loops as MIDI riffs and as audio, and a drum kit to mix over them.

#include "support/DrumFiles.h"

#include <cmath>
#include <utility>
#include <vector>

namespace tqtest
{

// A chord as MIDI notes: the bass an octave or two below, the rest voiced in
// the middle register.
struct Chord
{
    int bass;
    std::vector<int> tones;
};

inline const std::vector<Chord> cMajorCadence {
    { 36, { 60, 64, 67 } }, { 41, { 60, 65, 69 } }, { 43, { 59, 62, 67 } }, { 36, { 60, 64, 67 } }
};
// A minor with its leading tone: i - iv - V (E major, G#) - i.
inline const std::vector<Chord> aMinorLoop {
    { 45, { 57, 60, 64 } }, { 50, { 57, 62, 65 } }, { 40, { 56, 59, 64 } }, { 45, { 57, 60, 64 } }
};
// C major, I - vi - IV - V, the pop four.
inline const std::vector<Chord> cMajorPop {
    { 36, { 60, 64, 67 } }, { 45, { 60, 64, 69 } }, { 41, { 60, 65, 69 } }, { 43, { 59, 62, 67 } }
};

// One chord a bar: the bass on every beat, the chord struck on beats 1 and 3.
inline juce::MidiMessageSequence riffTrack (const std::vector<Chord>& chords, int channel)
{
    std::vector<Hit> notes;
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const double start = 4.0 * (double) bar;
        for (int beat = 0; beat < 4; ++beat)
            notes.push_back ({ start + beat, chords[bar].bass, 90, 0.9, channel });
        for (double beat : { 0.0, 2.0 })
            for (int tone : chords[bar].tones)
                notes.push_back ({ start + beat, tone, 80, 1.9, channel });
    }
    return noteTrack (notes);
}

inline juce::File writeRiff (const juce::File& file, const std::vector<Chord>& chords, double bpm,
                             std::vector<juce::MidiMessageSequence> extra = {})
{
    std::vector<juce::MidiMessageSequence> tracks { tempoTrack ({ { 0.0, bpm } }), riffTrack (chords, 1) };
    for (auto& t : extra)
        tracks.push_back (t);
    writeMidi (file, tracks);
    return file;
}

// The chords played as audio: each note a few harmonics that die away like
// a plucked or struck string, `cents` off concert pitch.
inline juce::AudioBuffer<float> riffAudio (const std::vector<Chord>& chords, double bpm, double sampleRate, double cents)
{
    const double barSeconds = 240.0 / bpm;
    const auto frames = (int) (barSeconds * (double) chords.size() * sampleRate);
    juce::AudioBuffer<float> audio (2, frames);
    audio.clear();
    const auto play = [&] (int pitch, double start, double length, float gain)
    {
        const double frequency = 440.0 * std::pow (2.0, (pitch - 69 + cents / 100.0) / 12.0);
        const int first = (int) (start * sampleRate), count = std::min (frames - first, (int) (length * sampleRate));
        for (int i = 0; i < count; ++i)
        {
            const double t = i / sampleRate;
            double x = 0.0;
            for (int h = 1; h <= 5; ++h)
                x += std::sin (2.0 * juce::MathConstants<double>::pi * frequency * h * t) / h;
            const auto sample = (float) (gain * x * std::exp (-t * 1.5) * std::min (1.0, t * 200.0));
            audio.addSample (0, first + i, sample);
            audio.addSample (1, first + i, sample * 0.9f);
        }
    };
    for (size_t bar = 0; bar < chords.size(); ++bar)
    {
        const double start = barSeconds * (double) bar;
        for (int beat = 0; beat < 4; ++beat)
            play (chords[bar].bass, start + beat * barSeconds / 4.0, barSeconds / 4.0, 0.12f);
        for (double half : { 0.0, 0.5 })
            for (int tone : chords[bar].tones)
                play (tone, start + half * barSeconds, barSeconds / 2.0, 0.08f);
    }
    return audio;
}

// A drum kit over the same bars: a kick that sweeps down, a noisy snare and
// hats on every eighth, all louder than the chords.
inline void addDrums (juce::AudioBuffer<float>& audio, double bpm, double sampleRate)
{
    juce::Random noise (7);
    const double eighth = 30.0 / bpm;
    for (int step = 0; step * eighth < audio.getNumSamples() / sampleRate; ++step)
    {
        const int first = (int) (step * eighth * sampleRate);
        const bool kick = step % 4 == 0, snare = step % 4 == 2;
        const int length = std::min (audio.getNumSamples() - first, (int) (0.25 * sampleRate));
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            double x = 0.3 * (noise.nextFloat() * 2.0 - 1.0) * std::exp (-t * 60.0); // hat
            if (kick)
            {
                phase += 2.0 * juce::MathConstants<double>::pi * (50.0 + 90.0 * std::exp (-t * 30.0)) / sampleRate;
                x += 0.9 * std::sin (phase) * std::exp (-t * 12.0);
            }
            if (snare)
                x += 0.6 * (noise.nextFloat() * 2.0 - 1.0) * std::exp (-t * 20.0);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.addSample (c, first + i, (float) x);
        }
    }
}

// The chords as a keyboard plays them into an instrument, one a bar: the bass
// and the chord struck together on each bar line and let go `held` seconds
// later, repeating over `bars` bars of `barSeconds`. Events in seconds, in
// time order.
inline std::vector<std::pair<double, juce::MidiMessage>> playedRiff (const std::vector<Chord>& chords, int bars, double barSeconds,
                                                                     double held, int channel)
{
    std::vector<std::pair<double, juce::MidiMessage>> events;
    for (int bar = 0; bar < bars; ++bar)
    {
        const auto& chord = chords[(size_t) bar % chords.size()];
        const double start = barSeconds * bar;
        for (int key : chord.tones)
            events.push_back ({ start, juce::MidiMessage::noteOn (channel, key, (juce::uint8) 90) });
        events.push_back ({ start, juce::MidiMessage::noteOn (channel, chord.bass, (juce::uint8) 100) });
        for (int key : chord.tones)
            events.push_back ({ start + held, juce::MidiMessage::noteOff (channel, key) });
        events.push_back ({ start + held, juce::MidiMessage::noteOff (channel, chord.bass) });
    }
    return events;
}

} // namespace tqtest
