#pragma once

#include "controls/LedToggle.h"

/** The lock section's narrow jitter cell: it holds one LED toggle, centred, which may stand out
    past the cell's sides (its caption is wider than the cell). */
class KelvoJitterToggle : public juce::Component
{
public:
    explicit KelvoJitterToggle (const juce::String& text = "JITTER");

    kelvo::LedToggle& getToggle() noexcept { return toggle; }

    void resized() override;

private:
    kelvo::LedToggle toggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoJitterToggle)
};
