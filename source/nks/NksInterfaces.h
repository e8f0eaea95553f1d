#pragma once

#include <juce_core/system/juce_CompilerWarnings.h>
#include <juce_core/system/juce_TargetPlatform.h>

#ifndef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#define KELVO_UNDEF_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#endif
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#ifdef KELVO_UNDEF_VST3HEADERS_INCLUDE_HEADERS_ONLY
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#undef KELVO_UNDEF_VST3HEADERS_INCLUDE_HEADERS_ONLY
#endif

#include <array>
#include <cstdint>
#include <cstring>

// The two COM-style interfaces an NKS host asks a VST3 edit controller for. Both begin with the three
// FUnknown operations, so one object can present both faces and share one reference count.
namespace nks
{
using InterfaceId = std::array<std::uint8_t, 16>;

// Hosts pass these IDs in the COM byte order on every platform, so they are kept as raw bytes rather than
// built with the SDK's platform-dependent UID macros.
inline constexpr InterfaceId inks1PluginId{ 0x45, 0xAF, 0x93, 0x4E, 0x90, 0xA4, 0x68, 0x4C,
                                            0xBF, 0x41, 0xB5, 0x35, 0x44, 0x30, 0x28, 0xAE };
inline constexpr InterfaceId inksMetadataPluginId{ 0x75, 0x16, 0x2E, 0x5F, 0xC2, 0x46, 0x61, 0x4B,
                                                   0x87, 0x68, 0x44, 0x87, 0x53, 0xE4, 0xFD, 0x07 };

inline bool matches (const Steinberg::TUID candidate, const InterfaceId& id) noexcept
{
    return candidate != nullptr && std::memcmp (candidate, id.data(), id.size()) == 0;
}

inline bool matches (const Steinberg::TUID candidate, const Steinberg::TUID id) noexcept
{
    return candidate != nullptr && std::memcmp (candidate, id, sizeof (Steinberg::TUID)) == 0;
}

inline const char* asTuid (const InterfaceId& id) noexcept
{
    return reinterpret_cast<const char*> (id.data());
}

// COM interfaces are released, never deleted through a base pointer, so they have no virtual destructor.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

class INKS1Plugin : public Steinberg::FUnknown
{
public:
    // Operation codes of accessProperty, held in the upper 16 bits of the selector; the lower 16 bits hold
    // the property number.
    static constexpr std::uint32_t readProperty = 0x4E49;
    static constexpr std::uint32_t describeProperty = 0x4E69;
    static constexpr std::uint32_t writeProperty = 0x6E69;

    static constexpr std::uint32_t selector (std::uint32_t operation, std::uint32_t property) noexcept
    {
        return (operation << 16) | (property & 0xFFFFu);
    }

    // A describe fills this layout: the property's size in bytes, then whether the host may write it.
    struct PropertyDescription
    {
        Steinberg::uint64 size;
        Steinberg::uint8 writable;
    };

    // Returns 1 when the operation was carried out, 0 when it does not apply.
    virtual Steinberg::int32 PLUGIN_API accessProperty (Steinberg::uint32 selector, Steinberg::uint64 size,
                                                        void* data) = 0;

protected:
    ~INKS1Plugin() = default;
};

class INKSMetadataPlugin : public Steinberg::FUnknown
{
public:
    // Writes the encoded metadata document to the stream: kResultOk when all of it was taken.
    virtual Steinberg::tresult PLUGIN_API getMetadata (Steinberg::IBStream* stream) = 0;

protected:
    ~INKSMetadataPlugin() = default;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
} // namespace nks
