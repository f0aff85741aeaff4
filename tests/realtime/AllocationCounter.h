#pragma once

// Counts heap allocations and frees made by the calling thread while a
// counting scope is open. The counter replaces the C allocator functions and
// the global operator new and delete of the test executable, so it sees JUCE's
// containers (which use malloc) as well as every new and delete.

#include <cstddef>

namespace tqtest
{

struct AllocationCount
{
    long allocations = 0;
    long frees = 0;
};

// False in sanitizer builds, which bring their own allocator.
bool allocationCountingAvailable();

class CountAllocationsHere
{
public:
    CountAllocationsHere();
    ~CountAllocationsHere();
    CountAllocationsHere (const CountAllocationsHere&) = delete;
    CountAllocationsHere& operator= (const CountAllocationsHere&) = delete;
};

// What this thread's counting scopes have seen so far.
AllocationCount countedOnThisThread();

} // namespace tqtest
