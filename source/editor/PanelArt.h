#pragma once

#include "editor/LogoArt.h"

#include <memory>

// The panel's decoded and carved artwork: the charcoal texture, the logo and the carved
// wordmark. It depends on nothing but the artwork, so the embedded set is made once per
// process and shared by every editor, and a second editor opens without decoding or
// carving anything.
struct PanelArt
{
    juce::Image panelTexture; // may be invalid: the panel then shows its gradient only
    LogoArt logo;
    CarvedLayer carvedWordmark;

    static std::shared_ptr<const PanelArt> build (const LogoSources&);

    // Built from the embedded resources on first use and kept until the module unloads.
    static std::shared_ptr<const PanelArt> embedded();
};
