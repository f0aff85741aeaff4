// The harmony corpus benchmark's scores: the labels read, the MIREX key
// score, the classic key-profile correlation, and the tallies by kind, half
// and variant.

#include "HarmonyCorpus.h"

namespace corpus
{

// Splits the label at the colon and ignores what follows a slash. "Bb:min7" gives the letter B
// (index 11) with a shift of -1, so root 10, a minor chord, and the extension "7" for the seventh.
std::optional<Label> readLabel (const juce::String& label)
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
    Label read;
    // The added 12 keeps a lowered C in range: "Cb" is (0 - 1 + 12) % 12 = 11, where a plain
    // remainder would be negative.
    read.root = (index + shift + 12) % 12;
    // This flag tells only the third, so diminished chords count as minor here and are told apart
    // by the quality below.
    read.minor = quality.startsWith ("min") || quality.startsWith ("dim") || quality.startsWith ("hdim");
    read.quality = quality.startsWith ("hdim") || quality.startsWith ("dim") ? tq::ChordQuality::diminished
                   : quality.startsWith ("aug")                              ? tq::ChordQuality::augmented
                   : read.minor                                              ? tq::ChordQuality::minor
                                                                             : tq::ChordQuality::major;
    auto extension = quality;
    // The first prefix that matches ends the loop, so "minmaj" has to stand before "min":
    // "minmaj7" would otherwise leave "maj7" instead of "7". A bare "7" matches no prefix and
    // stays whole.
    for (const char* prefix : { "hdim", "minmaj", "min", "maj", "dim", "aug" })
        if (extension.startsWith (prefix))
        {
            extension = extension.substring ((int) std::strlen (prefix));
            break;
        }
    // Tested on the whole quality before the extension is looked at: "dim7" leaves "7" and would
    // pass for an ordinary seventh, as "hdim7" rightly does.
    if (quality == "dim7")
        read.colour = -1;
    else if (quality.startsWith ("maj7") || quality.startsWith ("maj9") || quality.startsWith ("minmaj7"))
        read.colour = (int) tq::ChordColour::majorSeventh;
    else if (extension.startsWith ("7") || extension.startsWith ("9") || extension.startsWith ("11") || extension.startsWith ("13"))
        read.colour = (int) tq::ChordColour::seventh;
    return read;
}

double mirex (int root, bool minor, int trueRoot, bool trueMinor)
{
    if (root == trueRoot && minor == trueMinor)
        return 1.0;
    // Both directions count. Against a true C (0), G gives (7 - 0 + 12) % 12 = 7 by the first test
    // and F gives (0 - 5 + 12) % 12 = 7 by the second.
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

// Correlates all 24 keys and keeps the highest. A tie stays with the key tried first, so major
// goes before minor and a lower root before a higher one.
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
            // Reading from the rotation onwards sets the candidate tonic against the profile's
            // first entry: for root 9, i = 3 reads pitch class 0.
            const double x = a[(size_t) ((i + rotation) % 12)] - ma, y = b[(size_t) i] - mb;
            ab += x * y, aa += x * x, bb += y * y;
        }
        // Weights that are all equal, as in silence, have no variance to divide by. Every key then
        // gets -1, which still beats the starting -2, and the answer is C major.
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

// Counts semitones from the true tonic up to the found one. The classes agree with the cases of
// mirex, so the confusion shares explain the key score.
Relation relationOf (int root, bool minor, int trueRoot, bool trueMinor)
{
    const int step = (root - trueRoot + 12) % 12;
    if (minor == trueMinor)
        return step == 0 ? same : step == 5 || step == 7 ? fifth : other;
    if (step == 0)
        return parallel;
    // The minor tonic lies three semitones under the major one.
    return step == (minor ? 9 : 3) ? relative : other;
}

// Works on what was already heard, so one hearing of the corpus can be scored under many settings;
// only the naming is repeated.
Tallies score (const std::vector<Heard>& all, const tq::detail::FinderSettings& settings, bool tunedHalfOnly)
{
    Tallies tallies;
    for (const auto& h : all)
    {
        if (tunedHalfOnly && h.half != 0)
            continue;
        const auto& e = *h.excerpt;
        const auto found = tq::detail::nameHarmony (h.heard, settings);
        const auto classic = krumhanslKey (h.heard.whole);
        // The entry is created at its first excerpt, so a combination that was never heard has no
        // key in the map and callers must allow for that.
        auto& t = tallies[{ h.kind, h.half, h.variant }];
        ++t.excerpts;
        t.ours += mirex (found.key.root, found.key.minor, e.root, e.minor);
        t.classic += mirex (classic.first, classic.second, e.root, e.minor);
        const auto relation = relationOf (found.key.root, found.key.minor, e.root, e.minor);
        ++t.relations[(size_t) relation];
        // A relative counts as 1 instead of 0.3; any other answer keeps its own score.
        t.relativeKnown += relation == relative ? 1.0 : mirex (found.key.root, found.key.minor, e.root, e.minor);
        bool tonic = false, relativeTonic = false;
        const int relativeRoot = (e.root + (e.minor ? 3 : 9)) % 12;
        // Looks for the tonic chords by root and third alone, over the labels that can be read. An
        // excerpt with neither chord counts as without tonic but not as relative only.
        for (const auto& text : e.bars)
            if (const auto label = readLabel (text))
            {
                tonic = tonic || (label->root == e.root && label->minor == e.minor);
                relativeTonic = relativeTonic || (label->root == relativeRoot && label->minor != e.minor);
            }
        t.withoutTonic += tonic ? 0 : 1;
        t.relativeTonicOnly += ! tonic && relativeTonic ? 1 : 0;
        // Labels are indexed from 0 while the found chords number their bars from 1. A bar whose
        // label cannot be read enters no count.
        for (int bar = 0; bar < 4; ++bar)
            if (const auto label = readLabel (e.bars[bar]))
            {
                ++t.bars;
                // A label with colour -1 still counts for root and quality but stays out of the
                // seventh's share, above and below the line.
                const bool counted = label->colour >= 0;
                t.coloured += counted ? 1 : 0;
                // A wrong root earns nothing in any of the three counts, though the bar has
                // already been added to the total.
                for (const auto& c : found.chords)
                    if (c.bar == bar + 1 && c.root == label->root)
                    {
                        t.barsRight += c.minor == label->minor ? 1 : 0;
                        t.qualityRight += c.quality == label->quality ? 1 : 0;
                        t.colourRight += counted && c.quality == label->quality && (int) c.colour == label->colour ? 1 : 0;
                    }
            }
    }
    return tallies;
}

// Adds up sums and counts instead of averaging the groups' averages, so each excerpt weighs the
// same however large its group is.
Tally summed (const Tallies& tallies, int kind, int half)
{
    Tally all;
    for (const auto& [where, t] : tallies)
        if (std::get<0> (where) == kind && (half < 0 || std::get<1> (where) == half) && std::get<2> (where) != "drums")
            all.add (t);
    return all;
}

tq::detail::FinderSettings plainFinder()
{
    tq::detail::FinderSettings plain;
    // Margins this large are there to put every chord but the plain triads out of reach, and the
    // zero weights below take out the phrase. The other settings keep their defaults, so the
    // comparison shows what these two parts add.
    plain.diminishedMargin = plain.augmentedMargin = plain.seventhMargin = plain.majorSeventhMargin = 1.0e9;
    plain.firstChord = plain.lastChord = plain.bookends = plain.minorBookends = plain.cadence = 0.0;
    return plain;
}

} // namespace corpus
