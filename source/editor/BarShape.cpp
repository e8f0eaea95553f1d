#include "editor/BarShape.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
    // One rounded end of a rounded rectangle `shape`, cut off straight at `cut`: the same curves
    // juce::Path::addRoundedRectangle gives the whole shape.
    juce::Path roundedEnd (juce::Rectangle<float> shape, float corner, float cut, bool top)
    {
        const auto csx = std::min (corner, shape.getWidth() * 0.5f),
                   csy = std::min (corner, shape.getHeight() * 0.5f);
        const auto x = shape.getX(), x2 = shape.getRight();
        const auto edge = top ? shape.getY() : shape.getBottom();
        const auto inward = top ? 1.0f : -1.0f;

        juce::Path path;
        path.startNewSubPath (x, cut);
        path.lineTo (x, edge + inward * csy);
        path.cubicTo (x, edge + inward * csy * 0.45f, x + csx * 0.45f, edge, x + csx, edge);
        path.lineTo (x2 - csx, edge);
        path.cubicTo (x2 - csx * 0.45f, edge, x2, edge + inward * csy * 0.45f, x2, edge + inward * csy);
        path.lineTo (x2, cut);
        path.closeSubPath();
        return path;
    }

} // namespace

// A path fill costs work on every row of the clip, so a tall rounded bar filled whole costs
// several times what its pieces do.
void fillRoundedBar (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const PixelGrid& grid,
                     juce::Range<float> visibleRows)
{
    const auto toDevice = [&grid] (float y) { return y * grid.scale + grid.origin.y; };
    const auto toLocal = [&grid] (float row) { return (row - grid.origin.y) / grid.scale; };
    const auto splitTop = toLocal (std::ceil (toDevice (shape.getY() + corner)));
    const auto splitBottom = toLocal (std::floor (toDevice (shape.getBottom() - corner)));

    if (!grid.isValid() || splitBottom <= splitTop)
    {
        g.fillRoundedRectangle (shape, corner);
        return;
    }

    const auto fillEnd = [&] (float from, float to, bool top)
    {
        if (to <= visibleRows.getStart() || from >= visibleRows.getEnd())
            return;
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape.withY (from).withBottom (to).getSmallestIntegerContainer().expanded (1));
        g.fillPath (roundedEnd (shape, corner, top ? to : from, top));
    };

    fillEnd (shape.getY(), splitTop, true);
    g.fillRect (shape.withY (splitTop).withBottom (splitBottom));
    fillEnd (splitBottom, shape.getBottom(), false);
}

} // namespace kelvo
