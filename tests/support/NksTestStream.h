/*
 * Collects everything written to it in a byte vector, and can be told to accept only part of a
 * write or to fail it. A test sets acceptLimit or result before passing the stream on, then looks
 * at bytes and writeCalls. Data goes in one direction only: read and seek refuse, and tell reports
 * the number of bytes collected.
 */
#pragma once

#include "nks/NksInterfaces.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// IBStream has virtual methods but no virtual destructor, which would raise this warning.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

// An in-memory IBStream that records what the plug-in writes. It lives on the caller's stack, so reference
// counting only tracks the count. acceptLimit makes it take fewer bytes than offered; result makes it fail.
class NksTestStream final : public Steinberg::IBStream
{
public:
    std::vector<std::uint8_t> bytes;
    int writeCalls = 0;
    Steinberg::int32 acceptLimit = std::numeric_limits<Steinberg::int32>::max();
    Steinberg::tresult result = Steinberg::kResultOk;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override
    {
        if (nks::matches (interfaceId, Steinberg::IBStream_iid) ||
            nks::matches (interfaceId, Steinberg::FUnknown_iid))
        {
            // A caller that gets the interface also gets a reference, which it has to release.
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }
    // Reaching zero deletes nothing, because the object is not on the heap.
    Steinberg::uint32 PLUGIN_API release() override { return --refCount; }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes,
                                         Steinberg::int32* numBytesWritten) override
    {
        ++writeCalls;
        // With acceptLimit at 4, a write of 10 bytes stores 4 and still returns kResultOk, so the
        // writer can notice the short write only through numBytesWritten. A failing result stores
        // nothing.
        const auto taken = result == Steinberg::kResultOk ? std::min (numBytes, acceptLimit) : 0;
        const auto* data = static_cast<const std::uint8_t*> (buffer);
        bytes.insert (bytes.end(), data, data + taken);

        if (numBytesWritten != nullptr)
            *numBytesWritten = taken;

        return result;
    }

    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override
    {
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override
    {
        // Writes only append, so the size is also the position.
        if (position != nullptr)
            *position = static_cast<Steinberg::int64> (bytes.size());

        return Steinberg::kResultOk;
    }

private:
    Steinberg::uint32 refCount = 1;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
