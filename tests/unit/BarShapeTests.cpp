#include "editor/BarShape.h"

#include "support/ImageDifference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// Paints onto an image whose device grid is the given one, inside a clip of the plot's rows.
template <typename Draw>
juce::Image paintOn (const kelvo::PixelGrid& grid, juce::Rectangle<int> clip, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff0a0b0c));
    g.addTransform (juce::AffineTransform::scale (grid.scale).translated (grid.origin));
    g.reduceClipRegion (clip);
    g.setColour (juce::Colour (0xff9ba1a6).withAlpha (0.6f)); // translucent, so that a shared pixel shows
    draw (g);
    return image;
}

} // namespace

TEST (BarShape, CoversWhatTheWholeRoundedRectangleCoversOnAnyGrid)
{
    struct Shape
    {
        juce::Rectangle<float> area;
        float corner;
    };

    const kelvo::PixelGrid grids[]{
        { 1.0f, { 0.0f, 0.0f } },    { 2.0f, { 0.0f, 0.0f } },  { 1.2f, { 12.0f, 57.6f } },
        { 2.4f, { 24.0f, 115.2f } }, { 1.5f, { 0.5f, 0.25f } },
    };
    const Shape shapes[]{
        { { 10.0f, 23.5f, 1.4f, 55.0f }, 0.65f },  // a full bar, its top just above the plot
        { { 20.3f, 40.17f, 1.4f, 21.6f }, 0.65f }, // both ends inside
        { { 30.0f, 19.5f, 7.4f, 63.0f }, 3.5f },   // a glow, both ends outside
        { { 40.0f, 45.9f, 4.4f, 9.3f }, 2.0f },    // a short glow
        { { 50.0f, 50.4f, 1.4f, 1.2f }, 0.65f },   // a silent bar: too short to split
    };
    const juce::Rectangle<int> plot (0, 24, 120, 55);

    for (const auto& grid : grids)
        for (const auto& shape : shapes)
        {
            const auto whole = paintOn (
                grid, plot, [&] (juce::Graphics& g) { g.fillRoundedRectangle (shape.area, shape.corner); });
            const auto pieces =
                paintOn (grid, plot,
                         [&] (juce::Graphics& g) {
                             kelvo::fillRoundedBar (g, shape.area, shape.corner, grid, { 24.0f, 79.0f });
                         });
            EXPECT_LE (kelvo::test::largestDifference (whole, pieces), 3)
                << "scale " << grid.scale << " origin " << grid.origin.toString() << ", shape "
                << shape.area.toString();
        }
}

TEST (BarShape, ABatchOfBarsCoversWhatEachBarFilledOnItsOwnCovers)
{
    const kelvo::PixelGrid grids[]{
        { 1.0f, { 0.0f, 0.0f } },
        { 2.0f, { 0.0f, 0.0f } },
        { 1.2f, { 12.0f, 57.6f } },
        { 1.5f, { 0.5f, 0.25f } },
    };
    // A row of bars two units apart, as the screen draws them: tall ones reaching past the plot, short
    // ones with both ends inside, and silent ones too short to split.
    std::vector<juce::Rectangle<float>> bars;
    for (int i = 0; i < 40; ++i)
    {
        const auto half = i % 5 == 0 ? 0.6f : 3.0f + (float) ((i * 37) % 29);
        bars.push_back ({ 4.0f + 2.0f * (float) i, 51.0f - half, 1.4f, 2.0f * half });
    }
    const juce::Rectangle<int> plot (0, 24, 120, 55);
    const juce::Range<float> rows (24.0f, 79.0f);

    for (const auto& grid : grids)
    {
        const auto oneByOne = paintOn (grid, plot,
                                       [&] (juce::Graphics& g)
                                       {
                                           for (const auto& bar : bars)
                                               kelvo::fillRoundedBar (g, bar, 0.65f, grid, rows);
                                       });
        kelvo::RoundedBarBatch batch;
        const auto together = paintOn (grid, plot,
                                       [&] (juce::Graphics& g)
                                       {
                                           for (const auto& bar : bars)
                                               batch.add (bar, 0.65f, grid, rows);
                                           batch.fill (g);
                                       });
        EXPECT_LE (kelvo::test::largestDifference (oneByOne, together), 3)
            << "scale " << grid.scale << " origin " << grid.origin.toString();
        EXPECT_TRUE (batch.isEmpty()) << "a fill forgets what it filled";
    }
}
