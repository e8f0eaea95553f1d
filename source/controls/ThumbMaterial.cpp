#include "controls/ThumbMaterial.h"

#include <cmath>

namespace kelvo
{
namespace
{
    // The thumb is 2 units across and 2 x (303 / 171) along; 171 pixels make one unit.
    constexpr int shortSide = 342, longSide = 606;
    constexpr double pixelsPerUnit = 171.0;
    constexpr double slopeStep = 0.001;

    double smoothStep (double x) noexcept
    {
        x = juce::jlimit (0.0, 1.0, x);
        return x * x * (3.0 - 2.0 * x);
    }

    /** Distance from the capsule's spine, 1 on its outline. */
    double capsuleDistance (double across, double along) noexcept
    {
        const auto beyondStraight = std::max (std::abs (along) - 0.77193, 0.0);
        return std::sqrt (beyondStraight * beyondStraight + across * across);
    }

    /** The groove pressed across the face, a little above the middle; 1 at its floor. */
    double groove (double across, double along) noexcept
    {
        const auto a = (along + 0.035) / 0.085;
        const auto b = std::max (std::abs (across) - 0.48, 0.0) / 0.12;
        return std::exp (-a * a - b * b);
    }

    /** A nearly flat top that rolls off into a rounded edge from d = 0.78 outwards. */
    double surfaceHeight (double across, double along) noexcept
    {
        const auto d = capsuleDistance (across, along);

        if (d >= 0.78)
            return 0.247 * (1.0 - smoothStep ((d - 0.78) / 0.22));

        const auto r = d / 0.78;
        return 0.235 + 0.012 * r * r - 0.025 * groove (across, along);
    }

    struct ThumbGeometry
    {
        bool horizontal;

        int width() const noexcept { return horizontal ? longSide : shortSide; }
        int height() const noexcept { return horizontal ? shortSide : longSide; }

        /** The height at a point given in the image's own axes (x right, y down, in units). */
        double heightAt (double x, double y) const noexcept
        {
            return horizontal ? surfaceHeight (y, x) : surfaceHeight (x, y);
        }

        /** A pixel centre in units from the image's centre. */
        juce::Point<double> unitsOf (int column, int row) const noexcept
        {
            return { (column + 0.5 - width() / 2) / pixelsPerUnit,
                     (row + 0.5 - height() / 2) / pixelsPerUnit };
        }
    };

    /** A fixed per-pixel grain of about +-0.5 grey levels, so the face reads as brushed metal. */
    double grain (int row, int column) noexcept
    {
        const auto hash = ((17 * row + 1973) * column + 9277 * row) % 101;
        return 0.48 * (hash - 50) / 50.0;
    }

    juce::PixelARGB shade (const ThumbGeometry& geometry, int column, int row) noexcept
    {
        const auto p = geometry.unitsOf (column, row);
        const auto across = geometry.horizontal ? p.y : p.x;
        const auto along = geometry.horizontal ? p.x : p.y;
        const auto d = capsuleDistance (across, along);

        if (d >= 1.005)
            return juce::PixelARGB (0, 0, 0, 0);

        const auto slopeX =
            -(geometry.heightAt (p.x + slopeStep, p.y) - geometry.heightAt (p.x - slopeStep, p.y)) /
            (2.0 * slopeStep);
        const auto slopeY =
            -(geometry.heightAt (p.x, p.y + slopeStep) - geometry.heightAt (p.x, p.y - slopeStep)) /
            (2.0 * slopeStep);
        const auto norm = std::sqrt (slopeX * slopeX + slopeY * slopeY + 1.0);

        const auto specular =
            std::pow (std::max (0.0, (-0.23 * slopeX - 0.29 * slopeY + 0.929) / norm), 22.0);
        const auto diffuse = std::max (0.0, (-0.43 * slopeX - 0.54 * slopeY + 0.723) / norm);

        auto grey = 5.0 * specular + 29.0 * diffuse + 23.0 + grain (row, column);
        if (d < 0.78)
            grey -= 3.7;
        grey -= 4.0 * groove (across, along);

        const auto z = juce::jlimit (0, 255, juce::roundToInt (grey));
        const auto alpha = (int) (juce::jlimit (0.0, 1.0, (1.005 - d) * 100.0) * 255.0);

        juce::PixelARGB pixel;
        pixel.setARGB ((juce::uint8) alpha, (juce::uint8) z, (juce::uint8) juce::jmin (z + 1, 255),
                       (juce::uint8) juce::jmin (z + 1, 255));
        pixel.premultiply();
        return pixel;
    }
} // namespace

juce::Image renderThumbMaterial (ThumbOrientation orientation)
{
    const ThumbGeometry geometry{ orientation == ThumbOrientation::horizontal };
    juce::Image image (juce::Image::ARGB, geometry.width(), geometry.height(), true,
                       juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < geometry.height(); ++row)
        for (int column = 0; column < geometry.width(); ++column)
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (column, row)) =
                shade (geometry, column, row);

    return image;
}

const ImageLevels& getThumbMaterialLevels (ThumbOrientation orientation)
{
    // Each made only when first asked for, so the two can be made side by side.
    if (orientation == ThumbOrientation::horizontal)
    {
        static const ImageLevels horizontal{ renderThumbMaterial (ThumbOrientation::horizontal) };
        return horizontal;
    }

    static const ImageLevels vertical{ renderThumbMaterial (ThumbOrientation::vertical) };
    return vertical;
}

const juce::Image& getThumbMaterial (ThumbOrientation orientation)
{
    return getThumbMaterialLevels (orientation).full();
}
} // namespace kelvo
