#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace kelvo
{
// Keeps JUCE's message thread from running anything while it is held. It is a base for a class
// whose own base starts a timer in its constructor and stops it in its destructor, as
// juce::AudioProcessorValueTreeState does: inside a host the object is built and destroyed on a
// host thread while JUCE's message thread runs, and the timer could otherwise fire on that thread
// while the derived class is still being built or already half gone. Derived from before that
// base, it is held from before the base is built until release(), and from hold() until after the
// base is gone.
class MessageThreadHold
{
protected:
    MessageThreadHold() { hold(); }

    // Without a message manager there is no message thread to hold off; on the message thread
    // itself the lock is taken at once.
    void hold()
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            lock.emplace();
    }

    void release() { lock.reset(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};
} // namespace kelvo
