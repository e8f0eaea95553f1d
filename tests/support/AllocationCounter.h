#pragma once

#include <cstdint>

namespace kelvo::test
{
/** Counts heap operations (malloc family and operator new/delete) made by the calling
    thread while an instance is alive. The counting allocator is interposed by the host
    test binary itself, so it sees allocations inside a loaded plug-in module too. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    /** Heap operations seen on this thread since construction. */
    int64_t count() const noexcept;

    /** False where the allocator cannot be interposed; tests then skip. */
    static bool isAvailable() noexcept;

private:
    int64_t start = 0;
};
} // namespace kelvo::test
