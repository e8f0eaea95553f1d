#pragma once

#include "nks/NksMetadata.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace vantrel::nks
{
// Answers NKS hosts on behalf of the processor. The metadata is built and encoded on the first request and
// the same bytes are served to every later one; a failed build is not retried.
class Plugin : public juce::VST3ClientExtensions
{
public:
    using MetadataFactory = std::function<::nks::metadata::v1::Metadata()>;

    // The reference-counted object behind both NKS interfaces; a host may keep it beyond this plug-in.
    class Interfaces;

    explicit Plugin (MetadataFactory factory);
    ~Plugin() override;

    std::int32_t queryIEditController (const Steinberg::TUID interfaceId, void** object) override;
    std::int32_t queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object) override;
    void setIComponentHandler (Steinberg::FUnknown*) override {}
    void setIHostApplication (Steinberg::FUnknown*) override {}
    bool getPluginHasMainInput() const override { return true; }

    // Both run the one-time build first. The bytes are empty when the build failed, and the text says why.
    const std::vector<std::uint8_t>& getEncodedMetadata();
    const juce::String& getErrorText();

private:
    void build();

    Interfaces* interfaces;
    MetadataFactory metadataFactory;
    std::vector<std::uint8_t> encoded;
    juce::String errorText;
    // Two host threads may ask for the metadata at once; only one of them builds it.
    std::once_flag built;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin)
};
} // namespace vantrel::nks
