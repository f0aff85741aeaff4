/*
 * Replaces the C allocator functions and global operator new and delete with versions that bump
 * per-thread counters, then forward to glibc. The operators go through the malloc, aligned_alloc
 * and free defined here, so a new or delete is counted once, in the function beneath it. A scope
 * object switches counting on for its own thread only, and tests subtract two readings of the
 * running totals.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TQ_COUNT_ALLOCATIONS 0
#else
#define TQ_COUNT_ALLOCATIONS 1
#endif

namespace
{
// Plain thread-locals without constructors: safe to touch from inside malloc.
thread_local bool counting = false;
// Nothing resets these totals, so a single reading includes earlier scopes on the thread.
thread_local long allocations = 0;
thread_local long frees = 0;

inline void noteAllocation()
{
    if (counting)
        ++allocations;
}

inline void noteFree (void* p)
{
    // Freeing null releases nothing, so it is not counted.
    if (counting && p != nullptr)
        ++frees;
}
} // namespace

namespace tqtest
{
bool allocationCountingAvailable()
{
    // Without the replacements both totals stay at zero and a "no allocations" check would pass
    // untested, so tests ask this first.
    return TQ_COUNT_ALLOCATIONS != 0;
}

CountAllocationsHere::CountAllocationsHere()
{
    counting = true;
}

CountAllocationsHere::~CountAllocationsHere()
{
    // The flag has no depth: an inner scope's end would stop the outer one's counting too.
    counting = false;
}

AllocationCount countedOnThisThread()
{
    return { allocations, frees };
}
} // namespace tqtest

#if TQ_COUNT_ALLOCATIONS

extern "C"
{
    // glibc's own entry points; calling malloc from the replacement would recurse forever.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size) noexcept
    {
        // A resize counts as one allocation and no free, even if the block moves.
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, size_t alignment, size_t size) noexcept
    {
        noteAllocation();
        *out = __libc_memalign (alignment, size);
        return *out != nullptr ? 0 : 12; // ENOMEM
    }

    void free (void* p) noexcept
    {
        noteFree (p);
        __libc_free (p);
    }
}

void* operator new (std::size_t size)
{
    // malloc (0) may return null, which would look like exhausted memory here, so zero becomes one
    // byte.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* p = aligned_alloc ((size_t) alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}

void operator delete (void* p) noexcept
{
    free (p);
}

void operator delete[] (void* p) noexcept
{
    free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    free (p);
}

// Memory from __libc_memalign is released by plain free, so the alignment can be ignored.
void operator delete (void* p, std::align_val_t) noexcept
{
    free (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    free (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    free (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    free (p);
}

#endif
