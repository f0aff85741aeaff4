// The part each kind of section plays in a genre song.
//
// A song in these genres builds: the intro is the chords and a hint of the
// hook; the verse leaves room for a voice (a sparse, lower line, closer
// chords held, the 808 on the downbeat), and the second verse answers the
// first with a line of its own; the pre-chorus climbs on chords that lead
// into the chorus, the second time from higher up; the chorus is the idea
// itself, the hook on top and every layer in; the bridge leaves for other
// chords of the genre with a new line; the outro closes on the idea's first
// bars.

#include "SectionRoles.h"

namespace tq::detail
{

const std::array<SectionRole, sectionKindCount>& sectionRoles()
{
    using C = ChordsFrom;
    using F = From;
    using M = MotifPlay;
    using P = ChordPlay;
    using B = BassPlay;
    using A = AnswerPlay;
    // clang-format off
    static constexpr std::array<SectionRole, sectionKindCount> roles { {
        //  kind               chords        dens var  motif     play            later    lift  chords    play          bass      play           guide lower  answer    play           level
        { introSection,     C::idea,      0,   1,  F::hook,  M::hint,        F::hook,  0,    F::hook,  P::pad,       F::none,  B::none,       F::none, false, F::none,  A::none,       0.72 },
        { verseSection,     C::idea,      0,   1,  F::hook,  M::sparseLower, F::own,   0,    F::own,   P::lowPad,    F::own,   B::simple,     F::own,  true,  F::hook,  A::secondHalf, 0.82 },
        { preChorusSection, C::leadIn,    1,   2,  F::own,   M::rising,      F::own,   2,    F::own,   P::asWritten, F::own,   B::restsAtEnd, F::own,  false, F::none,  A::none,       0.9  },
        { chorusSection,    C::idea,      2,   0,  F::hook,  M::asWritten,   F::hook,  0,    F::hook,  P::fuller,    F::hook,  B::asWritten,  F::hook, false, F::hook,  A::full,       1.0  },
        { bridgeSection,    C::genrePool, 1,   3,  F::own,   M::asWritten,   F::own,   0,    F::own,   P::pad,       F::own,   B::simple,     F::own,  false, F::none,  A::none,       0.75 },
        { outroSection,     C::idea,      0,   1,  F::hook,  M::firstHalf,   F::hook,  0,    F::hook,  P::pad,       F::none,  B::none,       F::none, false, F::none,  A::none,       0.65 },
    } };
    // clang-format on
    static_assert (
        []
        {
            for (int kind = 0; kind < sectionKindCount; ++kind)
                if (roles[(size_t) kind].kind != kind)
                    return false;
            return true;
        }(),
        "one row for each kind, in the kinds' order");
    return roles;
}

} // namespace tq::detail
