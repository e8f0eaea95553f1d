// Contact sheets of the panel layers: the whole painted panel with the meters at rest and
// clipping, close-ups of the meters, the logo and the wordmark, and the panel without its
// texture, each at scales 1 and 2.

#include "controls/KelvoLookAndFeel.h"
#include "editor/PanelLayers.h"
#include "theme/Palette.h"
#include "theme/Resources.h"

#include <utility>
#include <vector>

namespace kelvo::gallery
{
namespace
{
    // The part of the panel in `area` (design units), painted at `scale`.
    juce::Image paintPanel (PanelLayers& layers, juce::Rectangle<float> area, float scale);

    // A close-up: the area painted at `scale`, each pixel then shown as a 3 x 3 block so that
    // the pixels themselves can be judged.
    juce::Image closeUp (PanelLayers& layers, juce::Rectangle<float> area, float scale)
    {
        const auto painted = paintPanel (layers, area, scale);
        juce::Image image (juce::Image::ARGB, painted.getWidth() * 3, painted.getHeight() * 3, true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (painted, juce::AffineTransform::scale (3.0f));
        return image;
    }

    juce::Image paintPanel (PanelLayers& layers, juce::Rectangle<float> area, float scale)
    {
        const auto size = (area * scale).getSmallestIntegerContainer();
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (palette::windowFill);
        g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
        layers.prepare (LayerCache::scaleOf (g));
        layers.paint (g);
        return image;
    }

    // A steady signal a little below full scale, ten ticks long: the bars part-way up, each
    // channel at its own height, with the peak markers over them.
    void midLevel (PanelLayers& layers)
    {
        for (int tick = 0; tick < 10; ++tick)
            layers.advanceMeters ({ 0.3f, 0.11f, 0.56f, 0.02f }, 1.0 / 60.0);
    }

    // The meters at 60 Hz ticks: a full-scale peak, then half a second of silence.
    void clipping (PanelLayers& layers)
    {
        layers.advanceMeters ({ 1.0f, 0.7f, 1.0f, 0.35f }, 1.0 / 60.0);
    }

    void halfASecondLater (PanelLayers& layers)
    {
        for (int tick = 0; tick < 30; ++tick)
            layers.advanceMeters ({ 0.0f, 0.0f, 0.0f, 0.0f }, 1.0 / 60.0);
    }
} // namespace

std::vector<std::pair<juce::String, juce::Image>> panelSheets()
{
    const LookAndFeel lf;
    juce::Component content;
    PanelLayers panel (content, lf.monoRegular);
    PanelLayers plain (content, lf.monoRegular, PanelArt::build (LogoSources::embedded (juce::Image())));

    const auto whole = PanelBackground::panelBounds.toFloat();
    const juce::Rectangle<float> meters{ 316.0f, 342.0f, 168.0f, 102.0f };
    const juce::Rectangle<float> logoArea{ 8.0f, 2.0f, 215.0f, 42.0f };
    const juce::Rectangle<float> wordmarkArea{ 188.0f, 430.0f, 119.0f, 27.0f };

    std::vector<std::pair<juce::String, juce::Image>> sheets;
    const auto write = [&] (const juce::Image& image, const juce::String& name, float scale)
    { sheets.emplace_back ("panel-" + name + "@" + juce::String ((int) scale) + "x.png", image); };

    for (const auto scale : { 1.0f, 2.0f })
    {
        write (paintPanel (panel, whole, scale), "at-rest", scale);
        write (closeUp (panel, meters, scale), "meters-at-rest", scale);
        write (closeUp (panel, logoArea, scale), "logo", scale);
        write (closeUp (panel, wordmarkArea, scale), "wordmark-carved", scale);
        write (paintPanel (plain, whole, scale), "without-texture", scale);
        write (closeUp (plain, wordmarkArea, scale), "wordmark-engraved", scale);
    }

    PanelLayers mid (content, lf.monoRegular);
    midLevel (mid);
    for (const auto scale : { 1.0f, 2.0f })
        write (closeUp (mid, meters, scale), "meters-mid-level", scale);

    clipping (panel);
    for (const auto scale : { 1.0f, 2.0f })
    {
        write (paintPanel (panel, whole, scale), "clipping", scale);
        write (closeUp (panel, meters, scale), "meters-clipping", scale);
    }

    halfASecondLater (panel);
    for (const auto scale : { 1.0f, 2.0f })
        write (closeUp (panel, meters, scale), "meters-after-clipping", scale);

    return sheets;
}
} // namespace kelvo::gallery
