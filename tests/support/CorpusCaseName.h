#pragma once

// A loop of the corpus as a test case's name: its file name with every
// character a test name cannot hold made "_".

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tqtest
{

inline std::string corpusCaseName (const ::testing::TestParamInfo<std::string>& info)
{
    auto name = info.param;
    for (auto& c : name)
        if (! std::isalnum ((unsigned char) c))
            c = '_';
    return name;
}

} // namespace tqtest
