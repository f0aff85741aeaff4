#pragma once

// Exact note-for-note comparison of two note lists, for tests that check that
// an edit left material untouched.

#include "Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace tqtest
{

inline ::testing::AssertionResult sameNotes (const std::vector<tq::Note>& actual, const std::vector<tq::Note>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " notes instead of " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
    {
        const auto& a = actual[i];
        const auto& e = expected[i];
        if (a != e)
            return ::testing::AssertionFailure()
                   << "note " << i << " is {" << a.beat << ", " << a.duration << ", " << a.pitch << ", " << a.velocity << ", " << a.layer
                   << "}, expected {" << e.beat << ", " << e.duration << ", " << e.pitch << ", " << e.velocity << ", " << e.layer << "}";
    }
    return ::testing::AssertionSuccess();
}

inline std::vector<tq::Note> shifted (std::vector<tq::Note> notes, double by)
{
    for (auto& n : notes)
        n.beat += by;
    return notes;
}

// The notes that start inside [from, to), or outside it.
inline std::vector<tq::Note> notesStartingIn (const std::vector<tq::Note>& notes, double from, double to, bool inside = true)
{
    std::vector<tq::Note> out;
    for (const auto& n : notes)
        if ((n.beat >= from && n.beat < to) == inside)
            out.push_back (n);
    return out;
}

} // namespace tqtest
