#include "editor/BarShape.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
    // Adds one rounded end of a rounded rectangle `shape`, cut off straight at `cut`: the same
    // curves juce::Path::addRoundedRectangle gives the whole shape.
    void addRoundedEnd (juce::Path& path, juce::Rectangle<float> shape, float corner, float cut, bool top)
    {
        const auto csx = std::min (corner, shape.getWidth() * 0.5f),
                   csy = std::min (corner, shape.getHeight() * 0.5f);
        const auto x = shape.getX(), x2 = shape.getRight();
        const auto edge = top ? shape.getY() : shape.getBottom();
        const auto inward = top ? 1.0f : -1.0f;

        path.startNewSubPath (x, cut);
        path.lineTo (x, edge + inward * csy);
        path.cubicTo (x, edge + inward * csy * 0.45f, x + csx * 0.45f, edge, x + csx, edge);
        path.lineTo (x2 - csx, edge);
        path.cubicTo (x2 - csx * 0.45f, edge, x2, edge + inward * csy * 0.45f, x2, edge + inward * csy);
        path.lineTo (x2, cut);
        path.closeSubPath();
    }

    // The rows of a bar's straight middle: from the first device row boundary below its top
    // corners to the last one above its bottom corners. Empty when the bar is too short to split.
    juce::Range<float> straightRows (juce::Rectangle<float> shape, float corner, const PixelGrid& grid)
    {
        if (!grid.isValid())
            return {};

        const auto toDevice = [&grid] (float y) { return y * grid.scale + grid.origin.y; };
        const auto toLocal = [&grid] (float row) { return (row - grid.origin.y) / grid.scale; };
        const auto splitTop = toLocal (std::ceil (toDevice (shape.getY() + corner)));
        const auto splitBottom = toLocal (std::floor (toDevice (shape.getBottom() - corner)));
        return splitBottom > splitTop ? juce::Range<float> (splitTop, splitBottom) : juce::Range<float>();
    }

    bool overlaps (float from, float to, juce::Range<float> rows)
    {
        return to > rows.getStart() && from < rows.getEnd();
    }
} // namespace

// A path fill costs work on every row of the clip, so a tall rounded bar filled whole costs
// several times what its pieces do.
void fillRoundedBar (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const PixelGrid& grid,
                     juce::Range<float> visibleRows)
{
    const auto middle = straightRows (shape, corner, grid);

    if (middle.isEmpty())
    {
        g.fillRoundedRectangle (shape, corner);
        return;
    }

    const auto fillEnd = [&] (float from, float to, bool top)
    {
        if (!overlaps (from, to, visibleRows))
            return;
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape.withY (from).withBottom (to).getSmallestIntegerContainer().expanded (1));
        juce::Path end;
        addRoundedEnd (end, shape, corner, top ? to : from, top);
        g.fillPath (end);
    };

    fillEnd (shape.getY(), middle.getStart(), true);
    g.fillRect (shape.withY (middle.getStart()).withBottom (middle.getEnd()));
    fillEnd (middle.getEnd(), shape.getBottom(), false);
}

void RoundedBarBatch::add (juce::Rectangle<float> shape, float corner, const PixelGrid& grid,
                           juce::Range<float> visibleRows)
{
    const auto middle = straightRows (shape, corner, grid);

    if (middle.isEmpty())
    {
        ends.addRoundedRectangle (shape, corner);
        return;
    }

    if (overlaps (shape.getY(), middle.getStart(), visibleRows))
        addRoundedEnd (ends, shape, corner, middle.getStart(), true);
    middles.addWithoutMerging (shape.withY (middle.getStart()).withBottom (middle.getEnd()));
    if (overlaps (middle.getEnd(), shape.getBottom(), visibleRows))
        addRoundedEnd (ends, shape, corner, middle.getEnd(), false);
}

void RoundedBarBatch::fill (juce::Graphics& g)
{
    // One by one: a clip of rectangles takes them whole, where a list of them would be turned
    // into one edge table of the plot's size.
    for (const auto& middle : middles)
        g.fillRect (middle);
    // A path fill makes an edge table of the whole clip's rows; the ends need only their own.
    if (!ends.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (ends.getBounds().getSmallestIntegerContainer().expanded (1));
        g.fillPath (ends);
    }

    middles.clear();
    ends.clear();
}
} // namespace kelvo
