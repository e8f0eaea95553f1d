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

    // Decodes and carves the embedded artwork (the two photographs decode side by side, the
    // logo's carving beside its emblem's light).
    static std::shared_ptr<const PanelArt> buildEmbedded();

    // buildEmbedded() on first use, kept until the module unloads.
    static std::shared_ptr<const PanelArt> embedded();
};
