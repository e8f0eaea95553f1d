#pragma once

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace varevid::knob
{
/** Calls body (index, worker) for every index in 0..count-1, spread over up to numThreads threads
    (the calling thread included). Each index runs exactly once and the worker number (0..threads-1)
    lets a body use per-thread scratch space, so a body that writes only its own index's output gives
    the same result for any thread count. Falls back to fewer threads when none can be started. */
template <typename Body>
void parallelFor (int count, int numThreads, Body&& body)
{
    const auto threads = std::clamp (numThreads, 1, std::max (count, 1));

    if (threads == 1)
    {
        for (int i = 0; i < count; ++i)
            body (i, 0);
        return;
    }

    std::atomic<int> next{ 0 };
    auto work = [&] (int worker)
    {
        for (int i = next.fetch_add (1); i < count; i = next.fetch_add (1))
            body (i, worker);
    };

    std::vector<std::thread> helpers;
    helpers.reserve ((size_t) threads - 1);

    for (int worker = 1; worker < threads; ++worker)
    {
        try
        {
            helpers.emplace_back (work, worker);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }

    work (0);

    for (auto& t : helpers)
        t.join();
}
} // namespace varevid::knob
