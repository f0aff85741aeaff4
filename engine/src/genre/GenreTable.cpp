// The six genres as their producers write them, one row each: the
// progressions of each mode, the eight ideas' chord and bass parts, the
// topline's cells and register, and the groove of the demonstration drums.

#include "genre/GenreStyle.h"

namespace tq::genre
{
namespace
{

using Q = ChordQuality;
using C = ChordColour;
using P = ChordPattern;
using B = BassPattern;

// The key's chord on a degree as a bare triad, in the composer's four-voice
// shape (its scale's seventh), with an added ninth, and chords from outside.
constexpr Chord tri (int degree)
{
    // Q::key leaves the quality to the mode: tri (5) is a major chord in a minor pool and a minor
    // one in a major pool (Ab over C minor, Am over C major).
    return { degree, 0, Q::key, C::triad };
}
constexpr Chord sev (int degree)
{
    // The other fields stay at Chord's own defaults, so changing those defaults changes the boom
    // bap pools, the ones that use this helper.
    return Chord (degree);
}
constexpr Chord add9 (int degree)
{
    return { degree, 0, Q::key, C::add9 };
}
constexpr Chord sus2 (int degree)
{
    return { degree, 0, Q::sus2, C::triad };
}
constexpr Chord maj7 (int degree)
{
    return { degree, 0, Q::major, C::majorSeventh };
}
constexpr Chord major (int degree, int accidental = 0)
{
    // The accidental moves the root by semitones from the scale's degree, so the result depends on
    // the mode: major (6, -1) is Bb in C major but would be A in C minor.
    return { degree, accidental, Q::major, C::triad };
}
constexpr Chord dominant (int degree, int accidental = 0)
{
    return { degree, accidental, Q::major, C::seventh };
}
constexpr Chord minorOf (int degree, C colour = C::triad)
{
    return { degree, 0, Q::minor, colour };
}

// Minor: 0 i, 1 ii, 2 III, 3 iv, 4 v, 5 VI, 6 VII. Major: 0 I, 1 ii, 2 iii, 3 IV, 4 V, 5 vi, 6 vii.
constexpr Chord bII = major (1, -1); // the Phrygian flat second (Db over C minor)
// Over C minor this is G with a B natural, a semitone under the tonic, where tri (4) would be G
// minor. Placed last in a line it pulls back to the i as the loop restarts.
constexpr Chord V = major (4);       // the harmonic minor's major dominant
constexpr Chord V7 = dominant (4);
// Meant for major pools, like bVI. In a minor pool tri (6) already is this chord, without the
// accidental.
constexpr Chord bVII = major (6, -1); // borrowed from the minor in a major key
constexpr Chord bVI = major (5, -1);
// The root is the key's own fourth and the third falls: after tri (3) in C, A goes to Ab and on
// down to the G of tri (0).
constexpr Chord borrowedIv = minorOf (3); // the minor iv in a major key

// One-beat topline cells: "x" starts a note on that grid step.
const std::vector<Cell> trapSixteenths { { "x...", 4 }, { "x.x.", 3 }, { "..x.", 3 }, { "x..x", 3 }, { "...x", 2 },
                                         { "x.xx", 2 }, { "....", 3 }, { ".x.x", 1 }, { "xx..", 1 } };
// The string's length is the grid: cellOnsets divides the beat by it, so "x.x" lands at 0 and 2/3
// while "x..x" lands at 0 and 0.75. Keep one length within a list, or the topline leaves the
// loop's grid.
const std::vector<Cell> trapTriplets { { "x..", 3 }, { "x.x", 3 }, { "..x", 2 }, { "xxx", 2 }, { ".xx", 1 }, { "...", 3 } };
// The weights add up to 16 with 2 on the rest, so at busier 0 one beat in eight is drawn silent,
// against 3 in 14 for trapTriplets.
const std::vector<Cell> drillTriplets { { "x.x", 4 }, { "xxx", 3 }, { "..x", 3 }, { ".xx", 2 }, { "x..", 2 }, { "...", 2 } };
// The two heaviest cells in a row, "x..x" then "..x.", give notes at 0, 0.75 and 1.5: a tresillo,
// made likely but not fixed.
const std::vector<Cell> dembowSixteenths { { "x..x", 5 }, { "..x.", 4 }, { "x.x.", 3 }, { ".x.x", 2 },
                                           { "...x", 2 }, { "x...", 2 }, { "....", 2 }, { "xx.x", 1 } };
// The rest weighs most, 4 of 18. At busier 2, drawCells takes it from 16 down to 10, while "x.xx"
// climbs from 4 to 4 + 2 * 2 * 2 = 12.
const std::vector<Cell> relaxedSixteenths { { "x...", 3 }, { "..x.", 3 }, { "x.x.", 3 }, { "...x", 2 },
                                            { "x..x", 2 }, { "....", 4 }, { "x.xx", 1 } };
// At busier -2 the rest grows from 12 to 18 and "x.x." drops from 16 to 12; "x.xx" would fall to
// -4 but is held at 1, so it can still be drawn.
const std::vector<Cell> singingSixteenths { { "x...", 3 }, { "x.x.", 4 }, { "..x.", 2 }, { "x..x", 3 },
                                            { "....", 3 }, { "...x", 3 }, { ".x.x", 1 }, { "x.xx", 1 } };
const std::vector<Cell> hookSixteenths { { "x.x.", 4 }, { "x..x", 4 }, { "..x.", 3 }, { "x...", 3 },
                                         { "...x", 2 }, { "....", 2 }, { "xx.x", 1 } };
// firstPhrase redraws up to eight times until six beats hold five notes, then takes what it has,
// so a motif list needs enough cells with two or three notes.
const std::vector<Cell> singingTriplets { { "x.x", 3 }, { "x..", 3 }, { "..x", 2 }, { "...", 3 }, { "xxx", 1 } };
const std::vector<Cell> guideSixteenths { { "x...", 4 }, { "x.x.", 4 }, { "..x.", 3 }, { "....", 3 }, { "x..x", 2 } };
const std::vector<Cell> guideTresillo { { "x..x", 4 }, { "..x.", 3 }, { "x.x.", 2 }, { "....", 2 }, { "x...", 2 } };
const std::vector<Cell> guideTriplets { { "x..", 4 }, { "x.x", 3 }, { "..x", 2 }, { "...", 3 } };

// The hats go after the given hits, so the list is not in order of time: the hat at 0.0 follows
// the last drum.
std::vector<DemoHit> withHats (std::vector<DemoHit> drums, double step)
{
    // The limit is 3.99 because twelve added thirds may land a hair under 4.0 and put an extra hat
    // on the next downbeat. Steps of 0.25, 1/3 and 0.5 give 16, 12 and 8 hats.
    for (double t = 0.0; t < 3.99; t += step)
        drums.push_back ({ t, 0.35f, 0.05f });
    return drums;
}

// Rows must follow the order of the Genre values from trapGenre on, since genreStyle finds a row
// by subtraction and does not look at its genre field. A new genre needs a larger array, its row
// at the matching index and a new upper bound there.
std::array<GenreStyle, 6> makeRows()
{
    // The {} matters for the fields a row leaves alone: only drill sets demoTriplets and only boom
    // bap sets demoSwing.
    std::array<GenreStyle, 6> rows {};

    auto& trap = rows[0];
    trap.genre = trapGenre;
    trap.direction = 3;
    // Four chords to a line. Pool sizes differ (eight minor and seven major here, seven and six
    // for drill), so a choice must go by the pool's own size.
    trap.minorPool = { { tri (0), tri (0), tri (0), tri (0) }, { tri (0), tri (0), tri (5), tri (5) },
                       { tri (0), tri (5), tri (0), tri (5) }, { tri (0), tri (0), tri (3), tri (3) },
                       { tri (0), bII, tri (0), bII },         { tri (0), tri (0), tri (5), V },
                       { tri (0), tri (3), tri (5), V },       { tri (5), tri (3), tri (0), tri (0) } };
    trap.majorPool = { { tri (0), tri (0), tri (5), tri (5) }, { tri (5), tri (3), tri (0), tri (4) },
                       { tri (0), tri (2), tri (5), tri (3) }, { tri (0), tri (0), tri (3), tri (3) },
                       { tri (0), bVII, tri (3), tri (3) },    { tri (5), tri (5), tri (3), tri (3) },
                       { tri (3), tri (3), tri (0), tri (0) } };
    // otherPart counts through these modulo 8, so there must be eight. For recipe 0, take 1 moves
    // on by 1 + 3 to the arpUpDown part and take 2 by 1 + 6 to the last pluck. Two equal entries
    // could make a take repeat the idea's own part.
    trap.chordParts = { { { P::pad, 0, false, "pad" },
                          { P::arpUp, 0, false, "arpegio" },
                          { P::octaves, 0, false, "piano" },
                          { P::pluck, 0, false, "pluck" },
                          { P::arpUpDown, 0, false, "arpegio" },
                          { P::pad, 1, true, "campanas" },
                          { P::arpDown, 1, false, "arpegio" },
                          { P::pluck, 1, false, "pluck" } } };
    // The pattern is the same throughout, so takes differ by the two masks and the flag, which
    // keeps its default where left out. The bass moves with stride 5, the chords with 3: take 1 of
    // recipe 0 pairs chord part 4 with bass part 6.
    trap.bassParts = { { { B::held808, 0b0010, 0b0100 },
                         { B::held808, 0b1000, 0b0001, true },
                         { B::held808, 0, 0b1010 },
                         { B::held808, 0b0101, 0b1000, true },
                         { B::held808, 0b0010, 0b0110, true },
                         { B::held808, 0b1000, 0b0010 },
                         { B::held808, 0b0001, 0b1001 },
                         { B::held808, 0b1010, 0b0101, true } } };
    // The one row with the pentatonic flag on: off the strong beats, writeGenreMotif moves a note
    // the pentatonic leaves out one degree on in the line's direction. The range is not a hard
    // limit, as the last clamp allows two degrees below and one above.
    trap.topline = { 63, 82, true, trapSixteenths, trapTriplets, guideSixteenths, guideTriplets, 55, 74 };
    trap.demoBar = withHats ({ { 0.0, 1.0f, 0.95f }, { 1.75, 0.65f, 0.9f }, { 2.0, 0.9f, 0.15f }, { 2.5, 0.8f, 0.9f } }, 0.25);

    auto& drill = rows[1];
    drill.genre = drillGenre;
    drill.direction = 1;
    drill.minorPool = { { tri (0), tri (5), tri (6), tri (0) }, { tri (0), bII, tri (0), bII },   { tri (0), tri (0), tri (5), V },
                        { tri (0), tri (3), V, tri (0) },       { tri (0), tri (5), tri (3), V }, { tri (0), tri (0), bII, bII },
                        { tri (0), tri (6), tri (5), V } };
    // The fourth line climbs back to the tonic by whole tones: Ab, Bb, C over C major.
    drill.majorPool = { { tri (0), tri (4), tri (5), tri (2) },    { tri (5), tri (3), tri (0), tri (4) },
                        { tri (0), tri (2), tri (3), borrowedIv }, { tri (0), bVI, bVII, tri (0) },
                        { tri (5), tri (5), tri (3), tri (4) },    { tri (0), tri (0), tri (3), borrowedIv } };
    drill.chordParts = { { { P::tripletBroken, 0, false, "cuerdas" },
                           { P::stabs, 1, false, "stabs" },
                           { P::pad, 0, false, "coro" },
                           { P::tripletBroken, 1, false, "piano" },
                           { P::arpUpDown, 0, false, "arpegio" },
                           { P::octaves, 1, false, "piano" },
                           { P::pad, 1, false, "cuerdas" },
                           { P::pluck, 1, false, "pluck" } } };
    drill.bassParts = { { { B::held808, 0b0111, 0b0001 },
                          { B::held808, 0b1011, 0b0100, true },
                          { B::held808, 0b1110, 0b1010 },
                          { B::held808, 0b0101, 0b0010, true },
                          { B::held808, 0b1111, 0b0110 },
                          { B::held808, 0b1010, 0b1001, true },
                          { B::held808, 0b0011, 0b1000 },
                          { B::held808, 0b1101, 0b0101, true } } };
    // The loop decides between the grids: with triplets the motif draws from drillTriplets,
    // otherwise from the same sixteenths as trap.
    drill.topline = { 62, 81, false, trapSixteenths, drillTriplets, guideSixteenths, guideTriplets, 55, 74 };
    // The hits at 1 1/3 and 2 2/3 meet the triplet hats; the one at 3.5 falls between two of them.
    drill.demoBar = withHats ({ { 0.0, 1.0f, 0.95f },
                                { 1.0 + 1.0 / 3.0, 0.6f, 0.9f },
                                { 2.0, 0.9f, 0.15f },
                                { 2.0 + 2.0 / 3.0, 0.75f, 0.9f },
                                { 3.5, 0.7f, 0.15f } },
                              1.0 / 3.0);
    drill.demoTriplets = true;

    auto& dembow = rows[2];
    dembow.genre = dembowGenre;
    dembow.direction = 2;
    dembow.minorPool = { { tri (0), tri (5), tri (2), tri (6) }, { tri (5), tri (6), tri (0), tri (0) },
                         { tri (0), tri (3), tri (6), tri (2) }, { tri (0), tri (6), tri (5), V },
                         { tri (0), tri (6), tri (5), tri (6) }, { tri (0), tri (3), tri (5), V },
                         { tri (0), tri (2), tri (6), tri (3) } };
    // The line vi V IV ends on major (2), E over C major, whose G# leads to the A of vi when the
    // line starts again; tri (2) would be E minor.
    dembow.majorPool = { { tri (5), tri (3), tri (0), tri (4) },   { tri (0), tri (4), tri (5), tri (3) },
                         { tri (3), tri (4), tri (2), tri (5) },   { tri (0), tri (3), tri (4), tri (3) },
                         { tri (5), tri (4), tri (3), major (2) }, { tri (0), tri (5), tri (3), tri (4) } };
    dembow.chordParts = { { { P::stabs, 0, false, "stabs" },
                            { P::stabs, 1, false, "stabs" },
                            { P::montuno, 0, false, "montuno" },
                            { P::arpUp, 1, false, "guitarra" },
                            { P::strum, 0, false, "rasgueo" },
                            { P::pad, 0, false, "pad" },
                            { P::pluck, 0, false, "pluck" },
                            { P::montuno, 1, false, "piano" } } };
    dembow.bassParts = { { { B::tresillo, 0, 0 },
                           { B::pickup, 0, 0 },
                           { B::tresillo, 0, 0b1010 },
                           { B::held808, 0, 0 },
                           { B::tresillo, 0, 0b0101 },
                           { B::pickup, 0, 0b1000 },
                           { B::approach, 0, 0 },
                           { B::held808, 0b1000, 0b0010, true } } };
    dembow.topline = { 62, 79, false, dembowSixteenths, singingTriplets, guideTresillo, guideTriplets, 55, 74 };
    // Each half of the bar has the same 3-3-2 spacing: 0, 0.75, 1.5, then again from 2.0. The hits
    // at 0.75 and 2.75 sound between the half-beat hats.
    dembow.demoBar = withHats ({ { 0.0, 1.0f, 0.95f },
                                 { 0.75, 0.8f, 0.2f },
                                 { 1.5, 0.85f, 0.2f },
                                 { 2.0, 0.95f, 0.95f },
                                 { 2.75, 0.8f, 0.2f },
                                 { 3.5, 0.85f, 0.2f } },
                               0.5);

    auto& boomBap = rows[3];
    boomBap.genre = boomBapGenre;
    boomBap.direction = 4;
    // dominant (1, -1) is Db7 over C minor, the tritone substitute of G7: it shares F and B with
    // it and slides down a semitone to the i. dominant (3) is F7, with an A from outside the key.
    boomBap.minorPool = {
        { sev (0), sev (0), sev (3), sev (3) },          { sev (1), V7, sev (0), sev (0) }, { sev (0), sev (3), sev (6), sev (2) },
        { sev (0), sev (0), sev (5), dominant (1, -1) }, { sev (0), sev (5), sev (1), V7 }, { sev (3), sev (6), sev (2), sev (5) },
        { sev (0), dominant (3), sev (0), dominant (3) }
    };
    // In C, dominant (0) brings a Bb that falls to the A of the IV, and the minor iv after it
    // takes that on to Ab.
    boomBap.majorPool = { { sev (1), sev (4), sev (0), sev (0) },          { sev (3), sev (2), sev (1), sev (4) },
                          { sev (0), sev (5), sev (1), sev (4) },          { sev (0), sev (3), sev (0), sev (3) },
                          { sev (1), dominant (1, -1), sev (0), sev (0) }, { sev (0), dominant (0), sev (3), minorOf (3, C::seventh) },
                          { sev (2), sev (5), sev (1), sev (4) } };
    boomBap.chordParts = { { { P::comp, 0, true, "rhodes" },
                             { P::chop, 0, true, "chop" },
                             { P::pad, 1, true, "rhodes" },
                             { P::comp, 1, true, "piano" },
                             { P::chop, 1, true, "chop" },
                             { P::arpUp, 1, true, "arpegio" },
                             { P::comp, 2, true, "rhodes" },
                             { P::pluck, 1, true, "piano" } } };
    boomBap.bassParts = { { { B::approach, 0, 0 },
                            { B::walking, 0, 0 },
                            { B::approach, 0, 0b0010 },
                            { B::held808, 0, 0 },
                            { B::walking, 0, 0b1000 },
                            { B::approach, 0, 0b1000 },
                            { B::pickup, 0, 0 },
                            { B::eighths, 0, 0 } } };
    boomBap.topline = { 60, 77, false, relaxedSixteenths, singingTriplets, guideSixteenths, guideTriplets, 53, 72 };
    boomBap.demoBar =
        withHats ({ { 0.0, 1.0f, 0.95f }, { 1.0, 0.85f, 0.15f }, { 1.5, 0.7f, 0.9f }, { 2.75, 0.6f, 0.9f }, { 3.0, 0.85f, 0.15f } }, 0.25);
    // The bar above is written straight, hats included, so the swing is in this value alone.
    boomBap.demoSwing = 0.07;

    auto& rap = rows[4];
    rap.genre = melodicRapGenre;
    rap.direction = 4;
    // The first and fourth lines have the same roots, i VI III VII, and differ in colour; dembow
    // and pop open with them as bare triads.
    rap.minorPool = { { add9 (0), maj7 (5), tri (2), tri (6) }, { maj7 (5), tri (6), add9 (0), add9 (0) },
                      { add9 (0), tri (3), maj7 (5), tri (6) }, { sus2 (0), tri (5), tri (2), tri (6) },
                      { add9 (0), tri (6), tri (5), tri (5) },  { tri (0), tri (2), tri (6), tri (3) },
                      { tri (3), maj7 (5), add9 (0), tri (6) } };
    rap.majorPool = { { tri (5), tri (3), tri (0), tri (4) },  { tri (3), tri (4), tri (2), tri (5) },
                      { add9 (0), tri (4), tri (5), tri (3) }, { maj7 (0), maj7 (3), tri (5), tri (4) },
                      { sus2 (0), tri (2), tri (3), tri (3) }, { tri (5), tri (3), add9 (0), add9 (0) } };
    rap.chordParts = { { { P::broken, 0, false, "guitarra" },
                         { P::pad, 0, false, "pad" },
                         { P::broken, 1, false, "guitarra" },
                         { P::arpUp, 1, false, "arpegio" },
                         { P::strum, 1, false, "rasgueo" },
                         { P::pluck, 0, false, "pluck" },
                         { P::broken, 2, false, "guitarra" },
                         { P::pad, 1, true, "pad" } } };
    rap.bassParts = { { { B::held808, 0, 0b0001 },
                        { B::eighths, 0, 0 },
                        { B::held808, 0b1000, 0b0100, true },
                        { B::held808, 0, 0b0010, true },
                        { B::eighths, 0, 0b1000 },
                        { B::held808, 0b0010, 0b1001 },
                        { B::approach, 0, 0 },
                        { B::held808, 0, 0b1000, true } } };
    // The smallest span of the six, 16 semitones. Walker turns round at either end, so a narrower
    // range makes the line turn more often.
    rap.topline = { 60, 76, false, singingSixteenths, singingTriplets, guideSixteenths, guideTriplets, 55, 72 };
    rap.demoBar = withHats ({ { 0.0, 1.0f, 0.95f }, { 2.0, 0.8f, 0.15f }, { 2.5, 0.7f, 0.9f } }, 0.5);

    auto& pop = rows[5];
    pop.genre = latinPopGenre;
    pop.direction = 2;
    pop.minorPool = { { tri (0), tri (5), tri (2), tri (6) }, { tri (0), tri (6), tri (5), V }, { tri (0), tri (3), tri (6), tri (2) },
                      { tri (5), tri (6), tri (0), tri (0) }, { tri (0), tri (3), tri (5), V }, { tri (0), tri (6), tri (5), tri (6) },
                      { tri (3), tri (0), V, tri (0) } };
    pop.majorPool = { { tri (5), tri (3), tri (0), tri (4) },    { tri (0), tri (4), tri (5), tri (3) },
                      { tri (3), tri (0), tri (4), tri (5) },    { tri (0), bVII, tri (3), tri (0) },
                      { tri (0), tri (3), borrowedIv, tri (0) }, { tri (0), tri (5), tri (3), tri (4) },
                      { tri (5), tri (4), tri (3), tri (4) } };
    pop.chordParts = { { { P::strum, 0, false, "rasgueo" },
                         { P::stabs, 0, false, "piano" },
                         { P::strum, 1, false, "rasgueo" },
                         { P::pad, 0, false, "pad" },
                         { P::arpUp, 0, false, "arpegio" },
                         { P::montuno, 0, false, "piano" },
                         { P::broken, 0, false, "guitarra" },
                         { P::pluck, 0, false, "pluck" } } };
    pop.bassParts = { { { B::tresillo, 0, 0 },
                        { B::approach, 0, 0 },
                        { B::pickup, 0, 0 },
                        { B::tresillo, 0, 0b1010 },
                        { B::eighths, 0, 0 },
                        { B::approach, 0, 0b0100 },
                        { B::pickup, 0, 0b0001 },
                        { B::walking, 0, 0 } } };
    pop.topline = { 62, 79, false, hookSixteenths, singingTriplets, guideTresillo, guideTriplets, 55, 74 };
    // Dembow's six places, with softer hits added at 1.0 and 3.0.
    pop.demoBar = withHats ({ { 0.0, 1.0f, 0.95f },
                              { 0.75, 0.75f, 0.2f },
                              { 1.0, 0.7f, 0.9f },
                              { 1.5, 0.8f, 0.2f },
                              { 2.0, 0.95f, 0.95f },
                              { 2.75, 0.75f, 0.2f },
                              { 3.0, 0.7f, 0.9f },
                              { 3.5, 0.8f, 0.2f } },
                            0.5);
    return rows;
}

} // namespace

const GenreStyle& genreStyle (int genre)
{
    // Built once, on the first call, and never changed, so returned references stay valid, as do
    // the Cell pointers drawCells takes into these lists. makeRows copies the cell lists above, so
    // the first call must come after they are constructed, not from another file's static
    // initialiser.
    static const auto rows = makeRows();
    // Any number outside trapGenre to latinPopGenre gets the trap row, which keeps the index
    // within the array.
    const int row = genre >= trapGenre && genre <= latinPopGenre ? genre - trapGenre : 0;
    return rows[(size_t) row];
}

} // namespace tq::genre
