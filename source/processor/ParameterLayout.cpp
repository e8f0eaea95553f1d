/*
 * Builds the plugin's parameter set as a JUCE ParameterLayout. One small factory per kind (float,
 * bool, choice) makes the parameter objects, and createParameterLayout adds them in a single call
 * whose argument order becomes the parameter order. Float parameters get their text conversion
 * from parameterValueToText and parameterTextToValue, bound to their own ID, while bools and
 * choices keep JUCE's own.
 */
#include "processor/ParameterLayout.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterText.h"

namespace kelvo
{
namespace
{
    // JUCE sorts Audio Unit parameters by this hint first, so a parameter added later needs a
    // higher one to leave the existing ones in their places.
    constexpr int versionHint = 1;

    template <size_t N>
    juce::StringArray toStringArray (const std::array<const char*, N>& names)
    {
        juce::StringArray result;
        for (auto* name : names)
            result.add (name);
        return result;
    }

    // Filled by position, so the order of the fields matters. A skew below 1 gives the low end
    // more of the travel: for 20 to 20000 Hz with 0.25, the midpoint of the control is 20 + 19980
    // * 0.5^4, about 1269 Hz.
    struct FloatSpec
    {
        const char* parameterId;
        const char* name;
        float start, end, interval, skew, defaultValue;
    };

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const FloatSpec& spec)
    {
        const juce::String parameterId (spec.parameterId);

        // Both lambdas live on in the parameter after this call returns, so they capture the
        // juce::String by value. The unnamed int is the maximum text length JUCE passes, which is
        // ignored here.
        auto attributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([parameterId] (float value, int)
                                              { return parameterValueToText (parameterId, value); })
                .withValueFromStringFunction ([parameterId] (const juce::String& text)
                                              { return parameterTextToValue (parameterId, text); });

        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ parameterId, versionHint }, spec.name,
            juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, spec.skew),
            spec.defaultValue, std::move (attributes));
    }

    std::unique_ptr<juce::RangedAudioParameter> makeBool (const char* parameterId, const char* name,
                                                          bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ parameterId, versionHint },
                                                           name, defaultValue);
    }

    // defaultIndex counts from 0 and must be below N; the parameter's plain value is that index,
    // not the name.
    template <size_t N>
    std::unique_ptr<juce::RangedAudioParameter> makeChoice (const char* parameterId, const char* name,
                                                            const std::array<const char*, N>& choices,
                                                            int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ parameterId, versionHint },
                                                             name, toStringArray (choices), defaultIndex);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Keep this order equal to parameterIds. The default division, index 5, is "1/8.", which at
    // 120 BPM lasts 0.75 * 500 = 375 ms, the same as the default of the free delay time.
    layout.add (makeFloat ({ id::delayMs, "Delay Time", 1.0f, 4000.0f, 0.1f, 0.4f, 375.0f }),
                makeFloat ({ id::feedback, "Feedback", 0.0f, 0.95f, 0.001f, 1.0f, 0.4f }),
                makeFloat ({ id::mix, "Mix", 0.0f, 1.0f, 0.001f, 1.0f, 0.5f }),
                makeBool (id::sync, "Tempo Sync", true),
                makeChoice (id::division, "Division", divisionNames, 5), makeBool (id::lock, "Lock", false),
                makeFloat ({ id::lockSat, "Lock Saturation", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f }),
                makeFloat ({ id::lockRing, "Lock Ring Mod", 0.0f, 8000.0f, 0.1f, 0.25f, 0.0f }),
                makeChoice (id::filterType, "Filter Type", filterTypeNames, 0),
                makeFloat ({ id::filterHz, "Filter Freq", 20.0f, 20000.0f, 0.1f, 0.25f, 20.0f }),
                makeFloat ({ id::filterRes, "Resonance", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f }),
                makeBool (id::pingPong, "Ping Pong", false),
                makeFloat ({ id::width, "Width", 0.0f, 2.0f, 0.001f, 1.0f, 1.0f }),
                makeFloat ({ id::scDuck, "Duck", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f }),
                makeFloat ({ id::scAttack, "Duck Attack", 1.0f, 100.0f, 0.1f, 0.4f, 5.0f }),
                makeFloat ({ id::scRelease, "Duck Release", 20.0f, 1000.0f, 1.0f, 0.4f, 150.0f }),
                makeChoice (id::scSource, "Duck Source", keySourceNames, 0),
                makeFloat ({ id::outGain, "Output", -18.0f, 18.0f, 0.1f, 1.0f, 0.0f }),
                makeBool (id::srcMute, "Mute Source", false), makeBool (id::bypass, "Bypass", false),
                makeFloat ({ id::filterEnv, "Filter Envelope", -4.0f, 4.0f, 0.01f, 1.0f, 0.0f }),
                makeBool (id::lockJitter, "Lock Jitter", false),
                makeFloat ({ id::lockTimeOffset, "Locked Loop Time", -25.0f, 25.0f, 0.01f, 1.0f, 0.0f }),
                makeFloat ({ id::inGain, "Input Gain", -24.0f, 12.0f, 0.1f, 1.0f, 0.0f }));

    return layout;
}
} // namespace kelvo
