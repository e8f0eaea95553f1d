/*
 * Under LV2 only, sends each parameter's own normalized value back through its listeners, so no
 * value changes.
 */
#include "Lv2ParameterValues.h"

namespace kelvo
{
void announceParameterValuesToLv2Host (juce::AudioProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
} // namespace kelvo
