#pragma once

// The built VST3 module loaded by hand, the way a host does it: one component and its edit
// controller, created through the module's factory and connected.

#include <juce_core/juce_core.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstring>
#include <utility>

namespace kelvo::test
{
using namespace Steinberg;

using ModuleEntryProc = bool (PLUGIN_API*) (void*);
using ModuleExitProc = bool (PLUGIN_API*)();
using GetFactoryProc = IPluginFactory*(PLUGIN_API*) ();

template <typename Interface>
Interface* queryFrom (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == kResultOk
               ? static_cast<Interface*> (result)
               : nullptr;
}

// One loaded module with one component and its connected edit controller.
class HostedController
{
public:
    HostedController()
    {
        const auto binary = juce::File (KELVO_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Kelvo.so");

        if (!library.open (binary.getFullPathName()))
            return;

        if (auto* entry = reinterpret_cast<ModuleEntryProc> (library.getFunction ("ModuleEntry")))
            entered = entry (library.getNativeHandle());

        if (auto* getFactory = reinterpret_cast<GetFactoryProc> (library.getFunction ("GetPluginFactory")))
            factory = getFactory();

        if (factory != nullptr && entered)
            createAndConnect();
    }

    ~HostedController()
    {
        release();

        // Each GetPluginFactory call hands out a reference of its own (JUCE's module creates its one
        // factory on the first and adds a reference on every later one), so this host drops its own
        // and the factory goes with the last, whoever else in the process hosts the module.
        if (factory != nullptr)
            std::exchange (factory, nullptr)->release();

        if (entered)
            if (auto* exit = reinterpret_cast<ModuleExitProc> (library.getFunction ("ModuleExit")))
                exit();
    }

    // Disconnects and terminates both halves and drops the host's references, which destroys the plug-in.
    void release()
    {
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            controllerConnection->disconnect (componentConnection);
            componentConnection->disconnect (controllerConnection);
        }

        for (auto** connection : { &componentConnection, &controllerConnection })
            if (*connection != nullptr)
                std::exchange (*connection, nullptr)->release();

        if (controller != nullptr)
        {
            controller->terminate();
            std::exchange (controller, nullptr)->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            std::exchange (component, nullptr)->release();
        }
    }

    Vst::IEditController* controller = nullptr;

private:
    void createAndConnect()
    {
        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info{};
            if (factory->getClassInfo (i, &info) == kResultOk &&
                std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                void* object = nullptr;
                if (factory->createInstance (info.cid, Vst::IComponent_iid, &object) == kResultOk)
                    component = static_cast<Vst::IComponent*> (object);
                break;
            }
        }

        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;

        TUID controllerId{};
        void* object = nullptr;
        if (component->getControllerClassId (controllerId) != kResultOk ||
            factory->createInstance (controllerId, Vst::IEditController_iid, &object) != kResultOk)
            return;

        controller = static_cast<Vst::IEditController*> (object);
        controller->initialize (nullptr);

        componentConnection = queryFrom<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerConnection = queryFrom<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }
    }

    juce::DynamicLibrary library;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
};
} // namespace kelvo::test
