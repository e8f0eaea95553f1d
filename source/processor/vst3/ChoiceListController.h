#pragma once

#include <juce_core/juce_core.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>

// COM objects are released, never deleted through their interfaces.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

namespace kelvo::vst3
{
// The edit controller the host talks to. It passes every call to JUCE's controller and adds one
// thing JUCE 7's wrapper never says: that a choice parameter is a list, so that hosts offer its
// named values as a menu instead of a plain 0...1 value. Every other interface the host asks for
// is JUCE's own.
class ChoiceListController final : public Steinberg::Vst::IEditController
{
public:
    // Takes over one reference to the controller it wraps.
    explicit ChoiceListController (Steinberg::Vst::IEditController* controllerToWrap);

    ChoiceListController (const ChoiceListController&) = delete;
    ChoiceListController& operator= (const ChoiceListController&) = delete;

    // Whether a parameter of the VST3 identifier the wrapper gives it is one of the choices.
    static bool isChoiceParameter (Steinberg::Vst::ParamID id);

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 index,
                                                    Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id,
                                                         Steinberg::Vst::ParamValue valueNormalized,
                                                         Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API
        getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                               Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API
        plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

private:
    ~ChoiceListController();

    Steinberg::Vst::IEditController* const inner;
    std::atomic<Steinberg::uint32> references{ 1 };
};
} // namespace kelvo::vst3

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
