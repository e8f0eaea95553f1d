#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// The motion shared by the switches and buttons. A control runs its 60 Hz timer only while one of
// these is under way, and a control that is not on screen jumps straight to its target.
namespace kelvo::animation
{
inline constexpr int timerHz = 60;

/** One tick of an eased slide (a switch thumb): a quarter of the remaining distance, snapping onto
    the target once less than 0.002 remains. True when the slide has arrived. */
inline bool slideTowards (float& position, float target) noexcept
{
    position += (target - position) * 0.25f;

    if (std::abs (target - position) >= 0.002f)
        return false;

    position = target;
    return true;
}

/** A level that approaches its target exponentially in real time (LEDs, the lock's glow). A stall
    between ticks counts as at most 100 ms, so a busy message thread never makes the level leap. */
class Glow
{
public:
    explicit Glow (double timeConstantMilliseconds) noexcept
        : timeConstant (timeConstantMilliseconds)
    {
    }

    static constexpr double longestTick = 100.0;

    float level() const noexcept { return current; }
    float target() const noexcept { return aim; }

    void jumpTo (float newTarget) noexcept { current = aim = newTarget; }

    /** Sets the target. Returns true when the level must animate towards it: the control is on
        screen and the level is not already there. `wasMoving` keeps an animation's clock going. */
    bool aimAt (float newTarget, bool onScreen, bool wasMoving, double nowMilliseconds) noexcept
    {
        aim = newTarget;

        if (!onScreen)
        {
            current = aim;
            return false;
        }

        if (std::abs (current - aim) <= 0.001f)
            return wasMoving;

        if (!wasMoving)
            lastTick = nowMilliseconds;

        return true;
    }

    /** Advances the level to `nowMilliseconds`. True while it is still moving. */
    bool tick (double nowMilliseconds, bool onScreen) noexcept
    {
        const auto dt = juce::jlimit (0.0, longestTick, nowMilliseconds - lastTick);
        lastTick = nowMilliseconds;
        current = aim + (current - aim) * (float) std::exp (-dt / timeConstant);

        if (onScreen && std::abs (aim - current) >= 0.005f)
            return true;

        current = aim;
        return false;
    }

private:
    double timeConstant;
    float current = 0.0f, aim = 0.0f;
    double lastTick = 0.0;
};

/** Whether a change should move rather than jump: only on a control that is on screen and has
    already been painted there, so that a control that appears (an editor opening) shows its state
    at once. */
inline bool shouldAnimate (const juce::Component& c, bool hasBeenPainted)
{
    return hasBeenPainted && c.isShowing();
}

/** The clock of the glows, in milliseconds. */
inline double now() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** Gives a control the keyboard focus after a click only when the plug-in's window already has it:
    a click never takes the focus away from the host. */
inline void takeFocusWithinWindow (juce::Component& c)
{
    if (auto* peer = c.getPeer(); peer != nullptr && peer->isFocused())
        c.grabKeyboardFocus();
}
} // namespace kelvo::animation
