// Three hours of host time through one instance, as fast as it runs: after
// host loops, jumps, stops, tempo changes and the sync switch flipped every
// twenty minutes, the song's playhead is where the host says, to the sample,
// and every sample stayed finite and within full scale. Its cost over time
// is measured by bench/LongSessionBench.cpp on the same session.

#include "support/LongSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST (LongSession, ThreeHoursLaterThePlayheadIsWhereTheHostSays)
{
    tqtest::LongSession session;
    bool sound = true;
    double checkedOwnClock = 0.0;
    for (std::int64_t b = 0; b < tqtest::LongSession::totalBlocks; ++b)
    {
        session.block (b);
        for (int ch = 0; ch < 2; ++ch)
            for (const float s : juce::Span (session.buffer.getReadPointer (ch), (size_t) tqtest::LongSession::blockSize))
                sound = sound && std::isfinite (s) && std::abs (s) <= 1.0f;

        // The end of each stretch on the plug-in's own clock: twenty minutes
        // of blocks summed without drift.
        const auto stretchBlocks = tqtest::LongSession::stretchMinutes * tqtest::LongSession::blocksPerMinute;
        if (! session.processor.switches().sync.load() && b % stretchBlocks == stretchBlocks - 1)
        {
            EXPECT_NEAR (session.processor.switches().position.load(), session.expectedPosition(), session.halfSample())
                << "own clock, block " << b;
            ++checkedOwnClock;
        }
    }

    EXPECT_TRUE (sound);
    EXPECT_EQ (checkedOwnClock, 4.0);
    ASSERT_TRUE (session.processor.switches().sync.load());
    ASSERT_TRUE (session.host.playing);
    EXPECT_NEAR (session.processor.switches().position.load(), session.expectedPosition(), session.halfSample());
}

} // namespace
