/*
 * Maps each graphic and font to its embedded bytes and turns those bytes into drawables, images
 * and typefaces. The graphics functions all look up entryFor, directly or through graphic(), so
 * the bytes and the file name of a graphic come from one table. ResourceData only points at the
 * linked arrays: nobody frees them, and they stay valid while the module is loaded. Unusable data
 * travels on as an invalid ResourceData or empty text and ends as a null or invalid result.
 */
#include "theme/Resources.h"

#include <BinaryData.h>
#include <FontData.h>

namespace kelvo::theme
{
namespace
{
    struct GraphicEntry
    {
        const char* data;
        int size;
        const char* fileName;
    };

    GraphicEntry entryFor (Graphic g) noexcept
    {
        using namespace BinaryData;

        // There is no default case, so compilers that check switches over enums can warn when a
        // new Graphic has no entry here.
        switch (g)
        {
            case Graphic::undoArrow:
                return { undo_arrow_svg, undo_arrow_svgSize, "undo_arrow.svg" };
            case Graphic::save:
                return { Save_svg, Save_svgSize, "Save.svg" };
            case Graphic::logoBanner:
                return { Logo_banner_svg, Logo_banner_svgSize, "Logo_banner.svg" };
            case Graphic::timeKnobPlate:
                return { knob_time_plate_svg, knob_time_plate_svgSize, "knob_time_plate.svg" };
            case Graphic::timeKnobDot:
                return { knob_time_dot_svg, knob_time_dot_svgSize, "knob_time_dot.svg" };
            case Graphic::switchTrack:
                return { switch_track_svg, switch_track_svgSize, "switch_track.svg" };
            case Graphic::switchThumb:
                return { switch_thumb_svg, switch_thumb_svgSize, "switch_thumb.svg" };
            case Graphic::lockCast:
                return { lock_cast_kelvo_png, lock_cast_kelvo_pngSize, "lock_cast_kelvo.png" };
            case Graphic::lockCastHoney:
                return { lock_cast_kelvo_honey_png, lock_cast_kelvo_honey_pngSize,
                         "lock_cast_kelvo_honey.png" };
            case Graphic::lockNaturalAmber:
                return { lock_natural_amber_png, lock_natural_amber_pngSize, "lock_natural_amber.png" };
            case Graphic::panelTexture:
                return { panel_charcoal_texture_png, panel_charcoal_texture_pngSize,
                         "panel_charcoal_texture.png" };
            case Graphic::suppliedGem:
                return { kelvo_supplied_gem_png, kelvo_supplied_gem_pngSize, "kelvo_supplied_gem.png" };
            case Graphic::logoCarvedAmber:
                return { logo_carved_amber_png, logo_carved_amber_pngSize, "logo_carved_amber.png" };
            case Graphic::toggleBody:
                return { toggle_body_svg, toggle_body_svgSize, "toggle_body.svg" };
            case Graphic::togglePingLabel:
                return { toggle_ping_label_svg, toggle_ping_label_svgSize, "toggle_ping_label.svg" };
            case Graphic::toggleMuteLabel:
                return { toggle_mute_label_svg, toggle_mute_label_svgSize, "toggle_mute_label.svg" };
            case Graphic::carvedGemstones:
                return { carved_gemstones_png, carved_gemstones_pngSize, "carved_gemstones.png" };
        }

        // Reached only by a value outside the enum. The null data makes isValid() false, while the
        // name is an empty string rather than null, so fileName can be used without a null check.
        return { nullptr, 0, "" };
    }
} // namespace

juce::String ResourceData::asText() const
{
    if (!isValid())
        return {};

    // The size is passed along because the text is taken by length, not up to a terminating zero.
    return juce::String::fromUTF8 (data, size);
}

ResourceData graphic (Graphic g) noexcept
{
    const auto entry = entryFor (g);
    return { entry.data, entry.size };
}

const char* fileName (Graphic g) noexcept
{
    // The entry is a temporary, but its name points at a string literal, so the returned pointer
    // outlives it.
    return entryFor (g).fileName;
}

bool isSvg (Graphic g) noexcept
{
    // Decided by the extension in the table, not by looking at the bytes, so an entry's name must
    // match its real format.
    return juce::String (fileName (g)).endsWithIgnoreCase (".svg");
}

ResourceData font (Font f) noexcept
{
    using namespace FontData;

    switch (f)
    {
        case Font::monoRegular:
            return { GeistMonoRegular_ttf, GeistMonoRegular_ttfSize };
        case Font::monoMedium:
            return { GeistMonoMedium_ttf, GeistMonoMedium_ttfSize };
        case Font::sansSemiBold:
            return { GeistSemiBold_ttf, GeistSemiBold_ttfSize };
    }

    // A value outside the enum gets the default ResourceData, which createTypeface turns into
    // nullptr.
    return {};
}

ResourceData fontLicence() noexcept
{
    return { FontData::LICENSE_txt, FontData::LICENSE_txtSize };
}

juce::Typeface::Ptr createTypeface (Font f)
{
    const auto data = font (f);

    // isValid() also rules out a negative size, which the cast to size_t below would turn into a
    // huge one.
    if (!data.isValid())
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.data, static_cast<size_t> (data.size));
}

std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText)
{
    // The document parser is lenient: it returns an element even for truncated text,
    // so its error report decides whether the text was a whole document.
    juce::XmlDocument document (svgText);
    const auto xml = document.getDocumentElement();

    // The error text is only meaningful once getDocumentElement has run, so the parse has to come
    // first. Well-formed XML with another root element is refused as well.
    if (xml == nullptr || !document.getLastParseError().isEmpty() || !xml->hasTagName ("svg"))
        return nullptr;

    return juce::Drawable::createFromSVG (*xml);
}

std::unique_ptr<juce::Drawable> loadDrawable (Graphic g)
{
    // Only graphics for which isSvg is true hold SVG text.
    return parseSvg (graphic (g).asText());
}

juce::String recolourSwitchStops (juce::String svgText)
{
    // Entry k of one ramp maps to entry k of the other. Some new values are older
    // ones too (141414 becomes 090909, which becomes 040404), so the darkest pair
    // goes first: a value written by one step is never seen by a later one.
    static constexpr std::array<const char*, 11> from{ "FFFFFF", "F6F6F6", "C8C8C8", "9D9D9D",
                                                       "777777", "575757", "3B3B3B", "252525",
                                                       "141414", "090909", "020202" };
    // Paired with the array above by index, so both must keep the same length and order.
    static constexpr std::array<const char*, 11> to{ "787878", "747474", "5E5E5E", "4A4A4A",
                                                     "383838", "292929", "1C1C1C", "111111",
                                                     "090909", "040404", "010101" };

    // Walks from the last, darkest entry to the first. The index is signed because an unsigned one
    // would never drop below zero and the loop would not end.
    for (int k = static_cast<int> (from.size()) - 1; k >= 0; --k)
    {
        const auto index = static_cast<size_t> (k);
        // The prefix limits the change to gradient stops written in style form; a fill of the same
        // colour stays as it is. The match is case-sensitive, so stops with lower-case hex letters
        // are left alone.
        svgText = svgText.replace (juce::String ("stop-color:#") + from[index],
                                   juce::String ("stop-color:#") + to[index], false);
    }

    return svgText;
}

std::unique_ptr<juce::Drawable> loadSwitchDrawable (Graphic g)
{
    // The recolouring works on the text before it is parsed, so the embedded bytes stay unchanged
    // and loadDrawable still gives the original shades.
    return parseSvg (recolourSwitchStops (graphic (g).asText()));
}

juce::Image loadImage (Graphic g)
{
    const auto data = graphic (g);

    if (!data.isValid())
        return {};

    // The decoder is chosen from the bytes themselves. SVG text matches no image format and gives
    // an invalid image.
    return juce::ImageFileFormat::loadFrom (data.data, static_cast<size_t> (data.size));
}

juce::Path outlineOf (const juce::Drawable* drawable)
{
    // Accepting null lets callers pass the result of a failed load straight in. The path is
    // returned by value, so the drawable may be destroyed afterwards.
    return drawable != nullptr ? drawable->getOutlineAsPath() : juce::Path{};
}
} // namespace kelvo::theme
