#pragma once

// One table of user actions run against a slider fixture bound to a real parameter state: each action
// must reach the host inside gestures, leave one undo step when it moves the value (none otherwise),
// and be undone by that step. Fixtures are built from the start value and provide value(), host (a
// GestureRecorder) and rig (a ControlRig).

#include <gtest/gtest.h>

#include <span>

namespace kelvo::test
{
template <typename Fixture>
struct SliderAction
{
    const char* name;
    float start;
    void (*perform) (Fixture&);
    int direction; // sign of the change the action makes, 0 for none
    bool resetsToZero = false;
};

template <typename Fixture, typename ExtraCheck>
void expectOneGesturePerAction (std::span<const SliderAction<Fixture>> actions, float tolerance,
                                ExtraCheck&& extraCheck)
{
    for (const auto& action : actions)
    {
        Fixture f (action.start);
        action.perform (f);

        const auto change = f.value() - action.start;
        EXPECT_EQ ((change > tolerance) - (change < -tolerance), action.direction) << action.name;
        if (action.resetsToZero)
        {
            EXPECT_FLOAT_EQ (f.value(), 0.0f) << action.name;
        }
        EXPECT_EQ (f.host.changesOutsideGestures(), 0) << action.name;
        EXPECT_EQ (f.rig.undoSteps(), action.direction != 0 ? 1 : 0) << action.name;
        extraCheck (f, action);

        if (action.direction != 0)
        {
            EXPECT_GE (f.host.pairs(), 1) << action.name;
            EXPECT_TRUE (f.rig.undo()) << action.name;
            EXPECT_NEAR (f.value(), action.start, 0.001f) << action.name;
        }
    }
}
} // namespace kelvo::test
