#pragma once

// What a host learns of one parameter while a user works a control: gesture begins and ends and
// value changes, in order. Works on the plug-in's own parameters and on a hosted plug-in's.

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <vector>

namespace kelvo::test
{
/** What a host learns of one parameter: gesture begins and ends and value changes, in order. */
class GestureRecorder final : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        end,
        value
    };

    struct Event
    {
        Kind kind;
        float normalisedValue;
    };

    explicit GestureRecorder (juce::AudioProcessorParameter& parameterToWatch)
        : parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    ~GestureRecorder() override { parameter.removeListener (this); }

    int count (Kind kind) const
    {
        return (int) std::count_if (events.begin(), events.end(),
                                    [kind] (const Event& e) { return e.kind == kind; });
    }

    int begins() const { return count (Kind::begin); }
    int ends() const { return count (Kind::end); }
    int valueChanges() const { return count (Kind::value); }

    /** Gesture pairs when every begin is closed by an end before the next begin; -1 otherwise. */
    int pairs() const
    {
        int open = 0, closed = 0;
        for (const auto& e : events)
        {
            if (e.kind == Kind::begin && open++ != 0)
                return -1;
            if (e.kind == Kind::end)
            {
                if (--open != 0)
                    return -1;
                ++closed;
            }
        }
        return open == 0 ? closed : -1;
    }

    /** Value changes that arrived outside any gesture (a host records them as automation jumps). */
    int changesOutsideGestures() const
    {
        int open = 0, outside = 0;
        for (const auto& e : events)
        {
            open += e.kind == Kind::begin ? 1 : (e.kind == Kind::end ? -1 : 0);
            outside += e.kind == Kind::value && open <= 0 ? 1 : 0;
        }
        return outside;
    }

    /** Value changes inside the gestures, one count per gesture pair in order. */
    std::vector<int> changesPerGesture() const
    {
        std::vector<int> counts;
        for (const auto& e : events)
        {
            if (e.kind == Kind::begin)
                counts.push_back (0);
            else if (e.kind == Kind::value && !counts.empty())
                ++counts.back();
        }
        return counts;
    }

    void clear() { events.clear(); }

    std::vector<Event> events;

private:
    void parameterValueChanged (int, float newValue) override
    {
        events.push_back ({ Kind::value, newValue });
    }

    void parameterGestureChanged (int, bool starting) override
    {
        events.push_back ({ starting ? Kind::begin : Kind::end, parameter.getValue() });
    }

    juce::AudioProcessorParameter& parameter;
};

} // namespace kelvo::test
