/*
 * Forwards the host's calls to the wrapped controller, inner, with arguments and results
 * unchanged, except that getParameterInfo adds the list flag to parameters isChoiceParameter
 * recognises. Identity and lifetime are handled here: queryInterface answers the controller
 * interfaces with this object, so the host's calls pass through it, and the count kept by addRef
 * and release decides when it deletes itself and lets go of inner.
 */
#include "ChoiceListController.h"

#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace kelvo::vst3
{
using namespace Steinberg;

ChoiceListController::ChoiceListController (Vst::IEditController* controllerToWrap)
    : inner (controllerToWrap)
{
}

ChoiceListController::~ChoiceListController()
{
    // Pays back the reference taken over at construction, where no addRef was made.
    inner->release();
}

// Hashes the choice identifiers on each call and compares until one matches. The cast binds before
// the mask, so a hash of -1 becomes 0xffffffff and then 0x7fffffff.
bool ChoiceListController::isChoiceParameter (Vst::ParamID id)
{
    // JUCE's wrapper names a parameter by the hash of its identifier, kept positive for hosts that
    // ignore negative identifiers. Sessions store these numbers, so they never change.
    const auto vst3IdOf = [] (const char* parameterId)
    { return (Vst::ParamID) juce::String (parameterId).hashCode() & 0x7fffffff; };

    return std::any_of (choiceParameterIds.begin(), choiceParameterIds.end(),
                        [&] (const char* parameterId) { return vst3IdOf (parameterId) == id; });
}

tresult PLUGIN_API ChoiceListController::queryInterface (const TUID interfaceId, void** object)
{
    // These three must be answered here: inner would hand out itself, and the host would then
    // bypass getParameterInfo below. IEditController derives from the other two, so one pointer
    // serves them all.
    if (FUnknownPrivate::iidEqual (interfaceId, Vst::IEditController::iid) ||
        FUnknownPrivate::iidEqual (interfaceId, IPluginBase::iid) ||
        FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid))
    {
        addRef();
        *object = static_cast<Vst::IEditController*> (this);
        return kResultOk;
    }

    // A reference gained this way is counted by inner, not by this object.
    return inner->queryInterface (interfaceId, object);
}

uint32 PLUGIN_API ChoiceListController::addRef()
{
    return ++references;
}

uint32 PLUGIN_API ChoiceListController::release()
{
    // Kept in a local because the member is gone after delete this.
    const auto remaining = --references;

    if (remaining == 0)
        delete this;

    return remaining;
}

tresult PLUGIN_API ChoiceListController::getParameterInfo (int32 index, Vst::ParameterInfo& info)
{
    const auto result = inner->getParameterInfo (index, info);

    // The flag needs the id and step count inner has just filled in. A list of three names has a
    // step count of 2, a continuous parameter 0; the |= keeps the flags inner set.
    if (result == kResultOk && info.stepCount > 0 && isChoiceParameter (info.id))
        info.flags |= Vst::ParameterInfo::kIsList;

    return result;
}

// Everything else is JUCE's.
tresult PLUGIN_API ChoiceListController::initialize (FUnknown* context)
{
    return inner->initialize (context);
}
tresult PLUGIN_API ChoiceListController::terminate()
{
    return inner->terminate();
}
tresult PLUGIN_API ChoiceListController::setComponentState (IBStream* state)
{
    return inner->setComponentState (state);
}
tresult PLUGIN_API ChoiceListController::setState (IBStream* state)
{
    return inner->setState (state);
}
tresult PLUGIN_API ChoiceListController::getState (IBStream* state)
{
    return inner->getState (state);
}
int32 PLUGIN_API ChoiceListController::getParameterCount()
{
    return inner->getParameterCount();
}

// Hosts can read a list's entry names here, one per step at step / stepCount: 11 entries lie at 0,
// 0.1, 0.2 and so on up to 1.
tresult PLUGIN_API ChoiceListController::getParamStringByValue (Vst::ParamID id,
                                                                Vst::ParamValue valueNormalized,
                                                                Vst::String128 string)
{
    return inner->getParamStringByValue (id, valueNormalized, string);
}

tresult PLUGIN_API ChoiceListController::getParamValueByString (Vst::ParamID id, Vst::TChar* string,
                                                                Vst::ParamValue& valueNormalized)
{
    return inner->getParamValueByString (id, string, valueNormalized);
}

Vst::ParamValue PLUGIN_API ChoiceListController::normalizedParamToPlain (Vst::ParamID id,
                                                                         Vst::ParamValue value)
{
    return inner->normalizedParamToPlain (id, value);
}

Vst::ParamValue PLUGIN_API ChoiceListController::plainParamToNormalized (Vst::ParamID id,
                                                                         Vst::ParamValue value)
{
    return inner->plainParamToNormalized (id, value);
}

Vst::ParamValue PLUGIN_API ChoiceListController::getParamNormalized (Vst::ParamID id)
{
    return inner->getParamNormalized (id);
}

tresult PLUGIN_API ChoiceListController::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    return inner->setParamNormalized (id, value);
}

tresult PLUGIN_API ChoiceListController::setComponentHandler (Vst::IComponentHandler* handler)
{
    return inner->setComponentHandler (handler);
}

IPlugView* PLUGIN_API ChoiceListController::createView (FIDString name)
{
    return inner->createView (name);
}
} // namespace kelvo::vst3
