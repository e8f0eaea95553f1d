/*
 * Turns SVG outlines, an emblem image and a panel texture into the layers of a logo, then paints
 * them. buildLogoArt parses the banner, derives one transform from banner to design units, and
 * uses it for the carved letters and the emblem's light alike. The emblem goes into a separate
 * picture, with a keyed gemstone as its substitute. A build that gives up early returns a LogoArt
 * with an invalid picture, for which drawLogo paints nothing. bannerBounds must be set before
 * bannerToDesign is used, and the picture finished before its levels are made.
 */
#include "editor/LogoArt.h"

#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/ParallelFor.h"
#include "editor/EmblemLight.h"
#include "theme/Resources.h"
#include "theme/VectorArt.h"

#include <cmath>

namespace
{
constexpr float pictureScale = 4.0f; // pixels per banner unit
// The x in the lettering's coordinates that is moved onto the wordmark's right edge. The first
// lettering box starts at 114, so it begins 114 - 108.38667 = 5.61 units after the wordmark.
constexpr float letteringStart = 108.38667f;
const juce::Rectangle<float> contentArea{ 0.0f, 0.0f, 495.0f, 457.0f };

juce::Path fitted (juce::Path path, juce::Rectangle<float> box)
{
    if (!path.isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (box, true, juce::Justification::centred));
    return path;
}

juce::Path outlineOfSvg (const juce::String& svgText)
{
    return kelvo::theme::outlineOf (kelvo::theme::parseSvg (svgText).get());
}

void collectPaths (const juce::XmlElement& element, BannerOutlines& out)
{
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagNameIgnoringNamespace ("path"))
        {
            const auto cls = child->getStringAttribute ("class").trim();
            if (cls == "st1" || cls == "st2")
            {
                auto path = juce::Drawable::parseSVGPath (child->getStringAttribute ("d"));
                // The path's own transform is baked in here, so the bounds tested by
                // wordmarkExtent and carvedShape are in banner units.
                path.applyTransform (parseSvgTransform (child->getStringAttribute ("transform")));
                if (cls == "st1")
                    out.letters.push_back (std::move (path));
                else
                    out.ornament.addPath (path);
            }
        }

        collectPaths (*child, out);
    }
}

// Extent of the banner's large wordmark: the ornament with the tall letters left of x 80.
juce::Rectangle<float> wordmarkExtent (const BannerOutlines& banner)
{
    auto extent = banner.ornament.getBounds();
    for (const auto& letter : banner.letters)
    {
        const auto b = letter.getBounds();
        // Small lettering must not widen the extent, since its right edge decides where the two
        // lettering lines start.
        if (b.getX() < 80.0f && b.getHeight() > 5.0f)
            extent = extent.getUnion (b);
    }
    return extent;
}

// The letters that are carved: not the banner's small lettering right of x 80 or the tiny
// lettering under the wordmark's left end.
juce::Path carvedShape (const BannerOutlines& banner, const LogoArt& logo, const juce::AffineTransform& t)
{
    juce::Path shape;
    for (const auto& letter : banner.letters)
    {
        const auto b = letter.getBounds();
        // Both tests read banner units, before t applies. A letter at x 20, y 30 is left out,
        // while one at x 40, y 30 is carved.
        if (b.getX() >= 80.0f || (b.getX() < 30.0f && b.getY() > 28.0f))
            continue;
        shape.addPath (letter, t);
    }

    // The lettering is already in design units, so it takes only the shift and not t;
    // letteringShift must be set before this is called.
    const auto shift = juce::AffineTransform::translation (logo.letteringShift, 0.0f);
    shape.addPath (logo.letteringA, shift);
    shape.addPath (logo.letteringB, shift);
    return shape;
}

// Moves the top left of pictureBounds to pixel (0, 0), then scales. For a banner starting at x 0
// the picture starts at -1.3, so banner x 0 lands at pixel 1.3 × 4 = 5.2.
juce::AffineTransform bannerToPicture (const LogoArt& logo)
{
    return juce::AffineTransform::translation (-logo.pictureBounds.getX(), -logo.pictureBounds.getY())
        .scaled (pictureScale);
}

// The left third of the gemstone sheet with black keyed to transparency, cropped to the
// pixels that are clearly opaque. Invalid when nothing is.
juce::Image keyedGemstone (const juce::Image& gemstones)
{
    const auto w = gemstones.getWidth() / 3, h = gemstones.getHeight();
    if (w <= 0 || h <= 0)
        return {};

    juce::Image keyed (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    int left = w, top = h, right = -1, bottom = -1;
    {
        const juce::Image::BitmapData in (gemstones, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData out (keyed, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = in.getPixelColour (x, y);
                const auto brightest = (float) juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
                // A ramp instead of a hard cut keeps the edge smooth: brightness 8 or less gives
                // alpha 0, 15 gives 0.5 and 22 or more gives 1. The crop needs more than 0.5, so
                // it counts pixels from brightness 16 up.
                const auto alpha = juce::jlimit (0.0f, 1.0f, (brightest - 8.0f) / 14.0f);
                out.setPixelColour (x, y, c.withAlpha (alpha));
                if (alpha > 0.5f)
                {
                    left = juce::jmin (left, x), right = juce::jmax (right, x);
                    top = juce::jmin (top, y), bottom = juce::jmax (bottom, y);
                }
            }
    }

    // Equal edges are rejected too, so an opaque region one pixel wide or high counts as nothing.
    if (right <= left || bottom <= top)
        return {};

    return keyed.getClippedImage ({ left, top, right - left + 1, bottom - top + 1 });
}

bool isReadablePng (const kelvo::theme::ResourceData& png)
{
    if (!png.isValid())
        return false;

    juce::MemoryInputStream stream (png.data, (size_t) png.size, false);
    return juce::PNGImageFormat().canUnderstand (stream);
}

juce::Image decoded (const kelvo::theme::ResourceData& png)
{
    return png.isValid() ? juce::ImageFileFormat::loadFrom (png.data, (size_t) png.size) : juce::Image();
}

// Without the emblem image: the keyed gemstone over the ornament, with a stepped shadow.
void drawGemstoneEmblem (juce::Graphics& g, const juce::Image& gem, juce::Rectangle<float> s)
{
    // Goes from the furthest, faintest copy to the nearest, darkest one, so the shadow deepens
    // towards the gem. The final true uses the gem only as a mask for the black.
    for (const auto& [offset, opacity] :
         { std::pair{ 0.85f, 0.12f }, std::pair{ 0.55f, 0.22f }, std::pair{ 0.28f, 0.3f } })
    {
        g.setColour (juce::Colours::black.withAlpha (opacity));
        g.drawImage (gem, s.translated (0.65f * offset, offset), juce::RectanglePlacement::stretchToFit,
                     true);
    }

    // drawImage takes its opacity from the current colour, which the loop left at 0.3; without
    // this the gem would be drawn that faintly.
    g.setOpacity (1.0f);
    g.drawImage (gem, s, juce::RectanglePlacement::stretchToFit);
}
// The emblem (or the gemstone in its place) into the picture, and its shadow and light.
void drawEmblem (LogoArt& logo, const LogoSources& sources, const BannerOutlines& banner,
                 const juce::Image& gemstones, const juce::AffineTransform& t)
{
    juce::Graphics g (logo.picture);
    g.addTransform (bannerToPicture (logo));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (sources.emblem.isValid() && !LogoArt::emblemArea.isEmpty())
    {
        renderEmblemLight (logo.emblemLight, sources.emblem, LogoArt::emblemArea.transformedBy (t));
        g.setOpacity (1.0f);
        g.drawImage (sources.emblem, LogoArt::emblemArea, juce::RectanglePlacement::stretchToFit);
    }
    else if (const auto gem = keyedGemstone (gemstones); gem.isValid())
    {
        // This branch leaves emblemLight untouched, as the shadow is painted into the picture
        // itself. If no gem is found either, the picture stays transparent but valid and the
        // carved letters are still drawn.
        drawGemstoneEmblem (g, gem, banner.ornament.getBounds());
    }
}
} // namespace

juce::AffineTransform LogoArt::bannerToDesign() const
{
    return juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid)
        .getTransformToFit (bannerBounds, logoArea);
}

LogoSources LogoSources::embeddedWithoutPhotos()
{
    using namespace kelvo::theme;
    // The values follow the field order of LogoSources: the two empty ones are emblem and
    // panelTexture.
    return { graphic (Graphic::logoBanner).asText(),
             {},
             {},
             graphic (Graphic::carvedGemstones),
             letteringSvg (Lettering::a),
             letteringSvg (Lettering::b) };
}

LogoSources LogoSources::embedded (juce::Image panelTexture)
{
    auto sources = embeddedWithoutPhotos();
    sources.emblem = kelvo::theme::loadImage (kelvo::theme::Graphic::logoCarvedAmber);
    sources.panelTexture = std::move (panelTexture);
    return sources;
}

BannerOutlines BannerOutlines::parse (const juce::XmlElement& svg)
{
    BannerOutlines outlines;
    collectPaths (svg, outlines);
    return outlines;
}

// Takes one name(arguments) group off the front per turn. For "translate(10) scale(2)" the result
// is first the translation, then the scale followed by it, so x 3 becomes 3 × 2 + 10 = 16. Empty
// text gives the identity.
juce::AffineTransform parseSvgTransform (const juce::String& text)
{
    juce::AffineTransform result;
    auto rest = text.trim();

    while (rest.isNotEmpty())
    {
        const auto open = rest.indexOfChar ('('), close = rest.indexOfChar (')');
        // Also catches a missing ')', where close is -1. Malformed text ends the loop and keeps
        // the transforms read so far.
        if (open < 0 || close < open)
            break;

        const auto name = rest.substring (0, open).trim().trimCharactersAtStart (", ");
        juce::StringArray tokens;
        tokens.addTokens (rest.substring (open + 1, close), ", \t\r\n", "");
        tokens.removeEmptyStrings();
        std::vector<float> v;
        for (const auto& token : tokens)
            v.push_back (token.getFloatValue());
        // Fills in arguments that SVG lets one omit: translate(5) has no y shift, and scale(2)
        // uses 2 for both axes.
        const auto arg = [&v] (size_t i, float fallback) { return i < v.size() ? v[i] : fallback; };

        juce::AffineTransform t;
        // SVG lists a matrix column by column and JUCE takes it row by row: matrix(1 0 0 1 5 7)
        // becomes { 1, 0, 5, 0, 1, 7 }, a shift by 5 and 7. With fewer than six values t stays the
        // identity, as it does for an unknown name.
        if (name == "matrix" && v.size() >= 6)
            t = { v[0], v[2], v[4], v[1], v[3], v[5] };
        else if (name == "translate")
            t = juce::AffineTransform::translation (arg (0, 0.0f), arg (1, 0.0f));
        else if (name == "scale")
            t = juce::AffineTransform::scale (arg (0, 1.0f), arg (1, arg (0, 1.0f)));
        else if (name == "rotate")
            t = juce::AffineTransform::rotation (juce::degreesToRadians (arg (0, 0.0f)), arg (1, 0.0f),
                                                 arg (2, 0.0f));
        else if (name == "skewX")
            t = juce::AffineTransform::shear (std::tan (juce::degreesToRadians (arg (0, 0.0f))), 0.0f);
        else if (name == "skewY")
            t = juce::AffineTransform::shear (0.0f, std::tan (juce::degreesToRadians (arg (0, 0.0f))));

        // Listed transforms apply right to left: the last one acts on the points first.
        result = t.followedBy (result);
        rest = rest.substring (close + 1).trim();
    }

    return result;
}

LogoArt buildLogoArt (const LogoSources& sources)
{
    LogoArt logo;
    logo.letteringA = fitted (outlineOfSvg (sources.letteringA), { 114.0f, 18.0f, 10.0f, 9.0f });
    logo.letteringB = fitted (outlineOfSvg (sources.letteringB), { 128.0f, 15.0f, 89.0f, 15.0f });

    const auto xml = juce::parseXML (sources.bannerSvg);
    const auto drawable = xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    const auto hasEmblem = sources.emblem.isValid() && !LogoArt::emblemArea.isEmpty();
    const auto gemstones = hasEmblem ? juce::Image() : decoded (sources.gemstonesPng);
    // Even with an emblem, a gemstone sheet that fails the signature check means no logo is built.
    const auto gemstonesValid = hasEmblem ? isReadablePng (sources.gemstonesPng) : gemstones.isValid();
    if (drawable == nullptr || !gemstonesValid)
        return logo;

    logo.bannerBounds = drawable->getDrawableBounds();
    const auto banner = BannerOutlines::parse (*xml);
    if (banner.letters.empty() || banner.ornament.isEmpty())
        return logo;

    const auto t = logo.bannerToDesign();
    const auto extent = wordmarkExtent (banner);
    // t only scales and shifts, so the y passed along has no influence on the resulting x. A
    // wordRight of 110 would give a shift of 1.61.
    logo.wordRight = juce::Point<float> (extent.getRight(), extent.getY()).transformedBy (t).x;
    logo.letteringShift = logo.wordRight - letteringStart;

    logo.pictureBounds = logo.bannerBounds.expanded (1.3f);
    // Starts cleared, so what the emblem does not cover stays transparent. Rounding up keeps the
    // last partial pixel: 100.1 units need 400.4 pixels and get 401.
    logo.picture =
        juce::Image (juce::Image::ARGB, (int) std::ceil (pictureScale * logo.pictureBounds.getWidth()),
                     (int) std::ceil (pictureScale * logo.pictureBounds.getHeight()), true);

    // The carving and the emblem's light are independent and the two largest jobs of an
    // editor's first opening after the knobs, so they share the knob banks' workers.
    const auto letters = carvedShape (banner, logo, t);
    // The jobs write different members, carvedLetters in one and picture with emblemLight in the
    // other, and only read what they share. A new job must keep to that.
    varevid::knob::parallelFor (2, varevid::knob::defaultRenderThreads(),
                                [&] (int job, int)
                                {
                                    if (job == 0)
                                        renderCarvedLayer (logo.carvedLetters, letters, sources.panelTexture,
                                                           contentArea, false);
                                    else
                                        drawEmblem (logo, sources, banner, gemstones, t);
                                });

    logo.pictureLevels = kelvo::ImageLevels (logo.picture);
    return logo;
}

void drawLogo (juce::Graphics& g, const LogoArt& logo)
{
    if (!logo.picture.isValid())
        return;

    // Order matters: the emblem's shadow and light go over the carving, and the picture then
    // covers them where it is opaque.
    drawCarvedLayer (g, logo.carvedLetters);
    drawCarvedLayer (g, logo.emblemLight);

    // The picture's own extent in banner units, placed as the banner is.
    const auto pictureArea = juce::Rectangle<float> (logo.pictureBounds.getX(), logo.pictureBounds.getY(),
                                                     (float) logo.picture.getWidth() / pictureScale,
                                                     (float) logo.picture.getHeight() / pictureScale);
    // Taking the area from the pixel counts and not from pictureBounds keeps 4 pixels per unit
    // exact: 401 pixels span 100.25 units even if the bounds are 100.1 wide.
    logo.pictureLevels.drawInto (g, pictureArea.transformedBy (logo.bannerToDesign()));
}
