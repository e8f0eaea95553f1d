/*
 * Loads a built plug-in bundle as a host would and gives tests access to its parameters and saved
 * state. Loading goes from a bundle path through a JUCE format object to an instance that the
 * caller owns. Parameters are looked up by the plug-in's own ID and then set or read as text. The
 * state helpers convert between the host's wrapper around the state, the component's own block and
 * the XML tree inside it, so a test can inspect a saved state or build one to load.
 */
#pragma once

// Loads the built Kelvo bundles through JUCE's plug-in hosting, as a DAW does.

#include <juce_audio_processors/juce_audio_processors.h>

#include "render/HostedParameters.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
// The path is fixed when the tests are compiled, so they load the bundle of that build and not an
// installed copy.
inline juce::File vst3Bundle()
{
    return juce::File (KELVO_VST3_BUNDLE);
}

inline juce::File lv2Bundle()
{
    return juce::File (KELVO_LV2_BUNDLE);
}

inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format,
                                                              const juce::String& path,
                                                              double sampleRate = 48000.0,
                                                              int blockSize = 512)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path);
    // A bundle with no readable plug-in gives null without a test failure, so callers have to
    // check the result.
    if (types.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    // An error text fails the running test but does not stop it; the instance is still returned
    // and may be null.
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    return loadPlugin (format, vst3Bundle().getFullPathName(), sampleRate, blockSize);
}

// The hosted parameter with the plug-in's own ID ("feedback").
inline juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin,
                                                 const juce::String& parameterId)
{
    auto* found = render::findParameter (plugin, parameterId);
    // A reference cannot stand for "not found", so a wrong ID throws, which gtest reports as a
    // failure of the running test.
    if (found == nullptr)
        throw std::runtime_error ("no hosted parameter " + parameterId.toStdString());
    return *found;
}

// Sets a parameter from its text form, as a host's value entry does.
inline void setFromText (juce::AudioPluginInstance& plugin, const juce::String& parameterId,
                         const juce::String& text)
{
    // The plug-in itself turns the text into a normalised value, so its own parsing of units and
    // choice names is exercised too.
    auto& p = parameter (plugin, parameterId);
    p.setValueNotifyingHost (p.getValueForText (text));
}

inline juce::String textOf (juce::AudioPluginInstance& plugin, const juce::String& parameterId)
{
    auto& p = parameter (plugin, parameterId);
    // The length limit is generous so that the text is not cut short.
    return p.getText (p.getValue(), 1024);
}

// JUCE's hosted VST3 state is <VST3PluginState><IComponent>base64</IComponent>...; the
// component's block is the plug-in's own state.
inline juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    // Stays empty when the host state is not readable XML or has no IComponent element.
    juce::MemoryBlock component;
    if (const auto xml =
            juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());
    return component;
}

// The reverse of componentStateOf: wraps a component block so that it can be handed to
// setStateInformation.
inline juce::MemoryBlock hostStateFromComponent (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

// The plug-in's state block for a parameter tree, laid out as the plug-in writes it.
inline juce::MemoryBlock stateBlockFor (const juce::XmlElement& tree)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (tree, block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> treeOf (juce::AudioPluginInstance& plugin)
{
    // Takes the state through both layers, the host's wrapper first and then the plug-in's own
    // block. The result is null when either cannot be read.
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto component = componentStateOf (hostState);
    return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
}
} // namespace kelvo::test
