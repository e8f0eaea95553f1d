// The module's VST3 entry point. It hands the host JUCE's factory behind a thin layer whose only
// change is that the edit controllers it creates flag the choice parameters as lists.

#include "ChoiceListController.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <atomic>

// JUCE's own entry point, renamed when the wrapper is compiled (cmake/Plugin.cmake).
extern "C" Steinberg::IPluginFactory* PLUGIN_API juceGetPluginFactory();

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

namespace kelvo::vst3
{
namespace
{
    using namespace Steinberg;

    // Declared ahead because theFactory needs the type, and the class's destructor in turn needs
    // theFactory.
    class ChoiceListFactory;
    // The factory currently alive, or null. This pointer holds no reference of its own, so it does
    // not keep the factory from being deleted.
    ChoiceListFactory* theFactory = nullptr;

    class ChoiceListFactory final : public IPluginFactory3
    {
    public:
        // Takes over one reference to JUCE's factory.
        explicit ChoiceListFactory (IPluginFactory* factoryToWrap)
            : inner (factoryToWrap)
        {
            void* object = nullptr;

            // A successful query adds a reference, which the destructor gives back. An interface
            // JUCE's factory lacks leaves its pointer null, and the methods that depend on it
            // answer kNotImplemented.
            if (inner->queryInterface (IPluginFactory2::iid, &object) == kResultOk)
                inner2 = static_cast<IPluginFactory2*> (object);

            if (inner->queryInterface (IPluginFactory3::iid, &object) == kResultOk)
                inner3 = static_cast<IPluginFactory3*> (object);
        }

        // A copy would release the same inner references a second time.
        ChoiceListFactory (const ChoiceListFactory&) = delete;
        ChoiceListFactory& operator= (const ChoiceListFactory&) = delete;

        tresult PLUGIN_API queryInterface (const TUID interfaceId, void** object) override
        {
            const auto offers = [&] (const TUID offered)
            { return FUnknownPrivate::iidEqual (interfaceId, offered); };

            // The newer interfaces are offered only if the wrapped factory has them, so a host can
            // still fall back to an older one. IPluginFactory3 derives from the others, so the
            // same pointer serves each.
            if (offers (FUnknown::iid) || offers (IPluginFactory::iid) ||
                (inner2 != nullptr && offers (IPluginFactory2::iid)) ||
                (inner3 != nullptr && offers (IPluginFactory3::iid)))
            {
                addRef();
                *object = static_cast<IPluginFactory3*> (this);
                return kResultOk;
            }

            *object = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override { return ++references; }

        uint32 PLUGIN_API release() override
        {
            // The decremented value itself decides, so when several threads release at once just
            // one of them sees zero and deletes.
            const auto remaining = --references;

            if (remaining == 0)
                delete this;

            return remaining;
        }

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
        {
            return inner->getFactoryInfo (info);
        }
        int32 PLUGIN_API countClasses() override { return inner->countClasses(); }
        tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
        {
            return inner->getClassInfo (index, info);
        }

        tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
        {
            return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kNotImplemented;
        }

        tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
        {
            return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kNotImplemented;
        }

        tresult PLUGIN_API setHostContext (FUnknown* context) override
        {
            return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
        }

        tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId, void** object) override
        {
            const auto result = inner->createInstance (cid, interfaceId, object);

            // With no object created there is nothing to wrap, and the host gets the wrapped
            // factory's own answer.
            if (result != kResultOk || *object == nullptr)
                return result;

            // Whatever interface the host asked for, an edit controller is handed out behind the layer.
            auto* created = static_cast<FUnknown*> (*object);
            void* controller = nullptr;

            // An object that offers no edit controller goes to the host as it was created, with
            // its reference untouched.
            if (created->queryInterface (Vst::IEditController::iid, &controller) != kResultOk ||
                controller == nullptr)
                return result;

            // The query above added a second reference to the created object. The wrapper takes
            // that one over, and releasing created drops the first. The wrapper itself starts at
            // 1, rises to 2 when it answers the host's query with itself, and falls back to 1, the
            // host's, at its release. Releasing it before the query would delete it too early.
            auto* wrapped = new ChoiceListController (static_cast<Vst::IEditController*> (controller));
            created->release();
            const auto answer = wrapped->queryInterface (interfaceId, object);
            wrapped->release();
            return answer;
        }

    private:
        // Private, so that release is the way to destroy a factory.
        ~ChoiceListFactory()
        {
            if (inner3 != nullptr)
                inner3->release();

            if (inner2 != nullptr)
                inner2->release();

            inner->release();

            // Without this, the next GetPluginFactory call would add a reference to a deleted
            // object.
            if (theFactory == this)
                theFactory = nullptr;
        }

        IPluginFactory* const inner;
        IPluginFactory2* inner2 = nullptr;
        IPluginFactory3* inner3 = nullptr;
        std::atomic<uint32> references{ 1 };
    };
} // namespace
} // namespace kelvo::vst3

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using kelvo::vst3::theFactory;

    // A new factory starts with a count of 1, which belongs to this first caller; later callers
    // add their own. Two calls therefore need two releases, after which the next call builds a new
    // factory.
    if (theFactory == nullptr)
    {
        auto* juceFactory = juceGetPluginFactory();

        // theFactory stays null here, so a later call tries again.
        if (juceFactory == nullptr)
            return nullptr;

        theFactory = new kelvo::vst3::ChoiceListFactory (juceFactory);
    }
    else
    {
        theFactory->addRef();
    }

    return theFactory;
}
