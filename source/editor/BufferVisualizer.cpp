/*
 * Draws the looping buffer as a row of bars with a glowing playhead, framed by status, time axis
 * and a strip of settings. Each paint takes one snapshot and one set of readings, then stacks an
 * under layer, the bars, the brackets, an optional empty note, an over layer and the changing
 * texts. The readings are stored in a member that the later painting steps share, so they have to
 * be read first. Matrix texts are built by the same two helpers for preparing and for drawing,
 * which keeps both in step.
 */
#include "editor/BufferVisualizer.h"

#include "controls/KelvoLookAndFeel.h"
#include "editor/ScreenPainters.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <cmath>

namespace
{
namespace palette = kelvo::palette;

constexpr juce::uint32 barBase = 0xff9ba1a6;
constexpr float screenCorner = 5.0f;
constexpr int plotLeft = 10, plotTop = 24;

// The plot, the centre line and the strip for a screen of width W and height H.
struct Geometry
{
    // Takes only the size of the bounds. The plot leaves 10 px at each side, 24 above and 31
    // below: a screen of 420 by 155 has a plot of 400 by 100, its centre line at y 74 and its
    // strip at y 139.
    explicit Geometry (juce::Rectangle<int> bounds)
        : w (bounds.getWidth())
        , h (bounds.getHeight())
        , plotWidth (w - 20)
        , plotHeight (h - 55)
        , centreY ((h - 55) / 2 + plotTop)
        , stripY (h - 16)
    {
    }

    int w, h, plotWidth, plotHeight, centreY, stripY;
};

juce::Font fontOf (const kelvo::LookAndFeel* look, bool medium, float height)
{
    // A null look is allowed, so its typeface members may not be read before this check.
    if (look == nullptr)
        return kelvo::LookAndFeel::fontOf ({}, height);
    return kelvo::LookAndFeel::fontOf (medium ? look->monoMedium : look->monoRegular, height);
}

// How brightly the playhead lights the bar at pixel j: a narrow spot on it and a trail behind it,
// wrapping round the plot's ends as the loop does.
float playheadGlow (float playheadX, int j, int plotWidth)
{
    const auto p = (float) plotWidth;
    // Positive e means the playhead has already passed the bar, whose middle is 0.7 px from its
    // left edge. With a plot of 400, a playhead at 2 and the bar at 398, e is -396.7 and wraps to
    // 3.3, just behind the playhead.
    auto e = playheadX - ((float) j + 0.7f);
    if (e > 0.5f * p)
        e -= p;
    else if (e <= -0.5f * p)
        e += p;

    // The trail starts from zero at the playhead, so it joins the symmetrical spot without a step,
    // and the sum is capped at 1 where the two overlap.
    const auto trail = e > 0.0f ? (1.0f - std::exp (-e / 4.0f)) * std::exp (-e / 17.0f) * 0.68f : 0.0f;
    return std::min (1.0f, std::exp (-e * e / 32.0f) + trail);
}

void fillPlayheadBeam (juce::Graphics& g, float x, float top, float bottom, float width, juce::Colour colour)
{
    // The gradient runs down the beam, clear at both ends and strongest halfway; x is the beam's
    // centre, not its left edge.
    juce::ColourGradient beam (colour.withAlpha (0.0f), x, top, colour.withAlpha (0.0f), x, bottom, false);
    beam.addColour (0.12, colour.withMultipliedAlpha (0.55f));
    beam.addColour (0.5, colour);
    beam.addColour (0.88, colour.withMultipliedAlpha (0.55f));
    g.setGradientFill (beam);
    g.fillRoundedRectangle (x - 0.5f * width, top, width, bottom - top, 0.5f * width);
}
} // namespace

BufferVisualizer::BufferVisualizer (DelayProcessor& p, const kelvo::LookAndFeel* lookToUse)
    : processor (p)
    , look (lookToUse)
    , taps (p)
    , clock (&juce::Time::getMillisecondCounterHiRes)
    , layers (*this, 2, [this] (juce::Graphics& g, int layer) { paintLayer (g, layer); })
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true); // its under layer holds the panel behind its rounded corners
    // The sprites depend on the pixel grid, so the whole set is prepared again whenever the layers
    // report a grid.
    layers.onPrepared = [this] (const kelvo::PixelGrid& grid)
    { matrixTexts.prepare (everyMatrixText(), grid); };
}

kelvo::MatrixTextSprites::Text BufferVisualizer::statusText (const juce::String& word, bool glow) const
{
    // The box ends 9 px from the right edge. paintStatus places its dot from that same edge and
    // with the same 0.75 factor, so these numbers have to change together.
    return { word, { (float) getWidth() - 49.0f, 5.0f, 40.0f, 12.0f }, glow, true, 0.75f };
}

kelvo::MatrixTextSprites::Text BufferVisualizer::divisionText (const juce::String& text, bool lit) const
{
    return { text, { 9.0f, (float) Geometry (getLocalBounds()).stripY, 46.0f, 14.0f }, lit, false, 0.75f };
}

std::vector<kelvo::MatrixTextSprites::Text> BufferVisualizer::everyMatrixText() const
{
    std::vector<kelvo::MatrixTextSprites::Text> texts;
    // Both glow states are listed for each word and division. Names added to divisionNames are
    // picked up by the loop, but a new status word has to be added here by hand.
    for (const auto glow : { false, true })
    {
        for (const auto* word : { "LIVE", "LOCKED" })
            texts.push_back (statusText (word, glow));

        VisualizerReadings forms;
        texts.push_back (divisionText ("LOCK", glow));
        for (const auto* name : kelvo::divisionNames)
        {
            forms.divisionName = name;
            texts.push_back (divisionText (forms.divisionText(), glow));
        }
    }
    return texts;
}

void BufferVisualizer::setReadout (const juce::String& text)
{
    if (text == readout)
        return;
    readout = text;
    repaint();
}

// The screen is opaque, so that its parent is not painted under it on every display refresh: its
// under layer starts with what the parent paints behind it, the panel, which shows at the corners
// and does not change while the editor is open.
void BufferVisualizer::paintBackdrop (juce::Graphics& g) const
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    // The parent paints in its own coordinates: with this component at (30, 40), the shift of
    // (-30, -40) brings the part behind it to the local origin.
    g.addTransform (juce::AffineTransform::translation (-getBoundsInParent().getPosition().toFloat()));
    parent->paint (g);
}

void BufferVisualizer::paintLayer (juce::Graphics& g, int layer) const
{
    const Geometry geo (getLocalBounds());
    const auto bounds = getLocalBounds().toFloat();
    const auto grid = palette::textSecondary;

    // Neither layer uses the snapshot or the readings. Anything that changes with the sound or the
    // settings belongs in paint and its helpers instead.
    if (layer == underLayer)
    {
        paintBackdrop (g);
        kelvo::drawScreenBackground (g, bounds, screenCorner);

        g.setColour (grid.withAlpha (0.1f));
        for (int i = 0; i <= 3; ++i)
        {
            // The lines stand at thirds of the plot, where paintTimeAxis puts its labels: a plot
            // of 300 has them at x 10, 110, 210 and 310.
            const auto x = (float) plotLeft + (float) geo.plotWidth * (float) i / 3.0f;
            g.drawLine (x, (float) plotTop, x, (float) (geo.h - 31), 0.5f);
        }
        g.setColour (grid.withAlpha (0.07f));
        g.drawLine ((float) plotLeft, (float) geo.centreY, (float) (geo.w - 10), (float) geo.centreY);
        return;
    }

    kelvo::drawScreenGlass (g, bounds, screenCorner);
    kelvo::drawScreenShadow (g, bounds, screenCorner, 1.0f);

    g.setFont (fontOf (look, false, 8.5f));
    g.setColour (grid);
    g.drawText ("BUFFER", juce::Rectangle<float> (9, 5, 52, 12), juce::Justification::centredLeft, true);
    g.setColour (palette::textDim);
    g.drawText ("ONE REPEAT", juce::Rectangle<float> (66, 5, 85, 12), juce::Justification::centredLeft, true);

    g.setColour (palette::outline);
    g.drawLine (9.0f, (float) (geo.h - 18), (float) (geo.w - 9), (float) (geo.h - 18));
    g.drawLine (55.0f, (float) (geo.stripY + 3), 55.0f, (float) (geo.stripY + 12));

    kelvo::drawScreenBorder (g, bounds, screenCorner, palette::outline);
}

void BufferVisualizer::paint (juce::Graphics& g)
{
    const auto& snapshot = processor.displayFeed.readSnapshot();
    readings = taps.read();
    const Geometry geo (getLocalBounds());

    layers.draw (g, underLayer);

    // The length test has to come first, as paintBars divides by the length. While old bars are
    // still falling the note stays hidden: from full height to 0.001 takes about 480 ms.
    lastEmpty = snapshot.lengthSamples < 1 || !paintBars (g, snapshot);

    juce::Path brackets;
    const auto w = (float) geo.w, h = (float) geo.h;
    brackets.startNewSubPath (15, 24);
    brackets.lineTo (10, 24);
    brackets.lineTo (10, 30);
    brackets.startNewSubPath (w - 15, 24);
    brackets.lineTo (w - 10, 24);
    brackets.lineTo (w - 10, 30);
    brackets.startNewSubPath (10, h - 37);
    brackets.lineTo (10, h - 31);
    brackets.lineTo (15, h - 31);
    brackets.startNewSubPath (w - 10, h - 37);
    brackets.lineTo (w - 10, h - 31);
    brackets.lineTo (w - 15, h - 31);
    g.setColour (palette::accent.withAlpha (readings.locked ? 0.45f : 0.18f));
    g.strokePath (brackets, juce::PathStrokeType (0.7f));

    if (lastEmpty)
    {
        // Centred on the plot, not on the screen: at 420 by 155 the box spans x 150 to 270 and y
        // 65 to 83, around the centre line at 74. The fill hides that line behind the words.
        const juce::Rectangle<float> box ((float) ((geo.w - 140) / 2 + 10), (float) ((geo.h - 73) / 2 + 24),
                                          120, 18);
        g.setColour (palette::screenBackground);
        g.fillRect (box);
        g.setColour (palette::textSecondary);
        g.setFont (fontOf (look, false, 9.0f));
        g.drawText ("BUFFER EMPTY", box, juce::Justification::centred, true);
    }

    // Drawn after the bars and the note so that the glass and shadow lie over them; the texts that
    // follow stay on top of the glass.
    layers.draw (g, overLayer);

    paintStatus (g);
    paintTimeAxis (g);
    paintStrip (g);
}

bool BufferVisualizer::paintBars (juce::Graphics& g, const LoopSnapshot& snapshot)
{
    const Geometry geo (getLocalBounds());
    const auto plotWidth = geo.plotWidth;
    const auto q = (float) geo.plotHeight;
    const auto yc = (float) geo.centreY;

    const auto lockAmount = juce::jlimit (0.0f, 1.0f, readings.lockAmount);
    const auto base = juce::Colour (barBase).withAlpha (0.55f).interpolatedWith (
        palette::accent.withAlpha (0.65f), lockAmount);
    const auto hot = palette::accent.withAlpha (0.95f);

    // Has to run before the heights are read, and with the width the loop below uses, since it
    // sizes the list to one entry per bar.
    const auto showing = bars.advance (snapshot, plotWidth, clock());
    const auto running = readings.running();
    // Relies on the caller having ruled out a length below 1. Phase 12000 of 48000 in a plot of
    // 400 gives 100, measured from the plot's left edge.
    const auto playheadX = (float) snapshot.phaseSamples / (float) snapshot.lengthSamples * (float) plotWidth;
    const auto& heights = bars.heights();
    const juce::Range<float> plotRows ((float) plotTop, (float) (plotTop + geo.plotHeight));
    const auto grid = kelvo::PixelGrid::of (*this, g);

    // A bar lit by the playhead has glows and a colour of its own; the others (most of them) share
    // the base colour and are filled together, in runs between the lit ones so that whatever
    // overlaps is still drawn in the order of the bars.
    const auto backing = [&] (juce::Colour colour, float heat)
    { return colour.withAlpha (lockAmount * 0.16f + 0.06f + heat * 0.1f); };
    // The cube keeps the hot tint close to the playhead: heat 0.5 mixes in 7.5 percent of it, heat
    // 1 mixes in 60.
    const auto body = [] (juce::Colour colour, float heat)
    { return colour.interpolatedWith (palette::glowHot, 0.6f * heat * heat * heat); };
    const auto fillColdBars = [&]
    {
        g.setColour (body (base, 0.0f));
        coldBars.fill (g);
    };

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plotLeft, plotTop, plotWidth, geo.plotHeight);

    for (int j = 0; j < plotWidth; j += 2)
    {
        const auto v = heights[(size_t) (j / 2)];
        const auto x = (float) (j + plotLeft);
        // The minimum keeps a silent bar visible as a 1.2 px dash on the centre line.
        const auto half = std::max (q * v * 0.5f, 0.6f);
        const auto glow = running ? playheadGlow (playheadX, j, plotWidth) : 0.0f;
        // Height limits the heat, so the playhead does not light silent bars; from a height of
        // about 0.056 the glow counts in full.
        const auto heat = std::min (1.0f, v * 18.0f) * glow;
        // Backings are 3.4 px wide at a 2 px step, so neighbours overlap by 1.4 px and the order
        // of drawing shows. The bars themselves are 1.4 px wide and leave a gap, as the batch
        // requires.
        const juce::Rectangle<float> backingArea (x - 1.0f, yc - half - 1.5f, 3.4f, 2.0f * half + 3.0f);
        const juce::Rectangle<float> bar (x, yc - half, 1.4f, 2.0f * half);

        if (heat <= 0.005f)
        {
            g.setColour (backing (base, 0.0f));
            g.fillRect (backingArea);
            coldBars.add (bar, 0.65f, grid, plotRows);
            continue;
        }

        // The waiting cold bars go down first, so that this bar's glows fall over its left
        // neighbours and not under them.
        fillColdBars();
        const auto colour = base.interpolatedWith (hot, heat);
        const auto fillHotBar = [&] (juce::Rectangle<float> shape, float corner, juce::Colour fill)
        {
            if (fill.getAlpha() == 0) // the far end of the trail's glows: nothing to draw
                return;
            hotBar.add (shape, corner, grid, plotRows);
            g.setColour (fill);
            hotBar.fill (g);
        };
        // The widest and faintest glow comes first, 3 px out at the sides and 4 px above and
        // below, then a tighter one, the backing and the bar.
        fillHotBar ({ x - 3.0f, yc - half - 4.0f, 7.4f, 2.0f * half + 8.0f }, 3.5f,
                    palette::accent.withAlpha (0.045f * heat));
        fillHotBar ({ x - 1.5f, yc - half - 2.0f, 4.4f, 2.0f * half + 4.0f }, 2.0f,
                    palette::accent.withAlpha (0.11f * heat));
        g.setColour (backing (colour, heat));
        g.fillRect (backingArea);
        fillHotBar (bar, 0.65f, body (colour, heat));
    }
    // Draws the run after the last lit bar. Without it those bars would stay in the batch and
    // appear in the next paint.
    fillColdBars();

    // Still under the plot's clip, so a beam at either end is cut off there instead of running
    // into the margin.
    if (running && showing)
    {
        const auto x = playheadX + (float) plotLeft;
        const auto top = (float) plotTop, bottom = (float) (geo.h - 31);
        fillPlayheadBeam (g, x, top, bottom, 6.0f, palette::accent.withAlpha (0.065f));
        fillPlayheadBeam (g, x, top, bottom, 2.6f, palette::accent.withAlpha (0.18f));
        fillPlayheadBeam (g, x, top, bottom, 0.8f, palette::glowHot.withAlpha (0.68f));
    }
    return showing;
}

void BufferVisualizer::paintStatus (juce::Graphics& g) const
{
    const auto w = (float) getWidth();
    const auto word = readings.statusWord();
    const auto colour = readings.statusColour();

    g.setColour (colour);
    // The dot sits 5.5 px left of where the word begins, so it moves with the word's length: a
    // width of 40 puts its centre 44.5 px from the right edge.
    g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f)
                       .withCentre ({ w - 9.0f - kelvo::matrixTextWidth (word) * 0.75f - 5.5f, 9.8f }));
    matrixTexts.draw (g, kelvo::PixelGrid::of (*this, g), statusText (word, readings.statusGlows()), colour);
}

void BufferVisualizer::paintTimeAxis (juce::Graphics& g) const
{
    const Geometry geo (getLocalBounds());
    g.setFont (fontOf (look, false, 7.0f));
    g.setColour (palette::textSecondary);

    for (int i = 0; i <= 3; ++i)
    {
        // The offsets include the plot's 10 px margin for boxes 64 px wide: the first starts at
        // the plot's left edge, the last ends at its right edge and the middle two are centred on
        // their grid lines.
        const auto [offset, justification] = i == 0   ? std::pair (10, juce::Justification::centredLeft)
                                             : i == 3 ? std::pair (-54, juce::Justification::centredRight)
                                                      : std::pair (-22, juce::Justification::centred);
        const auto x = juce::roundToInt ((float) geo.plotWidth * (float) i / 3.0f) + offset;
        g.drawText (readings.axisLabel (i), juce::Rectangle<int> (x, geo.h - 31, 64, 12), justification,
                    true);
    }
}

void BufferVisualizer::paintStrip (juce::Graphics& g) const
{
    const Geometry geo (getLocalBounds());
    const auto y = (float) geo.stripY;
    const auto lit = readings.timingHighlighted();
    const auto row = [y] (float x, float width) { return juce::Rectangle<float> (x, y, width, 14.0f); };
    const auto small = fontOf (look, false, 8.5f);
    const auto medium = fontOf (look, true, 10.0f);

    matrixTexts.draw (g, kelvo::PixelGrid::of (*this, g), divisionText (readings.divisionText(), lit),
                      lit ? palette::accent : palette::textDim);

    g.setFont (medium);
    g.setColour (palette::textPrimary);
    g.drawText (readings.delayText(), row (65, 99), juce::Justification::centredLeft, true);

    g.setFont (small);
    g.setColour (lit ? palette::textSecondary : palette::textDim);
    g.drawText (readings.tempoText(), row (170, 99), juce::Justification::centred, true);

    g.setColour (lit ? palette::accent : palette::textDim);
    g.drawText ("SYNC", row (269, 35), juce::Justification::centred, true);
    // MS is brightened only when the delay is neither bypassed nor synced.
    g.setColour (readings.bypassed || readings.sync ? palette::textDim : palette::textSecondary);
    g.drawText ("MS", row (309, 20), juce::Justification::centred, true);

    g.setFont (medium);
    g.setColour (palette::textPrimary);
    g.drawText (readout, row (333, 63), juce::Justification::centred, false);

    const auto decay = readings.decayText();
    const auto w = (float) geo.w;
    // The value gets its text width plus 2 px, but no more than the space between x 401 and the 9
    // px right margin.
    const auto valueWidth =
        std::min (w - 410.0f, (float) juce::roundToInt (small.getStringWidthFloat (decay)) + 2.0f);
    // What the value leaves goes to the label, less a gap of up to 5 px. With w 500 and a value 34
    // wide, rest is 56: the label takes 51 px from x 401 and the value runs from 457 to 491. A
    // value that fills the space leaves the label no width.
    const auto rest = w - (valueWidth + 410.0f);
    g.setFont (small);
    g.setColour (palette::textSecondary);
    g.drawText ("DECAY", row (401, rest - std::min (rest, 5.0f)), juce::Justification::centredRight, true);
    g.setColour (readings.decayInfinite() ? palette::accent : palette::textPrimary);
    g.drawText (decay, row (401 + rest, valueWidth), juce::Justification::centredRight, true);
}
