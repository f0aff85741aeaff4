#pragma once

// The process's resident memory as Linux reports it, for the benchmarks that
// show what a file costs to hold.

#include <fstream>
#include <string>

namespace tqbench
{

// A field of /proc/self/status (VmRSS, VmHWM), in megabytes.
inline double statusMegabytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.rfind (field + ":", 0) == 0)
            return std::stod (line.substr (field.size() + 1)) * 1024.0 / 1.0e6;
    return 0.0;
}

// Starts a new high-water mark of the resident memory (Linux 4.0 and later).
inline void resetPeakResident()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

} // namespace tqbench
