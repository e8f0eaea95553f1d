/*
 * Serves the encoded metadata to a host through two reference-counted NKS interfaces. The host
 * obtains them through Plugin::queryIEditController, which forwards to an Interfaces object on the
 * heap; getMetadata on that object calls back into the plug-in, whose first request builds and
 * encodes the document. Since the host may hold its reference longer than the plug-in lives, the
 * destructor clears the back pointer under a lock before giving up its own reference.
 * accessProperty is answered from a constant table and touches neither the owner nor the lock.
 */
#include "nks/NksPlugin.h"

#include "nks/NksEncoding.h"
#include "nks/NksInterfaces.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>

namespace vantrel::nks
{
namespace
{
    using Steinberg::tresult;

    struct KnownProperty
    {
        std::uint32_t number;
        // Has to be 4 or 8: writeValue copies a 32-bit value for 4 and the full 64 bits for
        // anything else.
        Steinberg::uint64 size;
        bool writable;
        Steinberg::uint64 value;
    };

    // The host protocol fixes these answers; writes are accepted but change nothing.
    constexpr KnownProperty knownProperties[]{ { 12, 4, false, 0 }, { 13, 4, true, 0 }, { 32, 8, true, 2 } };

    const KnownProperty* findProperty (std::uint32_t number)
    {
        for (const auto& property : knownProperties)
            if (property.number == number)
                return &property;

        return nullptr;
    }

    void writeValue (const KnownProperty& property, void* data)
    {
        if (property.size == sizeof (std::uint32_t))
        {
            // Narrowed into a variable of its own first, so that the four bytes copied hold the
            // value on any byte order.
            const auto value = static_cast<std::uint32_t> (property.value);
            std::memcpy (data, &value, sizeof (value));
        }
        else
        {
            std::memcpy (data, &property.value, sizeof (property.value));
        }
    }

    // Only the two fields are written: a host may pass a buffer just large enough for them.
    void writeDescription (const KnownProperty& property, void* data)
    {
        using Description = ::nks::INKS1Plugin::PropertyDescription;
        const Steinberg::uint8 writable = property.writable ? 1 : 0;
        std::memcpy (data, &property.size, sizeof (Description::size));
        std::memcpy (static_cast<char*> (data) + offsetof (Description, writable), &writable,
                     sizeof (writable));
    }
} // namespace

class Plugin::Interfaces final : public ::nks::INKS1Plugin, public ::nks::INKSMetadataPlugin
{
public:
    explicit Interfaces (Plugin& ownerToUse)
        : owner (&ownerToUse)
    {
    }

    // Called by the owner as it goes. Waits for a metadata request that is still using the owner.
    void detachOwner()
    {
        const std::scoped_lock lock (ownerLock);
        owner = nullptr;
    }

    tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override
    {
        if (object == nullptr)
            return Steinberg::kInvalidArgument;

        // FUnknown is reached through both bases, so one has to be chosen; giving the same face
        // each time also keeps the object's identity pointer the same, as COM requires.
        if (::nks::matches (interfaceId, ::nks::inks1PluginId) ||
            ::nks::matches (interfaceId, Steinberg::FUnknown_iid))
            return hand (static_cast<::nks::INKS1Plugin*> (this), object);

        if (::nks::matches (interfaceId, ::nks::inksMetadataPluginId))
            return hand (static_cast<::nks::INKSMetadataPlugin*> (this), object);

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return ++refCount; }

    Steinberg::uint32 PLUGIN_API release() override
    {
        // Kept in a local because no member may be read after the object has deleted itself.
        const auto remaining = --refCount;

        if (remaining == 0)
            delete this;

        return remaining;
    }

    Steinberg::int32 PLUGIN_API accessProperty (Steinberg::uint32 selector, Steinberg::uint64 size,
                                                void* data) override
    {
        // The low 16 bits name the property and the high 16 bits the operation: 0x0003000C asks
        // for operation 3 on property 12.
        const auto* property = findProperty (selector & 0xFFFFu);

        if (property == nullptr)
            return 0;

        switch (selector >> 16)
        {
            case readProperty:
                if (data == nullptr)
                    return 0;

                writeValue (*property, data);
                return 1;

            // Without a buffer the answer is still 1, which tells the host that the property
            // exists.
            case describeProperty:
                if (data != nullptr)
                    writeDescription (*property, data);

                return 1;

            case writeProperty:
                // The data is not read. Property 13 accepts exactly 4 bytes and property 32
                // exactly 8, while property 12 refuses any write.
                return property->writable && data != nullptr && size == property->size ? 1 : 0;

            default:
                return 0;
        }
    }

    tresult PLUGIN_API getMetadata (Steinberg::IBStream* stream) override
    {
        if (stream == nullptr)
            return Steinberg::kResultFalse;

        const std::scoped_lock lock (ownerLock);

        if (owner == nullptr)
            return Steinberg::kResultFalse;

        // The first call builds the document here, with the lock held. The bytes do not change
        // afterwards, so the reference holds through the write.
        const auto& bytes = owner->getEncodedMetadata();

        // The stream counts bytes in a signed 32-bit integer, so a larger document cannot be
        // passed in one write; empty bytes mean the build failed.
        if (bytes.empty() ||
            bytes.size() > static_cast<std::size_t> (std::numeric_limits<Steinberg::int32>::max()))
            return Steinberg::kResultFalse;

        const auto size = static_cast<Steinberg::int32> (bytes.size());
        Steinberg::int32 written = 0;
        const auto result = stream->write (const_cast<std::uint8_t*> (bytes.data()), size, &written);

        // A short write is a failure too: 900 of 1000 bytes gives kResultFalse.
        return result == Steinberg::kResultOk && written == size ? Steinberg::kResultOk
                                                                 : Steinberg::kResultFalse;
    }

private:
    ~Interfaces() = default;

    template <typename Face>
    tresult hand (Face* face, void** object)
    {
        addRef();
        *object = face;
        return Steinberg::kResultOk;
    }

    // Guards the owner pointer for the whole of a request, so the owner cannot go while it is in use.
    std::mutex ownerLock;
    Plugin* owner;
    std::atomic<Steinberg::uint32> refCount{ 1 };
};

Plugin::Plugin (MetadataFactory factory)
    // COM lifetime: the object deletes itself on its last release; this plug-in holds the first reference.
    : interfaces (new Interfaces (*this))
    , metadataFactory (std::move (factory))
{
}

Plugin::~Plugin()
{
    // The order matters: release() may delete the object, and a host that still holds it must find
    // no owner from now on.
    interfaces->detachOwner();
    interfaces->release();
}

std::int32_t Plugin::queryIEditController (const Steinberg::TUID interfaceId, void** object)
{
    if (object == nullptr)
        return Steinberg::kInvalidArgument;

    // FUnknown is the edit controller's own; only the NKS faces are added here.
    if (::nks::matches (interfaceId, ::nks::inks1PluginId) ||
        ::nks::matches (interfaceId, ::nks::inksMetadataPluginId))
        return interfaces->queryInterface (interfaceId, object);

    *object = nullptr;
    return Steinberg::kNoInterface;
}

std::int32_t Plugin::queryIAudioProcessor (const Steinberg::TUID, void** object)
{
    if (object != nullptr)
        *object = nullptr;

    return -1;
}

const std::vector<std::uint8_t>& Plugin::getEncodedMetadata()
{
    std::call_once (built, [this] { build(); });
    return encoded;
}

const juce::String& Plugin::getErrorText()
{
    std::call_once (built, [this] { build(); });
    return errorText;
}

void Plugin::build()
{
    // Nothing may escape to the host: a factory that throws fails the build like an invalid document.
    const auto failure = [this] (const std::string& message)
    { errorText = juce::String ("Vantrel NKS metadata") + ": " + juce::String::fromUTF8 (message.c_str()); };

    try
    {
        // Encoded into a local first, so that a failed encode leaves the served bytes empty
        // whatever it had already written.
        std::vector<std::uint8_t> bytes;
        const auto result = ::nks::metadata::v1::encode (metadataFactory(), bytes);

        if (result.wasOk())
            encoded = std::move (bytes);
        else
            failure (result.message);
    }
    catch (const std::exception& e)
    {
        failure (e.what());
    }
    catch (...)
    {
        failure ("unknown error");
    }
}
} // namespace vantrel::nks
