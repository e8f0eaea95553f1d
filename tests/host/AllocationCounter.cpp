// The counting allocator behind ScopedAllocationCount. It has to see every module of the
// process, the dlopen()ed plug-in included:
// - In a sanitizer build the sanitizer's allocator serves every module; it reports each
//   allocation and release to hooks installed here, and nothing is replaced.
// - Otherwise the malloc family defined in the executable interposes the C library's for every
//   module and forwards to glibc's own entry points.

#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVO_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KELVO_SANITIZER_ALLOCATOR 1
#endif
#endif

#if KELVO_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Constant-initialised, so reading it never allocates thread storage.
thread_local bool countingThisThread = false;
// Never reset; each scope remembers its starting value and reports the difference.
thread_local int64_t operationsThisThread = 0;

inline void noteOperation() noexcept
{
    if (countingThisThread)
        ++operationsThisThread;
}
} // namespace

#if KELVO_SANITIZER_ALLOCATOR

namespace
{
void countAllocation (const volatile void*, size_t) noexcept
{
    noteOperation();
}

void countRelease (const volatile void*) noexcept
{
    noteOperation();
}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countRelease) != 0;
} // namespace

#elif defined(__GLIBC__)

extern "C"
{
    // The wrappers forward to these entry points because calling malloc from malloc would recurse
    // without end.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteOperation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteOperation();
        return __libc_calloc (count, size);
    }

    // Counts as one operation whether the block grows, shrinks or moves.
    void* realloc (void* pointer, size_t size)
    {
        noteOperation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteOperation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteOperation();
        // Calls the library entry point rather than the memalign above, so the request is counted
        // once.
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteOperation();
        *result = __libc_memalign (alignment, size);
        // A null result for a size of zero is a success; for any other size it means out of
        // memory, reported by return value.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        // Freeing null does nothing, so it is not counted.
        if (pointer != nullptr)
            noteOperation();

        __libc_free (pointer);
    }
}

void* operator new (std::size_t size)
{
    // With the glibc wrappers active, the std::malloc below counts as well, so one new adds two
    // operations there and one elsewhere.
    noteOperation();

    // malloc (0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Leaves the counting to the single-object form, so arrays are not counted an extra time.
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteOperation();
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* pointer) noexcept
{
    if (pointer != nullptr)
        noteOperation();

    std::free (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    operator delete (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    operator delete (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    operator delete (pointer);
}

#endif

namespace kelvo::test
{
ScopedAllocationCount::ScopedAllocationCount() noexcept
    : start (operationsThisThread)
{
    // Switched on for this thread only. Scopes on one thread must not overlap, because the first
    // destructor to run stops the counting for both.
    countingThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept
{
    countingThisThread = false;
}

int64_t ScopedAllocationCount::count() const noexcept
{
    return operationsThisThread - start;
}

bool ScopedAllocationCount::isAvailable() noexcept
{
#if KELVO_SANITIZER_ALLOCATOR
    return hooksInstalled;
#elif defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}
} // namespace kelvo::test
