// The harmony corpus benchmark's searches on the learned-on half: the
// finder's weights, the audio key profiles, and how much of each partial the
// audio chroma takes for an overtone.

#include "HarmonyCorpus.h"

namespace corpus
{

// Grid searches over the labelled excerpts, which print their findings instead of storing them.
// The chord margins are searched first, then a sweep of the seventh threshold reports how often
// sevenths are named rightly, and the phrase weights are searched last on top of the chosen
// margins, judged by the key score. Learning key profiles is a separate step that the hearing
// search repeats for every overtone setting, since different chroma gives different profiles. That
// search scores with default finder settings, so nothing found in the first searches reaches it.
void tune (const std::vector<Heard>& all)
{
    auto settings = tq::detail::FinderSettings {};
    const auto chordScore = [&] (const tq::detail::FinderSettings& s)
    {
        // MIDI (0) and audio (1) tallies are pooled before the quality is taken, unlike the phrase
        // search below, which adds two separate key scores.
        const auto t = score (all, s, true);
        Tally both = summed (t, 0);
        both.add (summed (t, 1));
        return std::tuple { both.quality(), both.quality(), (double) both.barsRight / std::max (both.bars, 1) };
    };
    double best = -1.0;
    for (double dim : { 0.0, 0.02, 0.04, 0.08, 1.0e9 })
        for (double aug : { 0.04, 0.08, 0.16, 1.0e9 })
            for (double seventh : { 0.0, 0.02, 0.04, 0.08, 1.0e9 })
                for (double major7 : { 0.0, 0.02, 0.04, 0.08, 1.0e9 })
                {
                    const double clear = 0.8;
                    auto s = settings;
                    s.diminishedMargin = dim, s.augmentedMargin = aug, s.seventhMargin = seventh, s.majorSeventhMargin = major7;
                    s.clearSeventh = clear;
                    const auto [value, quality, rootAndThird] = chordScore (s);
                    // Strictly greater, so on a tie the earlier combination stays. Taking settings
                    // over inside the loop is harmless, because every pass overwrites all five
                    // fields searched here.
                    if (value > best)
                    {
                        best = value;
                        settings = s;
                        std::cout << "chords: dim " << dim << " aug " << aug << " 7 " << seventh << " maj7 " << major7 << " clear " << clear
                                  << ": quality " << quality << ", root and third " << rootAndThird << ", quality + seventh " << value
                                  << "\n";
                    }
                }
    // How often a seventh named is labelled one, and a labelled one named,
    // with sevenths helping to find the root.
    for (double clear : { 0.4, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.5 })
    {
        auto s = settings;
        s.clearSeventh = clear;
        // Caps the margins just chosen for this report only: 1.0e9 becomes 0.04, while 0.02 stays.
        // The copy leaves the settings for the phrase search untouched.
        s.seventhMargin = std::min (s.seventhMargin, 0.04);
        s.majorSeventhMargin = std::min (s.majorSeventhMargin, 0.04);
        int named = 0, namedRight = 0, labelled = 0, found = 0;
        for (const auto& h : all)
        {
            if (h.half != 0)
                continue;
            const auto harmony = tq::detail::nameHarmony (h.heard, s);
            for (int bar = 0; bar < 4; ++bar)
                if (const auto label = readLabel (h.excerpt->bars[bar]))
                    for (const auto& c : harmony.chords)
                        if (c.bar == bar + 1)
                        {
                            const bool namedSeventh = c.colour != tq::ChordColour::triad,
                                       labelSeventh = label->colour > 0 && label->colour != (int) tq::ChordColour::triad;
                            named += namedSeventh ? 1 : 0;
                            labelled += labelSeventh ? 1 : 0;
                            // Right needs both the root and the exact colour, so a seventh of the
                            // wrong kind still counts as named but not as right.
                            const bool right = namedSeventh && c.root == label->root && (int) c.colour == label->colour;
                            namedRight += right ? 1 : 0;
                            found += right && labelSeventh ? 1 : 0;
                        }
        }
        const auto [value, quality, rootAndThird] = chordScore (s);
        std::cout << "sevenths, clear " << clear << ": named " << named << " (right " << namedRight << "), labelled " << labelled
                  << " (found " << found << "); quality + seventh " << value << "\n";
    }

    // Key scores are not comparable with the chord values above, so the best starts afresh.
    best = -1.0;
    const auto chosenChords = settings;
    for (double first : { 0.0, 0.025, 0.05 })
        for (double last : { 0.0, 0.025, 0.05 })
            for (double bookends : { 0.0, 0.05, 0.1, 0.2, 0.3, 0.4 })
                for (double minorBookends : { 0.0, 0.05, 0.1, 0.2, 0.3 })
                    for (double cadence : { 0.0, 0.025, 0.05, 0.1 })
                    {
                        auto s = chosenChords;
                        s.firstChord = first, s.lastChord = last, s.bookends = bookends, s.minorBookends = minorBookends,
                        s.cadence = cadence;
                        const auto t = score (all, s, true);
                        const double value = summed (t, 0).key() + summed (t, 1).key();
                        std::cout << "phrase: first " << first << " last " << last << " both " << bookends << " minor " << minorBookends
                                  << " cadence " << cadence << ": key MIDI " << summed (t, 0).key() << ", audio " << summed (t, 1).key()
                                  << (value > best + 1.0e-9 ? "  best so far" : "") << "\n";
                        // Raised only after printing, as the line above compares with the best
                        // before this pass.
                        best = std::max (best, value);
                    }
}

// Sums the chroma of one kind's learned-on excerpts, turned so that the root sits at index 0, and
// returns the major profile first, then the minor.
std::pair<tq::detail::Chroma, tq::detail::Chroma> learnProfiles (const std::vector<Heard>& all, int kind)
{
    std::array<tq::detail::Chroma, 2> mean {};
    for (const auto& h : all)
    {
        if (h.kind != kind || h.half != 0 || h.variant == "drums")
            continue;
        tq::detail::Chroma v {};
        double total = 0.0;
        // The root evens out strong and weak pitch classes: 0.81 and 0.01 become 0.9 and 0.1. The
        // total then gives each excerpt the same weight.
        for (size_t i = 0; i < 12; ++i)
            total += v[i] = std::sqrt (h.heard.whole[i]);
        // Silent excerpts would divide by zero; written this way the test also skips a NaN.
        if (! (total > 0.0))
            continue;
        for (int step = 0; step < 12; ++step)
            mean[h.excerpt->minor ? 1 : 0][(size_t) step] += v[(size_t) ((h.excerpt->root + step) % 12)] / total;
    }
    for (auto& profile : mean)
    {
        // Scaling the peak to 1 makes dividing by the number of excerpts needless. A mode without
        // excerpts stays all zeros.
        const double top = *std::max_element (profile.begin(), profile.end());
        for (double& x : profile)
            x = top > 0.0 ? x / top : 0.0;
    }
    return { mean[0], mean[1] };
}

juce::String profileText (const tq::detail::Chroma& profile)
{
    juce::String text;
    for (double x : profile)
        text << juce::String (x, 4) << ", ";
    return text.dropLastCharacters (2);
}

void tuneHearing (const std::vector<Excerpt>& excerpts, const juce::File& folder, const std::map<juce::String, int>& songIndex)
{
    std::vector<tq::detail::HearingSettings> choices;
    {
        tq::detail::HearingSettings none;
        none.overtoneLevel = 0.0;
        choices.push_back (none);
    }
    for (double level : { 0.2, 0.3, 0.4, 0.5 })
        for (double falloff : { 0.0, 0.5 })
            for (double tolerance : { 0.2, 0.3, 0.45 })
                for (bool octaves : { false, true })
                {
                    tq::detail::HearingSettings s;
                    s.overtoneLevel = level, s.overtoneFalloff = falloff, s.overtoneTolerance = tolerance, s.octaveOvertones = octaves;
                    choices.push_back (s);
                }
    for (const auto& hearing : choices)
    {
        std::vector<Heard> heard;
        for (const auto& e : excerpts)
        {
            // "song_12_piano.mid" gives "piano" here and "song_12_piano.wav" below.
            const auto variant = e.file.fromLastOccurrenceOf ("_", false, false).upToFirstOccurrenceOf (".", false, false);
            // Splitting by song keeps all variants of a song in the same half. A song missing from
            // the index throws.
            if (songIndex.at (e.song) % 2 != 0 || variant == "drums")
                continue;
            const auto file = folder.getChildFile (e.file.upToLastOccurrenceOf (".", false, false) + ".wav");
            // Kind 1 and half 0 must match what learnProfiles and the tally below select. The
            // entry points into excerpts, which outlives this list; missing recordings are passed
            // over.
            if (file.existsAsFile())
                heard.push_back ({ &e, 1, 0, variant, tq::detail::hearAudio (file, e.bpm, hearing) });
        }
        const auto [major, minor] = learnProfiles (heard, 1);
        tq::detail::FinderSettings s;
        s.audioMajor = major, s.audioMinor = minor;
        const auto t = summed (score (heard, s), 1);
        std::cout << "hearing: level " << hearing.overtoneLevel << " falloff " << hearing.overtoneFalloff << " tolerance "
                  << hearing.overtoneTolerance << " octaves " << (hearing.octaveOvertones ? 1 : 0) << ": key " << t.key() << "; "
                  << t.confusion() << "\n";
    }
}

} // namespace corpus
