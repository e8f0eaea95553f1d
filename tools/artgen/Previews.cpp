/*
 * Renders the theme's graphics, titles and lettering to PNG files in a given folder, where they
 * can be judged by eye. The entry point at the end walks the list of graphics, turns each into an
 * image on a checkerboard or panel colour, and passes it to one shared save step whose result
 * feeds the exit code. It then draws selected outlines with a flat engraving, and finally a mock
 * of the whole panel. The mock works in panel units of 495 x 457 and adds a second, per-pixel
 * carving: a mask becomes a distance field, then a height field, then shaded texture.
 */
#include "Previews.h"

#include "Photos.h"
#include "theme/Palette.h"
#include "theme/Resources.h"
#include "theme/VectorArt.h"

#include <iostream>

namespace artgen
{
namespace
{
    using namespace kelvo;

    // The name is printed before the write, so a file that fails still appears in the output. An
    // existing file is replaced, and the result of that write is what the caller folds into its
    // exit code.
    bool save (const juce::Image& image, const juce::File& file)
    {
        const auto png = encodePng (image);
        std::cout << file.getFileName() << "\n";
        return file.replaceWithData (png.getData(), png.getSize());
    }

    void fillChecker (juce::Graphics& g, juce::Rectangle<int> area)
    {
        g.fillCheckerBoard (area.toFloat(), 16.0f, 16.0f, juce::Colour (0xff3a3d40),
                            juce::Colour (0xff2c2f32));
    }

    // A composite carries its own content area, which can include empty margins around the shapes.
    // Other drawables have only the bounds of what they paint. Both the scale and the image size
    // must come from this same choice.
    juce::Rectangle<float> viewArea (const juce::Drawable& drawable)
    {
        if (auto* composite = dynamic_cast<const juce::DrawableComposite*> (&drawable))
            return composite->getContentArea();

        return drawable.getDrawableBounds();
    }

    // A fully transparent background selects the checkerboard, so transparent parts of the
    // drawable stay visible. Any other colour fills the image.
    juce::Image renderDrawable (const juce::Drawable& drawable, float scale, juce::Colour background)
    {
        const auto area = viewArea (drawable);
        const auto w = juce::roundToInt (area.getWidth() * scale),
                   h = juce::roundToInt (area.getHeight() * scale);
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);

        if (background.isTransparent())
            fillChecker (g, image.getBounds());
        else
            g.fillAll (background);

        // The move must come before the scaling, because the area is in unscaled units. With an
        // area starting at (10, 5) and a scale of 3, the point (20, 5) first becomes (10, 0) and
        // then pixel (30, 0).
        drawable.draw (g, 1.0f,
                       juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
        return image;
    }

    // Shrinks so that the longer side is at most maxSide, but never enlarges, since the factor is
    // capped at 1. A 1800 x 600 source with a limit of 900 gives 900 x 300.
    juce::Image renderImagePreview (const juce::Image& source, int maxSide)
    {
        const auto k =
            std::min (1.0f, static_cast<float> (maxSide) /
                                static_cast<float> (std::max (source.getWidth(), source.getHeight())));
        // Rounding could take a very thin image to zero: a height of 1 at factor 0.45 rounds to 0.
        // The lower bound of 1 keeps the preview drawable.
        const auto w = std::max (1, juce::roundToInt (static_cast<float> (source.getWidth()) * k));
        const auto h = std::max (1, juce::roundToInt (static_cast<float> (source.getHeight()) * k));
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        fillChecker (g, image.getBounds());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (source, image.getBounds().toFloat());
        return image;
    }

    // The engraving the editor gives the section titles, for judging the outlines.
    void engrave (juce::Graphics& g, const juce::Path& path, juce::Colour top, juce::Colour bottom)
    {
        const auto b = path.getBounds();
        // The faint white copy lies slightly right and down and is painted first. The face then
        // covers all but a thin sliver, which reads as a lit lower edge.
        g.setColour (juce::Colours::white.withAlpha (0.13f));
        g.fillPath (path, juce::AffineTransform::translation (0.11f, 0.2f));
        g.setGradientFill (juce::ColourGradient::vertical (top, b.getY(), bottom, b.getBottom()));
        g.fillPath (path);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (path);
        // A rectangle plus the shifted letter, filled by the even-odd rule, covers everything
        // except the shifted letter. The clip to the unshifted path leaves only the strip between
        // the two, about 0.18 wide on left edges and 0.28 on top edges. The rectangle's margin of
        // 2 exceeds both shifts, so it encloses the moved copy.
        juce::Path shadow;
        shadow.addRectangle (b.expanded (2.0f));
        shadow.addPath (path, juce::AffineTransform::translation (0.18f, 0.28f));
        shadow.setUsingNonZeroWinding (false);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (shadow);
    }

    // Finds the smallest box around the pixels whose alpha is strictly above the threshold. The
    // box starts empty, so the first match has to create it and later ones grow it. Faint edge
    // pixels at or below the threshold fall outside unless stronger pixels surround them.
    juce::Image croppedToAlpha (const juce::Image& image, int threshold)
    {
        juce::Rectangle<int> box;
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (bits.getPixelColour (x, y).getAlpha() > threshold)
                    box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
        return image.getClippedImage (box);
    }

    // Works on a copy, so the coloured source stays usable beside the grey one. Alpha is carried
    // over unchanged, which keeps the outline the same.
    juce::Image greyed (const juce::Image& source)
    {
        auto image = source.createCopy();
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = bits.getPixelColour (x, y);
                const auto a =
                    (0.2126f * c.getRed() + 0.7152f * c.getGreen() + 0.0722f * c.getBlue()) / 255.0f;
                // Maps luminance to a dark grey with a steep rise near white. Black gives 6, a
                // luminance of 0.5 gives about 24, and white gives 111. Blue is 2 higher than red
                // and green, for a slightly cool tone.
                const auto d =
                    juce::jlimit (0, 255, juce::roundToInt (74.0f * std::pow (a, 5.0f) + 31.0f * a + 6.0f));
                bits.setPixelColour (x, y,
                                     juce::Colour (static_cast<juce::uint8> (d), static_cast<juce::uint8> (d),
                                                   static_cast<juce::uint8> (juce::jmin (d + 2, 255)),
                                                   c.getAlpha()));
            }
        return image;
    }

    // The lock button's face roughly as the control paints it (design square of 112).
    void drawLockButton (juce::Graphics& g, juce::Point<float> origin, float level)
    {
        // Both images are made once, on the first call, and reused by later ones. The grey one is
        // derived from the cropped one, so they share size and outline and line up when drawn over
        // each other.
        static const auto lit = croppedToAlpha (theme::loadImage (theme::Graphic::lockNaturalAmber), 96);
        static const auto unlit = greyed (lit);
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (origin));
        // The face sinks a little as it lights up: its top is at 12 when level is 0 and at 12.28
        // when level is 1.
        const auto top = 12.0f + 0.28f * level;
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.fillEllipse (11.3f, top - 0.7f, 89.4f, 89.4f);
        {
            // The images fill the square around the face, and the ellipse clip cuts off the
            // corners. The lit image goes over the grey one with level as its opacity, so
            // intermediate levels blend the two. The inner state also keeps clip and opacity from
            // reaching the label.
            juce::Graphics::ScopedSaveState clip (g);
            juce::Path face;
            face.addEllipse (12.0f, top, 88.0f, 88.0f);
            g.reduceClipRegion (face);
            g.drawImage (unlit, face.getBounds());
            g.setOpacity (level);
            g.drawImage (lit, face.getBounds());
        }
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (
            juce::Font (theme::createTypeface (theme::Font::monoRegular)).withHeight (10.0f), "LOCK", 12.0f,
            top, 88.0f, 88.0f, juce::Justification::centred, 1);
        juce::Path text;
        glyphs.createPath (text);
        // A lit label gets two glow strokes beneath the fill, a wide faint one and a narrow
        // stronger one, both scaled by level. At practically zero level it gets a pale copy 0.3
        // lower instead, like an engraved edge.
        if (level > 0.001f)
        {
            g.setColour (juce::Colour (0xffff9c24).withAlpha (0.14f * level));
            g.strokePath (text, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
            g.setColour (juce::Colour (0xffffc66a).withAlpha (0.32f * level));
            g.strokePath (text, juce::PathStrokeType (0.8f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (0.055f));
            g.fillPath (text, juce::AffineTransform::translation (0.0f, 0.3f));
        }
        g.setColour (juce::Colour (0xff09090b).interpolatedWith (juce::Colour (0xfffff0d4), level));
        g.fillPath (text);
    }

    // Turns a grid of seeds into approximate distances in pixels, in place. The caller must supply
    // w * h values with 0 at the seeds and a large number elsewhere. Straight steps cost 1 and
    // diagonal ones 1.414214, so a cell 3 across and 1 down from a seed gets 3.414, where the true
    // distance is 3.162.
    void chamfer (std::vector<float>& a, int w, int h)
    {
        const auto at = [&] (int x, int y) -> float& { return a[static_cast<size_t> (y * w + x)]; };
        // The forward pass reads only neighbours to the left and above, which this scan order has
        // already settled.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto& v = at (x, y);
                if (x > 0)
                    v = std::min (v, at (x - 1, y) + 1.0f);
                if (y > 0)
                {
                    v = std::min (v, at (x, y - 1) + 1.0f);
                    if (x > 0)
                        v = std::min (v, at (x - 1, y - 1) + 1.414214f);
                    if (x < w - 1)
                        v = std::min (v, at (x + 1, y - 1) + 1.414214f);
                }
            }
        // The backward pass carries distances from the right and below. In a single row with its
        // seed at the right end, the forward pass leaves the other cells large, and this one fills
        // in 1, 2, 3 going left.
        for (int y = h - 1; y >= 0; --y)
            for (int x = w - 1; x >= 0; --x)
            {
                auto& v = at (x, y);
                if (x < w - 1)
                    v = std::min (v, at (x + 1, y) + 1.0f);
                if (y < h - 1)
                {
                    v = std::min (v, at (x, y + 1) + 1.0f);
                    if (x < w - 1)
                        v = std::min (v, at (x + 1, y + 1) + 1.414214f);
                    if (x > 0)
                        v = std::min (v, at (x - 1, y + 1) + 1.414214f);
                }
            }
    }

    // The editor's carving of letters into the panel texture, to judge the outlines as
    // they will be seen (texture stretched over the 495 x 457 panel).
    void drawCarved (juce::Graphics& g, const juce::Path& shape, const juce::Image& texture, bool boldRight)
    {
        if (shape.isEmpty() || !texture.isValid())
            return;
        const auto b = shape.getBounds();
        // All work happens on a grid of 8 pixels per panel unit with a margin of 1.5 units on each
        // side. A shape of 100 x 12 therefore needs 824 x 120 pixels. lx and ly are the panel
        // position of the grid's corner and are needed again to sample the texture and to place
        // the result.
        const auto lx = b.getX() - 1.5f, ly = b.getY() - 1.5f;
        const auto W = static_cast<int> (std::ceil (8.0f * (b.getWidth() + 3.0f))),
                   H = static_cast<int> (std::ceil (8.0f * (b.getHeight() + 3.0f)));
        juce::Image mask (juce::Image::ARGB, W, H, true);
        {
            juce::Graphics mg (mask);
            mg.addTransform (juce::AffineTransform::translation (-lx, -ly).scaled (8.0f));
            mg.setColour (juce::Colours::white);
            mg.fillPath (shape);
            // The whole shape is already filled, so the clip limits only the extra stroke. It
            // starts at 62 % of the width, rounded up to a whole unit, and a stroke of 0.28
            // thickens the letters there by 0.14 on each side.
            if (boldRight)
            {
                mg.reduceClipRegion (juce::Rectangle<float> (std::ceil (b.getX() + 0.62f * b.getWidth()),
                                                             std::floor (b.getY()) - 1.0f,
                                                             std::ceil (b.getWidth()),
                                                             std::ceil (b.getHeight()) + 2.0f)
                                         .toNearestInt());
                mg.strokePath (shape, juce::PathStrokeType (0.28f, juce::PathStrokeType::mitered,
                                                            juce::PathStrokeType::butt));
            }
        }
        const juce::Image::BitmapData mb (mask, juce::Image::BitmapData::readOnly);
        const auto n = static_cast<size_t> (W * H);
        // first will hold the distance to the nearest pixel outside the letters, second the
        // distance to the nearest inside. Each pixel is a seed in exactly one of them, split at
        // alpha 128.
        std::vector<float> first (n, 10000.0f), second (n, 10000.0f), alpha (n), height (n), dist (n);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const auto i = static_cast<size_t> (y * W + x);
                alpha[i] = mb.getPixelColour (x, y).getFloatAlpha();
                (mb.getPixelColour (x, y).getAlpha() >= 128 ? second : first)[i] = 0.0f;
            }
        chamfer (first, W, H);
        chamfer (second, W, H);
        const auto boldFrom = b.getX() + 0.62f * b.getWidth();
        // Width of the sloping wall in panel units, narrower in the thickened right part so that
        // its thin strokes still have room for a floor. The pixel centre is converted back to
        // panel units before the comparison.
        const auto wall = [&] (int x)
        { return boldRight && ((x + 0.5f) / 8.0f + lx >= boldFrom) ? 0.2f : 0.32f; };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                const auto i = static_cast<size_t> (y * W + x);
                // Signed distance in panel units, positive inside the letters. A pixel inside and
                // 4 pixels from the outside has first 4 and second 0, which gives 0.5.
                const auto d = (first[i] - second[i]) / 8.0f;
                dist[i] = d;
                // Inside, the surface falls smoothly to a flat floor at -0.68 once d reaches the
                // wall width; halfway down a 0.32 wall, at d = 0.16, it is at -0.34. Outside, a
                // slight lip rises around the edge, highest at 0.018 where d is -0.12.
                if (d >= 0)
                {
                    const auto t = juce::jlimit (0.0f, 1.0f, d / wall (x));
                    height[i] = -0.68f * t * t * (3 - 2 * t);
                }
                else
                    height[i] = 0.018f * std::exp (-std::pow ((d + 0.12f) / 0.2f, 2.0f));
            }
        juce::Image layer (juce::Image::ARGB, W, H, true);
        juce::Image::BitmapData lb (layer, juce::Image::BitmapData::writeOnly);
        const juce::Image::BitmapData tb (texture, juce::Image::BitmapData::readOnly);
        // The outermost pixels are left out because the slopes need a neighbour on each side. They
        // stay transparent, and the 12-pixel margin is wider than the 4.4 pixels the effect
        // reaches outside the letters.
        for (int y = 1; y < H - 1; ++y)
            for (int x = 1; x < W - 1; ++x)
            {
                const auto i = static_cast<size_t> (y * W + x);
                const auto d = dist[i];
                if (d < -0.55f)
                    continue;
                // The two neighbours are 2 pixels, or 0.25 units, apart, so multiplying by 4 gives
                // the slope per panel unit. The sign is turned to get the surface normal's
                // direction.
                const auto gx = -(height[i + 1] - height[i - 1]) * 4.0f;
                const auto gy =
                    -(height[i + static_cast<size_t> (W)] - height[i - static_cast<size_t> (W)]) * 4.0f;
                const auto len = std::sqrt (gx * gx + gy * gy + 1.0f);
                const auto ny = gy / len, nz = 1.0f / len;
                // The light comes from above, so surfaces facing up, with negative ny, are
                // brighter. Flat ground gives l = 0.572 and a shade of exactly 1, which leaves the
                // surrounding texture at its own brightness. A surface turned fully away keeps
                // 0.48.
                const auto l = std::max (0.572f * nz - 0.82f * ny, 0.0f);
                const auto shade = 0.52f * l / 0.572f + 0.48f;
                // A narrow highlight for slopes that face the light. On flat ground q to the power
                // of 28 is about 0.0178, so subtracting 0.018 and clamping leaves no highlight
                // there.
                const auto q = std::max (0.866025f * nz - 0.5f * ny, 0.0f);
                const auto sp = 0.25f * std::max (std::pow (q, 28.0f) - 0.018f, 0.0f);
                // Looks 4 pixels, or half a unit, upwards. A pixel inside the letter with open
                // panel above it is darkened to 0.78, as if the upper edge cast a shadow. Deeper
                // down both samples are inside and nothing changes.
                const auto a1 = alpha[static_cast<size_t> (std::max (y - 4, 0) * W + x)];
                const auto occl = 1.0f - 0.22f * alpha[i] * (1.0f - a1);
                const auto w = wall (x);
                const auto s2 = juce::jlimit (0.0f, 1.0f, std::max (d, 0.0f) / w);
                const auto sm = s2 * s2 * (3 - 2 * s2);
                // The floor is brightened up to 1.75 times, or 2.35 times behind the narrow walls,
                // which the test against 0.3 tells apart. At the edge sm is 0 and the gain 1, so
                // there is no jump in brightness.
                const auto gain = 1.0f + ((w < 0.3f ? 2.35f : 1.75f) - 1.0f) * sm;
                const auto px = (x + 0.5f) / 8.0f + lx, py = (y + 0.5f) / 8.0f + ly;
                // The texture is sampled where the pixel lies on the panel, so its grain continues
                // through the carving. Clamping covers positions beyond the panel edge.
                const auto tc =
                    tb.getPixelColour (juce::jlimit (0, texture.getWidth() - 1,
                                                     juce::roundToInt (px / 495.0f * texture.getWidth())),
                                       juce::jlimit (0, texture.getHeight() - 1,
                                                     juce::roundToInt (py / 457.0f * texture.getHeight())));
                const auto gr = std::sin (57.0f * py) * 0.003f * sm;
                float a = 1.0f;
                // Outside the letters the layer fades from opaque at d = -0.33 to nothing at
                // -0.55, which hides the seam with the panel beneath.
                if (d < 0)
                {
                    const auto t = juce::jlimit (0.0f, 1.0f, (d + 0.55f) / 0.22f);
                    a = t * t * (3 - 2 * t);
                }
                const auto ch = [&] (float c)
                { return juce::jlimit (0.0f, 1.0f, c * shade * gain * occl + sp + gr); };
                lb.setPixelColour (x, y,
                                   juce::Colour::fromFloatRGBA (ch (tc.getFloatRed()),
                                                                ch (tc.getFloatGreen()),
                                                                ch (tc.getFloatBlue()), a));
            }
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Scaling by 0.125 undoes the 8 pixels per unit, and the translation puts the margin's
        // corner back at its panel position.
        g.drawImageTransformed (layer, juce::AffineTransform::scale (0.125f).translated (lx, ly));
    }

    // Returns a moved copy. The bottom is that of the path's bounds, not a text baseline, so a
    // descender would count.
    juce::Path placedAt (const juce::Path& path, float left, float bottom)
    {
        const auto b = path.getBounds();
        juce::Path placed (path);
        placed.applyTransform (juce::AffineTransform::translation (left - b.getX(), bottom - b.getBottom()));
        return placed;
    }

    // Collects the banner's path elements by class, each under its own transform only.
    void collectBannerPaths (const juce::XmlElement& element, juce::Array<juce::Path>& letters,
                             juce::Path& ornament)
    {
        // Visits nested groups at any depth in document order. The class attribute has to match
        // exactly, and the coordinates are taken as written in the path data.
        for (auto* child : element.getChildIterator())
        {
            if (child->hasTagName ("path"))
            {
                auto path = juce::Drawable::parseSVGPath (child->getStringAttribute ("d"));
                const auto cls = child->getStringAttribute ("class");

                if (cls == "st1")
                    letters.add (path);
                else if (cls == "st2")
                    ornament.addPath (path);
            }

            collectBannerPaths (*child, letters, ornament);
        }
    }

    // A mock of the panel's top-left corner and bottom, with the logo composed
    // roughly as the editor composes it, to judge proportions at a glance.
    juce::Image renderPanelMock (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (495 * scale), juce::roundToInt (457 * scale),
                           true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        juce::Path panelShape;
        panelShape.addRoundedRectangle (0.0f, 0.0f, 495.0f, 457.0f, 8.0f);
        g.setGradientFill (
            juce::ColourGradient::vertical (palette::panelTop, 0.0f, palette::panelBottom, 457.0f));
        g.fillPath (panelShape);

        const auto texture = theme::loadImage (theme::Graphic::panelTexture);
        if (texture.isValid())
        {
            // The clip keeps the rectangular texture inside the panel's rounded corners, and the
            // scoped state lifts it again for what follows.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (panelShape);
            g.drawImage (texture, { 0.0f, 0.0f, 495.0f, 457.0f });
        }

        const juce::Colour grey1 (0xff586167), grey2 (0xff737b80);
        engrave (g, placedAt (theme::titlePath (theme::Title::delay), 18.8f, 183.2f), grey1, grey2);
        engrave (g, placedAt (theme::titlePath (theme::Title::lock), 282.6f, 182.9f),
                 juce::Colour (0xffa97222), juce::Colour (0xffcf933b));
        // This title is centred vertically on 355.5 rather than set by a fixed bottom edge. With a
        // height of 20 its bottom goes to 365.5 and its top to 345.5.
        const auto filter = theme::titlePath (theme::Title::filter);
        engrave (g, placedAt (filter, 18.8f, 355.5f + filter.getBounds().getHeight() * 0.5f), grey1, grey2);

        // Lock button, unlit as the panel opens and lit beside it.
        drawLockButton (g, { 278.0f, 190.0f }, 0.0f);
        drawLockButton (g, { 383.0f, 190.0f }, 1.0f);

        // Undo and save icons.
        for (const auto& [icon, x] :
             { std::pair{ theme::Icon::undo, 228.0f }, std::pair{ theme::Icon::save, 258.0f } })
        {
            g.setColour (juce::Colour (0xff191b1d));
            g.fillRoundedRectangle (x, 9.0f, 30.0f, 27.0f, 4.8f);
            auto path = theme::iconPath (icon);
            // The icon is fitted into a 14 x 10 box centred on its 30 x 27 button, whose centre is
            // at (x + 15, 22.5).
            path.applyTransform (
                path.getTransformToScaleToFit ({ x + 15.0f - 7.0f, 22.5f - 5.0f, 14.0f, 10.0f }, true));
            g.setColour (palette::textSecondary);
            g.fillPath (path);
        }

        // Wordmark, fitted and centred as at the bottom of the panel.
        auto wordmark = theme::wordmarkPath();
        if (!wordmark.isEmpty())
        {
            wordmark.applyTransform (
                wordmark.getTransformToScaleToFit ({ 197.5f, 439.0f, 100.0f, 12.0f }, true));
            const auto c = wordmark.getBounds().getCentre();
            wordmark.applyTransform (juce::AffineTransform::translation (247.5f - c.x, 445.0f - c.y));
            drawCarved (g, wordmark, texture, true);
        }

        // Logo.
        const auto bannerXml = juce::parseXML (theme::graphic (theme::Graphic::logoBanner).asText());
        // The banner is read in two forms: the XML gives access to single paths by class, the
        // drawable gives the overall bounds for fitting. The logo is left out unless both load.
        auto banner = theme::loadDrawable (theme::Graphic::logoBanner);
        if (bannerXml != nullptr && banner != nullptr)
        {
            juce::Array<juce::Path> letters;
            juce::Path ornament;
            collectBannerPaths (*bannerXml, letters, ornament);
            const auto bannerBounds = banner->getDrawableBounds();
            // This one transform maps banner coordinates to the panel, fitted at the left and
            // centred vertically. Letters, extent and emblem all have to go through it to stay
            // aligned with each other.
            const auto t =
                juce::RectanglePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid)
                    .getTransformToFit (bannerBounds, { 12.0f, 5.0f, 205.0f, 35.0f });

            auto extent = ornament.getBounds();
            juce::Path carved;
            for (const auto& letter : letters)
            {
                const auto lb = letter.getBounds();
                // The extent grows before the skip test below, so a letter can count towards the
                // width without being carved. One at x = 20, y = 30 with a height of 6 does just
                // that.
                if (lb.getX() < 80.0f && lb.getHeight() > 5.0f)
                    extent = extent.getUnion (lb);
                if (lb.getX() >= 80.0f || (lb.getX() < 30.0f && lb.getY() > 28.0f))
                    continue;
                carved.addPath (letter, t);
            }

            const auto wordRight = extent.transformedBy (t).getRight();
            // The two lettering positions below assume that the word ends at 108.38667. If it ends
            // at 110.38667 instead, both move right by 2 and the gaps stay the same.
            const auto shift = wordRight - 108.38667f;
            auto a = theme::letteringPath (theme::Lettering::a);
            auto b = theme::letteringPath (theme::Lettering::b);
            a.applyTransform (a.getTransformToScaleToFit ({ 114.0f + shift, 18.0f, 10.0f, 9.0f }, true));
            b.applyTransform (b.getTransformToScaleToFit ({ 128.0f + shift, 15.0f, 89.0f, 15.0f }, true));
            carved.addPath (a);
            carved.addPath (b);
            drawCarved (g, carved, texture, false);

            // The emblem's rectangle is in banner coordinates. It is drawn after the carving so
            // that it lies on top.
            const auto emblem = theme::loadImage (theme::Graphic::logoCarvedAmber);
            if (emblem.isValid())
                g.drawImage (
                    emblem,
                    juce::Rectangle<float> (34.97824f, 6.557507f, 21.392616f, 22.422955f).transformedBy (t));

            g.setColour (palette::versionText);
            g.setFont (juce::Font (theme::createTypeface (theme::Font::monoRegular)).withHeight (8.25f));
            g.drawText ("v1.1.0", juce::Rectangle<float> (12, 32, 40, 10), juce::Justification::centredLeft,
                        false);
        }

        return image;
    }
} // namespace

// Returns 0 when everything succeeded and 1 otherwise. If the folder can't be created nothing is
// written, but a later failure doesn't stop the remaining previews.
int writePreviews (const juce::File& folder)
{
    if (!folder.createDirectory())
        return 1;

    // Results are gathered with &=, which still evaluates its right side when ok is already false,
    // so each save is attempted.
    bool ok = true;

    for (const auto g : theme::allGraphics)
    {
        const auto name = juce::File (theme::fileName (g)).getFileNameWithoutExtension();

        if (theme::isSvg (g))
        {
            const auto drawable = theme::loadDrawable (g);
            if (drawable == nullptr)
            {
                std::cerr << "unreadable: " << theme::fileName (g) << "\n";
                ok = false;
                continue;
            }

            const auto area = viewArea (*drawable);
            // Unlike raster images, vector graphics are also enlarged: an area of 30 x 20 gets a
            // scale of 30 and becomes 900 x 600.
            const auto scale = 900.0f / std::max (area.getWidth(), area.getHeight());
            ok &= save (renderDrawable (*drawable, scale, juce::Colours::transparentBlack),
                        folder.getChildFile (name + ".png"));

            // The switch parts get a second picture in their recoloured form, at the same scale
            // but on the panel colour, so the pair can be compared directly.
            if (g == theme::Graphic::switchTrack || g == theme::Graphic::switchThumb)
                if (auto dark = theme::loadSwitchDrawable (g))
                    ok &= save (renderDrawable (*dark, scale, palette::panelMiddle),
                                folder.getChildFile (name + "_recoloured.png"));
        }
        else
        {
            ok &= save (renderImagePreview (theme::loadImage (g), 900), folder.getChildFile (name + ".png"));
        }
    }

    // Shows one outline engraved on plain panel colour. The margin of 4 units leaves room for the
    // engraving's offset edge; a path of 20 x 5 at scale 12 gives 336 x 156 pixels.
    const auto onPanel = [] (const juce::Path& path, float scale)
    {
        const auto b = path.getBounds().expanded (4.0f);
        juce::Image image (juce::Image::ARGB, juce::roundToInt (b.getWidth() * scale),
                           juce::roundToInt (b.getHeight() * scale), true);
        juce::Graphics g (image);
        g.fillAll (palette::panelMiddle);
        g.addTransform (juce::AffineTransform::translation (-b.getX(), -b.getY()).scaled (scale));
        engrave (g, path, juce::Colour (0xff586167), juce::Colour (0xff737b80));
        return image;
    };

    ok &= save (onPanel (theme::titlePath (theme::Title::delay), 12.0f),
                folder.getChildFile ("title_delay.png"));
    ok &=
        save (onPanel (theme::titlePath (theme::Title::lock), 12.0f), folder.getChildFile ("title_lock.png"));
    ok &= save (onPanel (theme::titlePath (theme::Title::filter), 12.0f),
                folder.getChildFile ("title_filter.png"));
    ok &= save (onPanel (theme::wordmarkPath(), 10.0f), folder.getChildFile ("wordmark.png"));
    ok &= save (onPanel (theme::letteringPath (theme::Lettering::b), 10.0f),
                folder.getChildFile ("lettering_b.png"));

    // At this scale the 495 x 457 panel becomes an image of 1188 x 1097 pixels.
    ok &= save (renderPanelMock (2.4f), folder.getChildFile ("panel_mock.png"));
    return ok ? 0 : 1;
}
} // namespace artgen
