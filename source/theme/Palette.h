#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo::palette
{
// A named ARGB value that converts to juce::Colour where a colour is wanted:
// juce::Colour itself is not a literal type in every JUCE version we build with.
struct Swatch
{
    juce::uint32 argb;

    juce::Colour colour() const noexcept { return juce::Colour (argb); }
    operator juce::Colour() const noexcept { return colour(); }
    juce::Colour withAlpha (float alpha) const noexcept { return colour().withAlpha (alpha); }
};

// Surfaces
inline constexpr Swatch windowFill{ 0xff0f1011 };       // outside the scaled canvas
inline constexpr Swatch panelTop{ 0xff26292c };         // panel gradient, top
inline constexpr Swatch panelMiddle{ 0xff1b1e20 };      // panel gradient at 45 %
inline constexpr Swatch panelBottom{ 0xff161819 };      // panel gradient, bottom
inline constexpr Swatch screenBackground{ 0xff0a0b0c }; // displays and the value editor
inline constexpr Swatch outline{ 0xff2a2d30 };          // screen border, dividers, icon ink
inline constexpr Swatch panel{ 0xff141517 };            // widget backgrounds, menus, tooltips

// Accents
inline constexpr Swatch accent{ 0xffe9a13b };       // amber: main knobs, curve, highlights, caret
inline constexpr Swatch lockKnobFill{ 0xffb98a38 }; // lock and sidechain knobs
inline constexpr Swatch lockOn{ 0xffffc96a };       // lock button when latched
inline constexpr Swatch gainBlue{ 0xff42b9ff };     // output-gain knob and meter segments
inline constexpr Swatch liveGreen{ 0xff4cbb6c };    // live status, power chip
inline constexpr Swatch ledDot{ 0xffffad36 };       // LED dots
inline constexpr Swatch glowHot{ 0xffffdf9e };      // hot white core of glows

// Text
inline constexpr Swatch textPrimary{ 0xffe8eaec };
inline constexpr Swatch textSecondary{ 0xff979d9f }; // also grids and captions
inline constexpr Swatch textDim{ 0xff6b7176 };
inline constexpr Swatch versionText{ 0xff697276 };

// Preset combo
inline constexpr Swatch comboAccent{ 0xffe8b35e };
inline constexpr Swatch comboFace{ 0xff39362f };
inline constexpr Swatch comboShade{ 0xff292a27 };

// Look-and-feel and control shades
inline constexpr Swatch inkDeep{ 0xff0e1011 };
inline constexpr Swatch knobGreyDark{ 0xff202225 };
inline constexpr Swatch knobGreyMid{ 0xff25292c };
inline constexpr Swatch knobGreyLight{ 0xff2e3236 };
inline constexpr Swatch steelBlue{ 0xff6b8fa3 };
inline constexpr Swatch segmentShade{ 0xff191b1d };
inline constexpr Swatch segmentDeep{ 0xff0c0d0e };
inline constexpr Swatch segmentDark{ 0xff101112 };
inline constexpr Swatch segmentBlack{ 0xff070808 };
inline constexpr Swatch amberShadow{ 0xff3a3320 };
} // namespace kelvo::palette
