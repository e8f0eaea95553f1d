/*
 * Turns the current filter settings into a curve and a cutoff marker, and paints them between two
 * static layers. A timer tick hands over a frequency, which is stored and triggers a repaint only
 * if something it compares has changed. Painting then reads the parameters afresh, lays the
 * response out in the plot area and strokes it. Levels are left unclamped during layout, since the
 * marker's shape depends on whether the cutoff's level falls outside the area.
 */
#include "editor/FilterCurve.h"

#include "editor/ScreenPainters.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <cmath>

namespace
{
namespace palette = kelvo::palette;

constexpr float screenCorner = 5.0f;
// `decades` is the ratio between the two ends of the axis, 20 kHz / 20 Hz, not a number of
// decades.
constexpr double lowestHz = 20.0, decades = 1000.0; // 20 Hz to 20 kHz
constexpr double topDb = 18.0, rangeDb = 48.0;      // +18 dB down to -30 dB

juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// The pointers are looked up once in the constructor; a null one yields the fallback.
float valueOf (const std::atomic<float>* value, float fallback)
{
    return value != nullptr ? value->load() : fallback;
}
} // namespace

FilterCurve::FilterCurve (DelayProcessor& p, const kelvo::LookAndFeel* lookToUse)
    : processor (p)
    , look (lookToUse)
    , filterHz (p.presetState.getRawParameterValue (kelvo::id::filterHz))
    , filterRes (p.presetState.getRawParameterValue (kelvo::id::filterRes))
    , filterType (p.presetState.getRawParameterValue (kelvo::id::filterType))
    , layers (*this, 2, [this] (juce::Graphics& g, int layer) { paintLayer (g, layer); })
{
    setInterceptsMouseClicks (false, false);
}

FilterResponse FilterCurve::currentResponse() const
{
    FilterResponse response;
    response.sampleRate = (double) processor.displayFeed.displaySampleRate.load();
    // Zero, negative and non-finite frequencies all fall back to the parameter, so the model never
    // gets an unusable cutoff from here.
    const auto shown = std::isfinite (shownFrequency) && shownFrequency > 0.0f;
    response.cutoffHz = shown ? (double) shownFrequency : (double) valueOf (filterHz, 1000.0f);
    response.quality = FilterResponse::qualityOf (valueOf (filterRes, 0.0f));
    response.type = (int) valueOf (filterType, 0.0f);
    return response;
}

bool FilterCurve::followFrequency (float hz)
{
    shownFrequency = hz;
    const auto resonance = valueOf (filterRes, 0.0f);
    const auto type = (int) valueOf (filterType, 0.0f);

    // The remembered values start at -1, which no resonance in 0..1 equals, so the first call
    // repaints. `shownFrequency` is stored before this test, so a paint from elsewhere also uses
    // the latest value.
    if (hz == handedFrequency && resonance == handedResonance && type == handedType)
        return false;

    handedFrequency = hz;
    handedResonance = resonance;
    handedType = type;
    repaint();
    return true;
}

juce::Rectangle<float> FilterCurve::plotAreaOf (juce::Rectangle<float> bounds)
{
    // Leaves 4 units on each side and a whole-number size: 100.5 becomes 92, and anything under 9
    // becomes 0. plotResponse relies on this when it counts columns.
    const auto size = [] (float extent) { return extent < 9.0f ? 0.0f : std::floor (extent - 8.0f); };
    return { bounds.getX() + 4.0f, bounds.getY() + 4.0f, size (bounds.getWidth()),
             size (bounds.getHeight()) };
}

float FilterCurve::levelToY (double gain, juce::Rectangle<float> area) noexcept
{
    // The floor of 0.00001 is -100 dB and keeps log10 away from 0 at a notch's centre. Unity gain
    // lands 18/48 = 37.5 % down; values beyond the area are returned as they are.
    const auto db = 20.0 * std::log10 (std::max (gain, 0.00001));
    return area.getY() + (float) ((topDb - db) / rangeDb) * area.getHeight();
}

float FilterCurve::frequencyToX (double hz, juce::Rectangle<float> area) noexcept
{
    // Equal ratios take equal widths: 200 Hz sits a third of the way across. The frequency must be
    // above 0.
    return area.getX() + (float) (std::log (hz / lowestHz) / std::log (decades)) * area.getWidth();
}

FilterCurve::Plot FilterCurve::plotResponse (const FilterResponse& response, juce::Rectangle<float> area)
{
    Plot plot;
    plot.area = area;

    const auto fc = response.effectiveCutoff();
    const auto cutoffOffset = frequencyToX (fc, area) - area.getX();
    const auto cutoffLevel = levelToY (response.magnitude (fc), area);
    const auto width = (int) area.getWidth();

    auto started = false;
    const auto addPoint = [&plot, &started] (float x, float y)
    {
        if (started)
            plot.curve.lineTo (x, y);
        else
            plot.curve.startNewSubPath (x, y);
        started = true;
    };

    for (int i = 0; i <= width; ++i)
    {
        // The extra point goes in just before the first column past the cutoff, which keeps x
        // ascending: an offset of 40.3 is added ahead of column 41. A cutoff exactly on a column
        // needs none.
        if ((float) (i - 1) < cutoffOffset && cutoffOffset < (float) i)
            addPoint (area.getX() + cutoffOffset, cutoffLevel);

        // The max avoids 0/0 when the area has no width; a single point at 20 Hz remains.
        const auto f = lowestHz * std::pow (decades, (double) i / (double) std::max (width, 1));
        addPoint (area.getX() + (float) i, levelToY (response.magnitude (f), area));
    }

    plot.cutoff = { area.getX() + cutoffOffset, cutoffLevel };
    // y grows downwards. A low pass at full resonance reaches about +20 dB at its cutoff and gets
    // the top chevron; a notch has gain 0 there and gets the bottom one.
    plot.marker = cutoffLevel > area.getBottom() ? Marker::chevronAtBottom
                  : cutoffLevel < area.getY()    ? Marker::chevronAtTop
                                                 : Marker::dot;
    return plot;
}

void FilterCurve::paintLayer (juce::Graphics& g, int layer) const
{
    const auto bounds = getLocalBounds().toFloat();

    if (layer == overLayer)
    {
        kelvo::drawScreenGlass (g, bounds, screenCorner);
        kelvo::drawScreenShadow (g, bounds, screenCorner, 1.0f);
        kelvo::drawScreenBorder (g, bounds, screenCorner, juce::Colour (0xff505656));
        return;
    }

    kelvo::drawScreenBackground (g, bounds, screenCorner);

    const auto w = bounds.getWidth(), h = bounds.getHeight();
    {
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path inner;
        inner.addRoundedRectangle (bounds.reduced (1.0f), 4.0f);
        // Keeps the tint and scan lines inside the rounded face, one unit in from the edge.
        g.reduceClipRegion (inner);

        juce::ColourGradient tint (juce::Colour (0xff31291f), bounds.getX() + 0.5f * w,
                                   bounds.getY() + 0.52f * h, juce::Colour (0xff151310), bounds.getX(),
                                   bounds.getY(), true);
        tint.addColour (0.55, juce::Colour (0xff241f1a));
        g.setGradientFill (tint);
        g.fillRect (bounds);

        g.setColour (juce::Colours::black.withAlpha (0.1f));
        for (auto yy = 1.0f; yy < h - 1.0f; yy += 1.25f)
            g.drawLine (bounds.getX() + 1.0f, bounds.getY() + yy, bounds.getX() + w - 1.0f,
                        bounds.getY() + yy, 0.2f);
    }

    const auto area = plotAreaOf (bounds);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // With a 48 dB range these lines mark +6, -6 and -18 dB, to within the rounding.
    for (const auto k : { 0.25f, 0.5f, 0.75f })
    {
        const auto y = area.getY() + std::floor (area.getHeight() * k);
        g.drawLine (area.getX(), y, area.getRight(), y);
    }
}

void FilterCurve::paint (juce::Graphics& g)
{
    const auto plot = plotResponse (currentResponse(), plotAreaOf (getLocalBounds().toFloat()));
    const auto& area = plot.area;
    const auto accent = palette::accent.colour();

    layers.draw (g, underLayer);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The curve may run far outside the area, so it is clipped here. The marker is drawn after
        // this scope ends, so a dot near the edge stays whole.
        g.reduceClipRegion (area.getSmallestIntegerContainer());

        const auto xm = plot.cutoff.x;
        juce::ColourGradient beam (accent.withAlpha (0.0f), xm, area.getY(), accent.withAlpha (0.0f), xm,
                                   area.getBottom(), false);
        beam.addColour (0.15, accent.withAlpha (0.16f));
        beam.addColour (0.5, accent.withAlpha (0.28f));
        beam.addColour (0.85, accent.withAlpha (0.16f));
        g.setGradientFill (beam);
        g.fillRect (xm - 0.35f, area.getY(), 0.7f, area.getHeight());

        // Wide faint strokes go first and the narrow bright one last, which builds the glow around
        // the line.
        for (const auto& [thickness, alpha] :
             { std::pair (5.0f, 0.055f), std::pair (2.8f, 0.14f), std::pair (1.05f, 0.95f) })
        {
            g.setColour (accent.withAlpha (alpha));
            g.strokePath (plot.curve, roundStroke (thickness));
        }
        g.setColour (juce::Colour (0xffefd5b3).withAlpha (0.78f));
        g.strokePath (plot.curve, roundStroke (0.4f));
    }

    if (plot.marker == Marker::dot)
    {
        const auto dot = [&] (float diameter, juce::Colour colour)
        {
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (plot.cutoff));
        };
        dot (6.6f, accent.withAlpha (0.1f));
        dot (4.2f, accent.withAlpha (0.24f));
        dot (2.2f, palette::glowHot.withAlpha (0.95f));
    }
    else
    {
        const auto below = plot.marker == Marker::chevronAtBottom;
        const auto edge = below ? area.getBottom() - 0.5f : area.getY() + 0.5f;
        // The arms sit 2 units further inside than the tip, so the chevron points out through the
        // edge the level left by.
        const auto arms = below ? edge - 2.0f : edge + 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath (plot.cutoff.x - 1.8f, arms);
        chevron.lineTo (plot.cutoff.x, edge);
        chevron.lineTo (plot.cutoff.x + 1.8f, arms);
        g.setColour (accent.withAlpha (0.75f));
        g.strokePath (chevron, roundStroke (0.8f));
    }

    // Drawn last so that glass, shadow and border cover the curve and its marker.
    layers.draw (g, overLayer);
}
