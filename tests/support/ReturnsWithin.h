#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace kelvo::test
{
// Makes the call on this thread (hosted plug-ins may need it to be the message thread) while a
// watchdog waits for it. A call that has not returned within the time (a parser caught in an
// endless loop) cannot be stopped: the watchdog reports it and ends the program, rather than
// leaving the test to hang until the runner's timeout.
template <typename Call>
void expectReturnsWithin (std::chrono::seconds limit, const std::string& what, Call&& call)
{
    std::mutex mutex;
    std::condition_variable condition;
    bool returned = false;

    std::thread watchdog (
        [&]
        {
            std::unique_lock lock (mutex);

            if (!condition.wait_for (lock, limit, [&] { return returned; }))
            {
                std::fprintf (stderr, "Failure: %s did not return within %d s\n", what.c_str(),
                              (int) limit.count());
                std::fflush (stderr);
                std::_Exit (EXIT_FAILURE);
            }
        });

    call();

    {
        const std::lock_guard lock (mutex);
        returned = true;
    }

    condition.notify_one();
    watchdog.join();
}
} // namespace kelvo::test
