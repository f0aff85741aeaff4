#include "LoopCorpus.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace tqcorpus
{
namespace
{

//==============================================================================
// The sounds: GMRockKit's acoustic kit (five velocity layers per drum) and
// TR808EmulationKit's drum machine (one sample per drum, played louder or
// softer). Both kits come with hydrogen-data under the GPL.

enum Drum
{
    kick,
    snare,
    sideStick,
    handClap,
    hatClosed,
    hatOpen,
    hatPedal,
    ride,
    crash,
    tomHigh,
    tomLow,
    tomFloor,
    kick808,
    kick808Short,
    snare808,
    clap808,
    hat808,
    openHat808,
    rim808,
    shaker808,
    numDrums
};

struct Sound
{
    const char* file; // under the kit folder; "*" stands for the velocity layer
    float level;      // its place in the mix
    float pan;        // -1 left ... +1 right, for stereo loops
    int chokeGroup;   // a stroke cuts the one before it in the same group; 0 for none
};

// Indexed by Drum.
const Sound sounds[numDrums] = {
    { "GMRockKit/Kick-*.wav", 1.0f, 0.0f, 0 },
    { "GMRockKit/Snare-*.wav", 0.85f, 0.05f, 0 },
    { "GMRockKit/SideStick-*.wav", 0.7f, 0.05f, 0 },
    { "GMRockKit/HandClap.wav", 0.75f, -0.1f, 0 },
    { "GMRockKit/HatClosed-*.wav", 0.45f, 0.35f, 1 },
    { "GMRockKit/HatOpen-*.wav", 0.4f, 0.35f, 1 },
    { "GMRockKit/HatPedal-*.wav", 0.4f, 0.35f, 1 },
    { "GMRockKit/Ride-*.wav", 0.4f, -0.4f, 0 },
    { "GMRockKit/Crash-*.wav", 0.45f, -0.3f, 0 },
    { "GMRockKit/Tom1-*.wav", 0.7f, 0.25f, 0 },
    { "GMRockKit/Tom2-*.wav", 0.7f, -0.1f, 0 },
    { "GMRockKit/TomFloor-*.wav", 0.75f, -0.35f, 0 },
    { "TR808EmulationKit/808_Kick_Long.flac", 1.0f, 0.0f, 2 },
    { "TR808EmulationKit/808_Kick_Short.flac", 0.95f, 0.0f, 2 },
    { "TR808EmulationKit/808_Snare_1.flac", 0.7f, 0.05f, 0 },
    { "TR808EmulationKit/808_Clap.flac", 0.75f, -0.05f, 0 },
    { "TR808EmulationKit/808_Hat_Closed.flac", 0.4f, 0.3f, 3 },
    { "TR808EmulationKit/808_Hat_Open.flac", 0.35f, 0.3f, 3 },
    { "TR808EmulationKit/808_Clave.flac", 0.5f, -0.3f, 0 },
    { "TR808EmulationKit/808_Shaker.flac", 0.35f, -0.25f, 0 },
};

// The acoustic kit's layer for a stroke of velocity 0...1.
const char* layerFor (float velocity)
{
    if (velocity >= 0.95f)
        return "Hardest";
    if (velocity >= 0.7f)
        return "Hard";
    if (velocity >= 0.45f)
        return "Med";
    if (velocity >= 0.3f)
        return "Soft";
    return "Softest";
}

// Samples read once, mixed to mono, their silence before the attack cut so
// that a stroke placed at a time sounds from that time, and resampled to the
// loop's rate.
class SampleBank
{
public:
    explicit SampleBank (const juce::File& kitFolder) : kits (kitFolder) { formats.registerBasicFormats(); }

    const std::vector<float>& get (const juce::String& relative, double sampleRate)
    {
        const auto key = relative + "@" + juce::String (sampleRate);
        if (auto found = cache.find (key); found != cache.end())
            return found->second;
        return cache[key] = load (kits.getChildFile (relative), sampleRate);
    }

private:
    std::vector<float> load (const juce::File& file, double sampleRate)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            throw std::runtime_error ("cannot read the drum sample " + file.getFullPathName().toStdString() +
                                      " (is hydrogen-data installed?)");
        const auto frames = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, frames);
        reader->read (&buffer, 0, frames, 0, true, true);

        std::vector<float> mono ((size_t) frames);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < frames; ++i)
                mono[(size_t) i] += buffer.getSample (c, i) / (float) buffer.getNumChannels();

        float peak = 0.0f;
        for (auto x : mono)
            peak = std::max (peak, std::abs (x));
        const auto start = std::find_if (mono.begin(), mono.end(), [&] (float x) { return std::abs (x) >= 0.02f * peak; });
        mono.erase (mono.begin(), start);

        if (std::abs (reader->sampleRate - sampleRate) < 0.5)
            return mono;
        const double speed = reader->sampleRate / sampleRate;
        std::vector<float> resampled ((size_t) std::ceil ((double) mono.size() / speed));
        mono.resize (mono.size() + 8, 0.0f); // the interpolator reads a little ahead
        juce::LagrangeInterpolator interpolator;
        interpolator.process (speed, mono.data(), resampled.data(), (int) resampled.size());
        return resampled;
    }

    juce::File kits;
    juce::AudioFormatManager formats;
    std::map<juce::String, std::vector<float>> cache;
};

//==============================================================================
// The loops, written as step patterns. One character per step: '.' a rest,
// 'g' a ghost note, 's' soft, 'x' a normal stroke, 'X' an accent; spaces and
// '|' are only for reading. A pattern shorter than the loop repeats.

struct Track
{
    Drum drum;
    const char* steps;
    int perBeat = 4; // 4 sixteenths, 6 sixteenth triplets, 8 thirty-seconds
};

struct LoopSpec
{
    const char* name;
    const char* genre;
    double bpm;
    int bars;
    double swing;   // where the off sixteenth of each pair falls: 0.5 straight, 0.67 a triplet shuffle
    double humanMs; // strokes off the grid by up to this, the downbeat aside
    double leadIn;  // silence before the downbeat
    double tail;    // the file runs on this long past the last bar
    bool wrap;      // the ring past the last bar folded onto the start, as a seamless loop
    double acid;    // the tempo an ACID chunk states; 0 for none
    double sampleRate;
    int channels;
    int bits;
    std::vector<Track> tracks;
};

float velocityOf (char c)
{
    switch (c)
    {
    case 'g':
        return 0.25f;
    case 's':
        return 0.5f;
    case 'x':
        return 0.8f;
    case 'X':
        return 1.0f;
    default:
        return 0.0f;
    }
}

// clang-format off
const std::vector<LoopSpec>& loopSpecs()
{
    static const std::vector<LoopSpec> specs {
        // Boom-bap: swung sixteenth hats, kicks pushed off the beat, loose hands.
        { "boombap-90-2bar", "boom-bap", 90.0, 2, 0.6, 6.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick, "X......x..X.....|X......x..X..x.." }, { snare, "....X.......X..." },
            { hatClosed, "xsxsxsxsxsxsxsxs" } } },
        { "boombap-84-1bar-lead", "boom-bap", 84.0, 1, 0.62, 5.0, 0.25, 0.0, false, 0.0, 48000.0, 1, 24,
          { { kick, "X.....x...X..x.." }, { snare, "....X..g....X..." }, { hatClosed, "x.s.x.s.x.s.x.sx" } } },
        { "boombap-95-4bar-acid", "boom-bap", 95.0, 4, 0.58, 4.0, 0.0, 0.0, false, 95.0, 44100.0, 2, 24,
          { { kick, "X.........X.....|X......x..X....x|X.........X.....|X......x..X.x..." },
            { snare, "....X.......X...|....X.......X..g|....X.......X...|....X.......X.X." },
            { hatClosed, "x.x.x.x.x.x.x.x." }, { hatOpen, "..............s.|................" } } },
        { "lofi-78-2bar", "boom-bap", 78.0, 2, 0.64, 8.0, 0.0, 0.0, false, 0.0, 44100.0, 1, 24,
          { { kick, "X.....x.....X...|X.......x.X....." }, { snare, "....X.......X..g" },
            { hatClosed, "xsxsxsxsxsxsxsxs" } } },

        // Dembow: the kick on every beat, the snare's 3+3+2 answer.
        { "dembow-96-1bar", "dembow", 96.0, 1, 0.5, 0.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick808Short, "X...X...X...X..." }, { snare808, "...x..x....x..x." }, { hat808, "x.s.x.s.x.s.x.s." } } },
        { "dembow-100-2bar-tail", "dembow", 100.0, 2, 0.5, 2.0, 0.0, 0.4, false, 0.0, 48000.0, 1, 16,
          { { kick808, "X...X...X...X..." }, { snare808, "...x..x....x..x.|...x..x....x.xx." }, { rim808, "..s...s...s...s." },
            { hat808, "s.s.s.s.s.s.s.s." } } },
        { "dembow-92-4bar-acid", "dembow", 92.0, 4, 0.5, 0.0, 0.0, 0.0, false, 92.0, 48000.0, 2, 24,
          { { kick808Short, "X...X...X...X..." }, { clap808, "...x..x....x..x." }, { shaker808, "sgsgsgsgsgsgsgsg" } } },

        // Trap: an 808 that rings, a clap on three, hats in sixteenths with
        // thirty-second and triplet rolls.
        { "trap-140-2bar-rolls", "trap", 140.0, 2, 0.5, 0.0, 0.0, 0.6, false, 0.0, 44100.0, 2, 24,
          { { kick808, "X......X..X.....|X.........X..X.." }, { clap808, "........X......." },
            { hat808, "x.s.x.s.x.s.x.s.x.s.x.s.x.s.xsxs|x.s.x.s.x.s.x.s.x.s.x.s.........", 8 },
            { hat808, "........................|..................xsxsxs", 6 } } },
        { "trap-130-1bar-wrap", "trap", 130.0, 1, 0.5, 0.0, 0.0, 0.0, true, 0.0, 48000.0, 1, 16,
          { { kick808, "X.........X....." }, { clap808, "........X......." },
            { hat808, "x.s.x.s.x.s.x.s.x.s.xsxsx.s.x.s.", 8 } } },
        { "trap-150-4bar-lead", "trap", 150.0, 4, 0.5, 0.0, 0.18, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick808, "X.....X...X.....|X.........X.X...|X.....X...X.....|X.......X...X..." },
            { snare808, "........X.......|........X.......|........X.......|........X.....x." },
            { hat808, "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.xxxx|x.x.x.x.x.x.x.x.|x.x.x.x.xxxxxxxx" },
            { openHat808, "..............s.|................" } } },
        { "trap-145-1bar-acid", "trap", 145.0, 1, 0.5, 0.0, 0.0, 0.0, false, 145.0, 44100.0, 2, 24,
          { { kick808, "X.......X.X....." }, { clap808, "........X......." },
            { hat808, "x.s.x.s.x.s.x.s.|x.s.x.s.........", 8 }, { hat808, "............|......xsxsxs", 6 } } },

        // Drill: half time with the skipped snare (beat 3 and late in beat 4),
        // triplet hats with a short roll, sparse kicks on the triplets under a
        // long 808 tail. Its pulse is as much 71 as 142 (half time): the ACID
        // chunk states it.
        { "drill-142-2bar-acid", "drill", 142.0, 2, 0.5, 0.0, 0.0, 0.5, false, 142.0, 44100.0, 2, 24,
          { { kick808, "X.........x.............|X...............x...x...", 6 },
            { snare808, "............X.........x.|............X........x..", 6 },
            { hat808, "xssxssxssxss|xssx..xss.ss", 3 },
            { hat808, "........................|.........sss............", 6 } } },
        // Trap with soft sixteenth-triplet hat rolls into beat 4 and the turnaround.
        { "trap-140-4bar-triplet-rolls", "trap", 140.0, 4, 0.5, 0.0, 0.0, 0.0, false, 0.0, 48000.0, 2, 24,
          { { kick808, "X......X..X.....|X.........X..X..|X......X..X.....|X.....X...X....." },
            { clap808, "........X......." },
            { hat808, "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.....|x.x.x.x.x.x.x.x.|x.x.x.x........." },
            { hat808, "........................|..................ssssss|........................|............ssssssssssss", 6 } } },
        // Trap-soul: slow, soft sixteenth hats with one short roll, the clap on 2 and 4.
        { "rapmelodico-80-2bar", "melodic rap", 80.0, 2, 0.5, 3.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick808, "X......x........|X.........x....." },
            { clap808, "....x.......x..." },
            { hat808, "sgsgsgsgsgsgsgsg|sgsgsgsgsgsg...." },
            { hat808, "........................|..................sgsgsg", 6 } } },
        // Latin pop over the dembow: the kit's kick on 1 and 3 and snare on 2
        // and 4, the clave's 3+3+2 answer, a shaker in sixteenths.
        { "poplatino-100-2bar", "latin pop", 100.0, 2, 0.5, 3.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick, "X.......X......." },
            { snare, "....x.......x..." },
            { rim808, "...x..x....x..x." },
            { shaker808, "sgsgsgsgsgsgsgsg" } } },

        // House: four on the floor, claps on two and four, open hats between.
        { "house-124-1bar", "house", 124.0, 1, 0.5, 0.0, 0.0, 0.0, false, 0.0, 44100.0, 1, 16,
          { { kick808Short, "X...X...X...X..." }, { handClap, "....x.......x..." }, { hatOpen, "..x...x...x...x." },
            { shaker808, "sgsgsgsgsgsgsgsg" } } },
        { "house-128-2bar-tail", "house", 128.0, 2, 0.54, 0.0, 0.0, 0.3, false, 0.0, 48000.0, 2, 24,
          { { kick808Short, "X...X...X...X..." }, { clap808, "....x.......x..." }, { openHat808, "..x...x...x...x." },
            { hat808, "s.g.s.g.s.g.s.g.|s.g.s.g.s.g.sgsg" } } },
        { "house-122-4bar-acid", "house", 122.0, 4, 0.5, 0.0, 0.0, 0.0, false, 122.0, 44100.0, 2, 16,
          { { kick, "X...X...X...X..." }, { handClap, "....x.......x..." }, { hatOpen, "..x...x...x...x." },
            { ride, "s.s.s.s.s.s.s.s.|s.s.s.s.s.s.s.s.|s.s.s.s.s.s.s.s.|s.s.s.s.s.s.sss." } } },

        // Rock: kit played by hand, crashes and a tom fill to turn the loop round.
        { "rock-110-1bar", "rock", 110.0, 1, 0.5, 3.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick, "X.....x.X......." }, { snare, "....X.......X..." }, { hatClosed, "x.x.x.x.x.x.x.x." } } },
        { "rock-140-2bar-crash", "rock", 140.0, 2, 0.5, 3.0, 0.0, 0.8, false, 0.0, 48000.0, 2, 16,
          { { kick, "X.....x.X.x.....|X.....x.X......." }, { snare, "....X.......X...|....X.......X.XX" },
            { crash, "X...............|................" }, { ride, "..x.x.x.x.x.x.x.|x.x.x.x.x.x.x..." } } },
        { "rock-165-4bar-lead", "rock", 165.0, 4, 0.5, 2.0, 0.1, 0.0, false, 0.0, 44100.0, 1, 24,
          { { kick, "X.......X.x.....|X.......X.......|X.......X.x.....|X.......X......." },
            { snare, "....X.......X...|....X.......X...|....X.......X...|....X..........." },
            { hatClosed, "x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.|x.x.x.x.x.x.x.x.|x.x.x.x.x.x....." },
            { tomHigh, "................|................|................|............x..." },
            { tomFloor, "................|................|................|..............XX" } } },

        // Funk: ghost notes around the backbeat, sixteenth hats with an open one.
        { "funk-100-1bar-ghosts", "funk", 100.0, 1, 0.5, 4.0, 0.0, 0.0, false, 0.0, 48000.0, 2, 24,
          { { kick, "X..x..X...x..x.." }, { snare, "..g.X..g.g..X.g." }, { hatClosed, "xsxsxsxsxsxs.sxs" }, { hatOpen, "............s..." } } },
        { "funk-108-2bar-lead", "funk", 108.0, 2, 0.52, 4.0, 0.3, 0.0, false, 0.0, 44100.0, 1, 16,
          { { kick, "X.x...x...x..x..|X.x...x..x...x.." }, { snare, ".g..X..g.g.gX..g|.g..X..g.g..X.gX" },
            { hatClosed, "x.x.x.x.x.x.x.x." } } },
        { "funk-96-4bar", "funk", 96.0, 4, 0.55, 5.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick, "X..x....x.x...x.|X..x....x.x.....|X..x....x.x...x.|X..x....x..x.x.." },
            { snare, "....X.g..g..X.g.|....X.g..g..X..g|....X.g..g..X.g.|....X.g..g..X.XX" },
            { hatClosed, "xsxsxsxsxsxsxsxs" } } },

        // Drum and bass: the two-step at speed, ghosted snares, ride or hats.
        { "dnb-174-2bar", "drum and bass", 174.0, 2, 0.5, 2.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 16,
          { { kick, "X.........X.....|X.........X..x.." }, { snare, "....X..g....X...|....X..g....X..g" },
            { hatClosed, "x.x.x.x.x.x.x.x." } } },
        { "dnb-172-4bar-tail", "drum and bass", 172.0, 4, 0.5, 2.0, 0.0, 0.5, false, 0.0, 48000.0, 2, 24,
          { { kick, "X.........X.....|X.......X.X.....|X.........X.....|X.......X...x..." },
            { snare, "....X.......X...|....X..g....X..g|....X.......X...|....X..g....X.XX" },
            { ride, "x.x.x.x.x.x.x.x." } } },
        { "dnb-176-1bar", "drum and bass", 176.0, 1, 0.5, 0.0, 0.0, 0.0, false, 0.0, 44100.0, 1, 16,
          { { kick808Short, "X.........X....." }, { snare808, "....X.......X..." }, { hat808, "x.s.x.s.x.s.x.s." } } },

        // Ballad: side stick and soft eighths, room to breathe.
        { "ballad-70-1bar", "ballad", 70.0, 1, 0.5, 5.0, 0.0, 0.0, false, 0.0, 44100.0, 2, 24,
          { { kick, "X.......X.x....." }, { sideStick, "....x.......x..." }, { hatClosed, "s.s.s.s.s.s.s.s." } } },
        { "ballad-76-2bar-lead-tail", "ballad", 76.0, 2, 0.5, 5.0, 0.4, 0.6, false, 0.0, 48000.0, 1, 16,
          { { kick, "X.......X.......|X.......X.x....." }, { snare, "....x.......x...|....x.......x..." },
            { ride, "s.s.s.s.s.s.s.s." }, { crash, "x...............|................" } } },
        { "ballad-80-4bar-acid", "ballad", 80.0, 4, 0.5, 4.0, 0.0, 0.0, false, 80.0, 44100.0, 2, 16,
          { { kick, "X.......X.x....." }, { sideStick, "....x.......x..." }, { hatClosed, "s.g.s.g.s.g.s.g." },
            { tomLow, "................|................|................|..........s.s..." } } },
    };
    return specs;
}
// clang-format on

// The strokes of one loop: time (from the downbeat), drum and velocity.
struct Stroke
{
    double time;
    Drum drum;
    float velocity;
};

std::vector<Stroke> strokesOf (const LoopSpec& spec)
{
    std::vector<Stroke> strokes;
    juce::Random jitter (juce::String (spec.name).hashCode64());
    const double beatSeconds = 60.0 / spec.bpm;
    for (const auto& track : spec.tracks)
    {
        juce::String steps (track.steps);
        steps = steps.removeCharacters (" |");
        const int total = spec.bars * 4 * track.perBeat;
        if (steps.isEmpty() || total % steps.length() != 0)
            throw std::logic_error (std::string ("a pattern of ") + spec.name + " does not divide its loop");
        for (int i = 0; i < total; ++i)
        {
            const float velocity = velocityOf ((char) steps[i % steps.length()]);
            if (velocity <= 0.0f)
                continue;
            double beat = (double) i / track.perBeat;
            if (track.perBeat == 4 && i % 2 == 1)
                beat = (i - 1) / 4.0 + spec.swing * 0.5;
            double time = beat * beatSeconds;
            if (i > 0)
                time += (2.0 * jitter.nextDouble() - 1.0) * spec.humanMs / 1000.0;
            strokes.push_back ({ time, track.drum, velocity });
        }
    }
    std::sort (strokes.begin(), strokes.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
    return strokes;
}

bool isKick (Drum drum)
{
    return drum == kick || drum == kick808 || drum == kick808Short;
}

// The kick drum's strokes: where a producer puts the 808.
std::vector<double> kicksOf (const std::vector<Stroke>& strokes, double leadIn)
{
    std::vector<double> kicks;
    for (const auto& stroke : strokes)
        if (isKick (stroke.drum))
            kicks.push_back (stroke.time + leadIn);
    return kicks;
}

// Strokes 30 ms apart or less are one onset to a listener and to any detector.
std::vector<double> onsetsOf (const std::vector<Stroke>& strokes, double leadIn)
{
    std::vector<double> onsets;
    for (const auto& stroke : strokes)
        if (onsets.empty() || stroke.time + leadIn - onsets.back() > 0.03)
            onsets.push_back (stroke.time + leadIn);
    return onsets;
}

juce::AudioBuffer<float> render (const LoopSpec& spec, const std::vector<Stroke>& strokes, SampleBank& bank)
{
    const double sr = spec.sampleRate;
    const double loopSeconds = spec.bars * 240.0 / spec.bpm;
    const auto fileFrames = (int) std::llround ((spec.leadIn + loopSeconds + spec.tail) * sr);
    const auto loopEnd = (int) std::llround ((spec.leadIn + loopSeconds) * sr);
    // Room for every ring, folded back or cut afterwards.
    juce::AudioBuffer<float> mix (spec.channels, fileFrames + (int) (4.0 * sr));
    mix.clear();

    for (size_t s = 0; s < strokes.size(); ++s)
    {
        const auto& stroke = strokes[s];
        const auto& sound = sounds[stroke.drum];
        juce::String file (sound.file);
        if (file.contains ("*"))
            file = file.replace ("*", layerFor (stroke.velocity));
        const auto& sample = bank.get (file, sr);

        // A hi-hat closing, or the next 808, stops the one still ringing.
        auto length = (int) sample.size();
        const auto start = (int) std::llround ((spec.leadIn + stroke.time) * sr);
        if (sound.chokeGroup != 0)
            for (size_t n = s + 1; n < strokes.size(); ++n)
                if (sounds[strokes[n].drum].chokeGroup == sound.chokeGroup)
                {
                    length = std::min (length, (int) std::llround ((spec.leadIn + strokes[n].time) * sr) - start);
                    break;
                }

        const float gain = sound.level * (file.contains ("GMRockKit") ? 0.6f + 0.4f * stroke.velocity : stroke.velocity);
        const float angle = (sound.pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
        const float pans[2] = { std::cos (angle) * juce::MathConstants<float>::sqrt2,
                                std::sin (angle) * juce::MathConstants<float>::sqrt2 };
        const int fade = std::max (1, (int) (0.004 * sr)); // a choke still takes a few ms
        for (int c = 0; c < spec.channels; ++c)
        {
            const float g = spec.channels == 2 ? gain * pans[c] : gain;
            auto* out = mix.getWritePointer (c);
            for (int i = 0; i < length && start + i < mix.getNumSamples(); ++i)
            {
                const float release = i > length - fade ? (float) (length - i) / (float) fade : 1.0f;
                out[start + i] += g * release * sample[(size_t) i];
            }
        }
    }

    // A seamless loop carries what rings past its end at its start.
    if (spec.wrap)
        for (int c = 0; c < spec.channels; ++c)
            mix.addFrom (c, (int) std::llround (spec.leadIn * sr), mix, c, loopEnd, mix.getNumSamples() - loopEnd);

    juce::AudioBuffer<float> file (spec.channels, fileFrames);
    for (int c = 0; c < spec.channels; ++c)
        file.copyFrom (c, 0, mix, c, 0, fileFrames);
    // A file that runs on past the bars is faded out at its very end.
    if (spec.tail > 0.0)
        file.applyGainRamp (fileFrames - (int) (0.02 * sr), (int) (0.02 * sr), 1.0f, 0.0f);
    const float peak = file.getMagnitude (0, fileFrames);
    if (peak > 0.0f)
        file.applyGain (0.89f / peak); // one decibel below full scale, as a bounce is normalised
    return file;
}

void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, const LoopSpec& spec)
{
    juce::StringPairArray metadata;
    if (spec.acid > 0.0)
    {
        metadata.set (juce::WavAudioFormat::acidTempo, juce::String (spec.acid));
        metadata.set (juce::WavAudioFormat::acidBeats, juce::String (4 * spec.bars));
        metadata.set (juce::WavAudioFormat::acidNumerator, "4");
        metadata.set (juce::WavAudioFormat::acidDenominator, "4");
    }
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    if (! stream->openedOk())
        throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), spec.sampleRate, (unsigned int) spec.channels, spec.bits, metadata, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

const char* truthHeader = "name,genre,bpm,bars,lead_in,tail,wrapped,acid_tempo,sample_rate,channels,bits";

} // namespace

juce::File defaultKitFolder()
{
    return juce::File ("/usr/share/hydrogen/data/drumkits");
}

std::vector<std::string> loopNames()
{
    std::vector<std::string> names;
    for (const auto& spec : loopSpecs())
        names.push_back (spec.name);
    return names;
}

std::vector<LoopTruth> writeCorpus (const juce::File& folder, const juce::File& kits)
{
    if (! folder.createDirectory())
        throw std::runtime_error ("cannot create " + folder.getFullPathName().toStdString());

    SampleBank bank (kits);
    std::vector<LoopTruth> corpus;
    juce::String truthCsv = juce::String (truthHeader) + "\n", onsetCsv = "name,seconds\n", kickCsv = "name,seconds\n";
    for (const auto& spec : loopSpecs())
    {
        const auto strokes = strokesOf (spec);
        writeWav (folder.getChildFile (juce::String (spec.name) + ".wav"), render (spec, strokes, bank), spec);

        LoopTruth truth { spec.name, spec.genre, spec.bpm,        spec.bars,     spec.leadIn, spec.tail,
                          spec.wrap, spec.acid,  spec.sampleRate, spec.channels, spec.bits,   onsetsOf (strokes, spec.leadIn),
                          {} };
        truth.kicks = kicksOf (strokes, spec.leadIn);
        truthCsv << truth.name << "," << truth.genre << "," << truth.bpm << "," << truth.bars << "," << truth.leadIn << "," << truth.tail
                 << "," << (truth.wrapped ? 1 : 0) << "," << truth.acidTempo << "," << truth.sampleRate << "," << truth.channels << ","
                 << truth.bits << "\n";
        for (const double onset : truth.onsets)
            onsetCsv << truth.name << "," << juce::String (onset, 6) << "\n";
        for (const double k : truth.kicks)
            kickCsv << truth.name << "," << juce::String (k, 6) << "\n";
        corpus.push_back (std::move (truth));
    }
    if (! folder.getChildFile ("truth.csv").replaceWithText (truthCsv) || ! folder.getChildFile ("onsets.csv").replaceWithText (onsetCsv) ||
        ! folder.getChildFile ("kicks.csv").replaceWithText (kickCsv))
        throw std::runtime_error ("cannot write the truth into " + folder.getFullPathName().toStdString());
    return corpus;
}

const LoopTruth* truthNamed (const std::vector<LoopTruth>& corpus, const std::string& name)
{
    for (const auto& truth : corpus)
        if (truth.name == name)
            return &truth;
    return nullptr;
}

std::vector<LoopTruth> readCorpus (const juce::File& folder)
{
    juce::StringArray truthLines, onsetLines, kickLines;
    truthLines.addLines (folder.getChildFile ("truth.csv").loadFileAsString());
    onsetLines.addLines (folder.getChildFile ("onsets.csv").loadFileAsString());
    kickLines.addLines (folder.getChildFile ("kicks.csv").loadFileAsString());
    if (truthLines.isEmpty() || truthLines[0] != truthHeader)
        throw std::runtime_error ("no loop corpus in " + folder.getFullPathName().toStdString());

    std::vector<LoopTruth> corpus;
    for (int i = 1; i < truthLines.size(); ++i)
    {
        const auto f = juce::StringArray::fromTokens (truthLines[i], ",", "");
        if (f.size() < 11)
            continue;
        LoopTruth truth;
        truth.name = f[0].toStdString();
        truth.genre = f[1].toStdString();
        truth.bpm = f[2].getDoubleValue();
        truth.bars = f[3].getIntValue();
        truth.leadIn = f[4].getDoubleValue();
        truth.tail = f[5].getDoubleValue();
        truth.wrapped = f[6] == "1";
        truth.acidTempo = f[7].getDoubleValue();
        truth.sampleRate = f[8].getDoubleValue();
        truth.channels = f[9].getIntValue();
        truth.bits = f[10].getIntValue();
        for (int j = 1; j < onsetLines.size(); ++j)
            if (onsetLines[j].upToFirstOccurrenceOf (",", false, false) == f[0])
                truth.onsets.push_back (onsetLines[j].fromFirstOccurrenceOf (",", false, false).getDoubleValue());
        for (int j = 1; j < kickLines.size(); ++j)
            if (kickLines[j].upToFirstOccurrenceOf (",", false, false) == f[0])
                truth.kicks.push_back (kickLines[j].fromFirstOccurrenceOf (",", false, false).getDoubleValue());
        corpus.push_back (std::move (truth));
    }
    return corpus;
}

int matchedOnsets (std::vector<double> found, const std::vector<double>& truth)
{
    std::sort (found.begin(), found.end());
    int matched = 0;
    size_t next = 0;
    for (const double onset : truth)
    {
        while (next < found.size() && found[next] < onset - 0.05)
            ++next;
        if (next < found.size() && found[next] <= onset + 0.05)
        {
            ++matched;
            ++next;
        }
    }
    return matched;
}

} // namespace tqcorpus
