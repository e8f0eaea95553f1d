#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// Access to the artwork and fonts compiled into the module. Nothing here reads a
// file: every resource is a byte array linked into the binary.
namespace kelvo::theme
{
struct ResourceData
{
    const char* data = nullptr;
    int size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
    juce::String asText() const; // the bytes as UTF-8 text (empty when invalid)
};

// Graphics, in the order of the graphics set's resource list.
enum class Graphic
{
    undoArrow,
    save,
    logoBanner,
    timeKnobPlate,
    timeKnobDot,
    switchTrack,
    switchThumb,
    lockCast,
    lockCastHoney,
    lockNaturalAmber,
    panelTexture,
    suppliedGem,
    logoCarvedAmber,
    toggleBody,
    togglePingLabel,
    toggleMuteLabel,
    carvedGemstones
};

inline constexpr std::array allGraphics{
    Graphic::undoArrow,        Graphic::save,           Graphic::logoBanner,
    Graphic::timeKnobPlate,    Graphic::timeKnobDot,    Graphic::switchTrack,
    Graphic::switchThumb,      Graphic::lockCast,       Graphic::lockCastHoney,
    Graphic::lockNaturalAmber, Graphic::panelTexture,   Graphic::suppliedGem,
    Graphic::logoCarvedAmber,  Graphic::toggleBody,     Graphic::togglePingLabel,
    Graphic::toggleMuteLabel,  Graphic::carvedGemstones
};

ResourceData graphic (Graphic) noexcept;
const char* fileName (Graphic) noexcept; // the source file name, e.g. "Save.svg"
bool isSvg (Graphic) noexcept;

enum class Font
{
    monoRegular,  // Geist Mono Regular
    monoMedium,   // Geist Mono Medium
    sansSemiBold, // Geist SemiBold
};

inline constexpr std::array allFonts{ Font::monoRegular, Font::monoMedium, Font::sansSemiBold };

ResourceData font (Font) noexcept;
ResourceData fontLicence() noexcept; // the fonts' licence text, shipped with them

// A new typeface made from the embedded font (null if the data cannot be read).
juce::Typeface::Ptr createTypeface (Font);

// The drawable of an SVG document, or nullptr when the text is not a readable SVG.
std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText);
std::unique_ptr<juce::Drawable> loadDrawable (Graphic);

// The slide switches' artwork is drawn with a darker ramp than the files hold:
// gradient stops of the white-to-black ramp are swapped, darkest pair first.
juce::String recolourSwitchStops (juce::String svgText);
std::unique_ptr<juce::Drawable> loadSwitchDrawable (Graphic); // track or thumb, recoloured

// Decodes an embedded image; an invalid image when it does not decode.
juce::Image loadImage (Graphic);

// The outline of a drawable as one path (empty for nullptr).
juce::Path outlineOf (const juce::Drawable*);
} // namespace kelvo::theme
