#pragma once

#include "editor/CarvedLayer.h"
#include "editor/EditorLayout.h"
#include "theme/Resources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The logo at the top left of the panel: the banner's wordmark letters carved into the
// panel texture, two lettering lines after them, and the amber emblem in place of the
// banner's ornament with its shadow and light spill. Built once per editor.
struct LogoArt
{
    static inline const juce::Rectangle<float> logoArea = layout::logo.toFloat();
    // Where the emblem replaces the banner's ornament, in banner units.
    static inline const juce::Rectangle<float> emblemArea{ 34.97824f, 6.557507f, 21.392616f, 22.422955f };

    juce::Rectangle<float> bannerBounds;  // banner units
    juce::Rectangle<float> pictureBounds; // bannerBounds grown by 1.3
    juce::Image picture;                  // the emblem at 4 pixels per banner unit; invalid: no logo
    kelvo::ImageLevels pictureLevels;     // the picture and its halvings, for small scales
    juce::Path letteringA, letteringB;    // design units, before letteringShift
    CarvedLayer carvedLetters, emblemLight;
    float wordRight = 0.0f;
    float letteringShift = 0.0f;

    // The transform that fits the banner into the logo area, left-aligned and centred.
    juce::AffineTransform bannerToDesign() const;
};

// What the logo is built from; each part may be missing or fail to decode.
struct LogoSources
{
    juce::String bannerSvg;
    juce::Image emblem, panelTexture;
    // The gemstone sheet, still encoded: it is decoded only when it stands in for a missing
    // emblem, and otherwise only its PNG signature is checked.
    kelvo::theme::ResourceData gemstonesPng;
    juce::String letteringA, letteringB; // SVG texts of the two lettering lines

    // The embedded artwork with this texture; the emblem is decoded here.
    static LogoSources embedded (juce::Image panelTexture);
    // The embedded artwork with neither photograph decoded yet.
    static LogoSources embeddedWithoutPhotos();
};

// The banner's path elements by class: each "st1" path is one letter, the "st2" paths
// together the ornament. Each path has its own transform; those of enclosing groups do
// not apply.
struct BannerOutlines
{
    std::vector<juce::Path> letters;
    juce::Path ornament;

    static BannerOutlines parse (const juce::XmlElement& svg);
};

// Parses an SVG "transform" attribute (matrix, translate, scale, rotate, skewX, skewY).
juce::AffineTransform parseSvgTransform (const juce::String&);

LogoArt buildLogoArt (const LogoSources&);

void drawLogo (juce::Graphics&, const LogoArt&);
