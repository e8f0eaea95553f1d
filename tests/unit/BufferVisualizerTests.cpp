/*
 * Tests what the delay editor's loop display shows and how it moves, without opening a desktop
 * window. Helpers write a made-up loop outline into the processor's display feed and set
 * parameters by plain value; a rig then paints the display into an image under a clock that moves
 * only when the test moves it, so fades take exact times. Text and colour rules are checked on the
 * readings alone, either filled in by hand or read from a processor. A second fixture places the
 * display inside a scaled window, to compare cached layers with direct drawing at fractional pixel
 * positions. The bar animation and the dot-matrix font are also tested directly, the first against
 * closed-form exponentials.
 */
#include "editor/BarAnimation.h"
#include "editor/BufferVisualizer.h"
#include "editor/MatrixText.h"
#include "editor/VisualizerReadings.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include "support/ImageDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace id = kelvo::id;
namespace palette = kelvo::palette;

namespace
{
// Takes the value in the parameter's own units and normalises it, because the host-facing setter
// works in 0 to 1. The ASSERT leaves only this helper, so the calling test goes on after an
// unknown id, with the failure recorded.
void setPlain (DelayProcessor& processor, const char* parameterId, float value)
{
    auto* parameter =
        dynamic_cast<juce::RangedAudioParameter*> (processor.presetState.getParameter (parameterId));
    ASSERT_NE (parameter, nullptr) << parameterId;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Publishes an outline of a loop `length` samples long, every sample at `level`, whose current
// pass has got `phase` samples in.
void publishOutline (DisplayFeed& feed, float level, int length, int phase = 0)
{
    // The outline handed over is two samples longer than the loop, while the loop length published
    // with it stays `length`.
    const std::vector<float> line ((size_t) length + 2, level);
    // The feed keeps a running sample count, so the block has to cover just the distance from
    // where that count stands in the loop to `phase`. With 1000 samples processed, a length of
    // 4800 and a phase of 2400, it publishes 1400. Adding `length` before the modulo keeps the
    // result from going negative: for phase 0 it gives 3800 instead of -1000.
    const auto already = (int) (feed.samplesProcessed.load() % length);
    feed.publishBlock ((phase - already + length) % length, (float) length, 0.0f);
    feed.writeSnapshot (line.data(), nullptr, (int) line.size(), 0);
}

// A visualizer at the editor's size with a clock the test moves.
struct VisualizerRig
{
    // Declared before the visualizer, which is constructed from it and so must also be destroyed
    // first.
    DelayProcessor processor;
    BufferVisualizer visualizer{ processor, nullptr };
    double now = 1000.0;

    VisualizerRig()
    {
        visualizer.setBounds (0, 0, 475, 110);
        // The lambda reads `now` through `this` at each call, so changing the member is all it
        // takes to move the display's time.
        visualizer.setClock ([this] { return now; });
    }

    // Paints the component straight into a software image, whose pixels the tests can read back.
    // The image grows with the scale and the transform enlarges the drawing to match, so scale 2
    // gives 950 by 220 pixels of the same layout. The clock is left alone: two calls in a row show
    // the same moment.
    juce::Image paint (float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (475 * scale), juce::roundToInt (110 * scale),
                           true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        visualizer.paintEntireComponent (g, false);
        return image;
    }

    // Paints frames at 60 Hz for this long.
    void run (double milliseconds)
    {
        // `end` is fixed before the loop and the clock steps before each paint, so every frame
        // sees a new time. The last step may pass `end` by up to one frame.
        for (const auto end = now + milliseconds; now < end;)
        {
            now += 1000.0 / 60.0;
            paint();
        }
    }
};

// Mean of the three colour channels, from 0 for black to 1 for white; alpha is ignored.
float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}
} // namespace

TEST (BufferVisualizer, ShowsBufferEmptyUntilTheFirstSnapshotAndAfterEveryBarHasDecayed)
{
    VisualizerRig rig;
    rig.paint();
    EXPECT_TRUE (rig.visualizer.lastPaintFoundEmpty()) << "before any snapshot";

    publishOutline (rig.processor.displayFeed, 0.5f, 4800);
    rig.run (100.0);
    EXPECT_FALSE (rig.visualizer.lastPaintFoundEmpty()) << "with audio in the buffer";

    // From the top a bar falls with a 70 ms time constant: 0.001 after about 480 ms.
    publishOutline (rig.processor.displayFeed, 0.0f, 4800);
    // After 400 ms a full bar has fallen to exp (-400 / 70) = 0.0033, still above the 0.001 limit.
    // The further 150 ms bring it to exp (-550 / 70) = 0.0004. The two checks so bracket the
    // moment of emptiness at about 480 ms; changing the fall time means changing both durations.
    rig.run (400.0);
    EXPECT_FALSE (rig.visualizer.lastPaintFoundEmpty()) << "bars still falling";
    rig.run (150.0);
    EXPECT_TRUE (rig.visualizer.lastPaintFoundEmpty()) << "every bar at or below 0.001";
}

TEST (BufferVisualizer, DrawsThePlayheadOnlyWhileAudioRuns)
{
    struct Case
    {
        const char* name;
        bool hostPlaying;
        float bypass;
        bool playhead;
    };

    for (const auto& c : { Case{ "playing", true, 0.0f, true }, Case{ "stopped", false, 0.0f, false },
                           Case{ "bypassed", true, 1.0f, false } })
    {
        VisualizerRig rig;
        rig.processor.displayFeed.hostPlaying = c.hostPlaying;
        setPlain (rig.processor, id::bypass, c.bypass);
        // Phase 2400 of 4800 puts the playhead at half the plot's width, where the pixel is read.
        // The level is tiny but not zero, so there is a loop to show while its bars stay clear of
        // that pixel.
        publishOutline (rig.processor.displayFeed, 0.001f, 4800, 2400);
        rig.run (100.0);

        // Half way across the plot, half way up from the centre line: the quiet bars stay at the
        // centre line, so only the playhead lights this pixel.
        const auto pixel = rig.paint().getPixelAt (10 + 455 / 2, 40);
        // Comparing the threshold test with the expected flag lets one line check both the lit and
        // the unlit cases. The sampled point is x = 10 + 227 = 237, counting from the plot's left
        // edge at 10.
        EXPECT_EQ (brightness (pixel) > 0.2f, c.playhead) << c.name << ": " << pixel.toDisplayString (true);
    }
}

TEST (BufferVisualizer, StatusWordFollowsLockTransportAndBypass)
{
    struct Case
    {
        bool locked, hostPlaying, bypassed;
        const char* word;
        juce::uint32 colour;
        bool glow;
    };

    // The lock alone picks the word. Bypass overrides the rest, giving the dim colour and no glow
    // even when locked and playing. Without bypass a locked display glows in the accent colour
    // whether or not the host plays, and an unlocked one glows green only during playback.
    for (const auto& c : {
             Case{ false, true, false, "LIVE", palette::liveGreen.argb, true },
             Case{ false, false, false, "LIVE", palette::textDim.argb, false },
             Case{ true, false, false, "LOCKED", palette::accent.argb, true },
             Case{ true, true, false, "LOCKED", palette::accent.argb, true },
             Case{ true, true, true, "LOCKED", palette::textDim.argb, false },
         })
    {
        VisualizerReadings r;
        r.locked = c.locked;
        r.hostPlaying = c.hostPlaying;
        r.bypassed = c.bypassed;
        const auto context = juce::String (c.word) + (c.hostPlaying ? " playing" : " stopped") +
                             (c.bypassed ? " bypassed" : "");
        EXPECT_EQ (r.statusWord(), c.word) << context;
        EXPECT_EQ (r.statusColour(), juce::Colour (c.colour)) << context;
        EXPECT_EQ (r.statusGlows(), c.glow) << context;
    }
}

TEST (BufferVisualizer, ReadsTheReTimedLoopWhileLockedWithAnOffset)
{
    DelayProcessor processor;
    const VisualizerTaps taps (processor);
    // With sync off the loop time comes from the delay in milliseconds. The division text still
    // reads "1/8 D", as the test has not touched the division parameter.
    setPlain (processor, id::sync, 0.0f);
    setPlain (processor, id::delayMs, 375.0f);
    setPlain (processor, id::lockTimeOffset, 12.0f);

    auto r = taps.read();
    EXPECT_FALSE (r.loopOffsetActive()) << "the offset counts only while locked";
    EXPECT_EQ (r.divisionText(), "1/8 D");
    EXPECT_FLOAT_EQ (r.loopTimeMs(), 375.0f);
    EXPECT_FALSE (r.timingHighlighted());

    setPlain (processor, id::lock, 1.0f);
    r = taps.read();
    EXPECT_EQ (r.divisionText(), "LOCK");
    EXPECT_NEAR (r.loopTimeMs(), 420.0f, 1.0e-3f);
    EXPECT_EQ (r.delayText(), "420.0 ms");
    EXPECT_EQ (r.axisLabel (1), "140");
    EXPECT_EQ (r.axisLabel (3), "420 ms");
    EXPECT_TRUE (r.timingHighlighted()) << "lit although sync is off";

    // Bypass puts the highlight out although the lock and its offset are both still set.
    setPlain (processor, id::bypass, 1.0f);
    EXPECT_FALSE (taps.read().timingHighlighted());
}

TEST (BufferVisualizer, ShowsEachDivisionInTheDotMatrixAlphabet)
{
    struct Case
    {
        const char* choice;
        const char* shown;
    };

    DelayProcessor processor;
    const VisualizerTaps taps (processor);

    for (const auto& c :
         { Case{ "1/16", "1/16" }, Case{ "1/8T", "1/8 T" }, Case{ "1/16.", "1/16 D" },
           Case{ "1/4T", "1/4 T" }, Case{ "1/8.", "1/8 D" }, Case{ "1/4.", "1/4 D" }, Case{ "1/1", "1/1" } })
    {
        // Looks the division up by name, so the table does not depend on the order of the list. A
        // name that is not in the list would give the list's size, one past the last valid index.
        const auto index =
            (int) (std::find_if (kelvo::divisionNames.begin(), kelvo::divisionNames.end(),
                                 [&] (const char* name) { return juce::String (name) == c.choice; }) -
                   kelvo::divisionNames.begin());
        setPlain (processor, id::division, (float) index);
        EXPECT_EQ (taps.read().divisionText(), c.shown) << c.choice;
    }
}

TEST (BufferVisualizer, TimeAxisLabelsUseADecimalOnlyForShortLoops)
{
    struct Case
    {
        float ms;
        const char* labels[4];
    };

    // Line i stands at i thirds of the loop: 4000 ms gives 1333 and 2667 after rounding. Only the
    // outer lines carry the unit, and the zero line has no decimal even for the 50 ms loop.
    for (const auto& c : { Case{ 50.0f, { "0 ms", "16.7", "33.3", "50.0 ms" } },
                           Case{ 375.0f, { "0 ms", "125", "250", "375 ms" } },
                           Case{ 4000.0f, { "0 ms", "1333", "2667", "4000 ms" } } })
    {
        VisualizerReadings r;
        r.effectiveDelayMs = c.ms;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (r.axisLabel (i), c.labels[i]) << c.ms << " ms, line " << i;
    }
}

TEST (BufferVisualizer, DecayShowsInfinityWhileLockedAndTheTailOtherwise)
{
    DelayProcessor processor;
    const VisualizerTaps taps (processor);

    auto r = taps.read();
    EXPECT_FALSE (r.decayInfinite());
    // The expected text is built from the reading's own tail length, so this fixes the format, one
    // decimal and the unit, and not how long the default tail is.
    EXPECT_EQ (r.decayText(),
               juce::String::fromUTF8 ("\xe2\x89\x88 ") + juce::String (r.tailSeconds, 1) + " s");

    setPlain (processor, id::lock, 1.0f);
    r = taps.read();
    EXPECT_TRUE (r.decayInfinite());
    EXPECT_EQ (r.decayText(), juce::String::fromUTF8 ("\xe2\x88\x9e"));
}

TEST (BufferVisualizer, DrawsTheInfiniteTailInAmber)
{
    VisualizerRig rig;
    const auto amberPixelsInDecayValue = [&rig]
    {
        // Painted at twice the size so that the small glyph covers enough pixels to count. The
        // loops below scan the decay value's box, x 440 to 470 and y 94 to 108 in the component's
        // units, doubled to match.
        const auto image = rig.paint (2.0f);
        int amber = 0;
        for (int y = 2 * 94; y < 2 * 108; ++y)
            for (int x = 2 * 440; x < 2 * 470; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The margin over blue is what tells amber from white text. White has red and blue
                // both at 1.0 and fails the second test, while a colour such as 0xffe9a13b has
                // 0.91 against 0.23 and passes.
                amber += p.getFloatRed() > 0.5f && p.getFloatRed() > p.getFloatBlue() + 0.3f ? 1 : 0;
            }
        return amber;
    };

    EXPECT_EQ (amberPixelsInDecayValue(), 0) << "a finite tail is written in the primary text colour";
    setPlain (rig.processor, id::lock, 1.0f);
    EXPECT_GT (amberPixelsInDecayValue(), 4) << "the infinity sign";
}

TEST (BufferVisualizer, CachedLayersLookLikeTheLayersDrawnDirectly)
{
    for (const auto scale : { 1.0f, 2.0f, 1.5f })
    {
        VisualizerRig direct, cached;
        // Only this rig prepares its layers, and for the very scale it is painted at; the other
        // one never does and serves as the reference.
        cached.visualizer.prepareLayers (scale);
        for (auto* rig : { &direct, &cached })
        {
            publishOutline (rig->processor.displayFeed, 0.3f, 4800, 1200);
            // Both rigs get one paint before the compared one. Their clocks start at the same
            // value and do not move, so the bars are in the same state in both pictures and only
            // the layers can differ.
            rig->paint (scale);
        }
        EXPECT_LE (kelvo::test::largestDifference (direct.paint (scale), cached.paint (scale)), 10)
            << "scale " << scale;
    }
}

// The screen where the editor puts it at its default size: in a content scaled by 1.2 that fills
// a window, which puts the screen's origin at (12, 57.6) in the window.
struct PlacedAsInTheEditor
{
    PlacedAsInTheEditor (juce::Component& contentToUse, BufferVisualizer& screen)
        : content (contentToUse)
        , visualizer (screen)
    {
        window.setBounds (0, 0, 600, 560);
        content.setBounds (0, 0, 495, 457);
        // The content becomes 594 by 548.4 pixels in the window. The screen's top edge at 48 lands
        // on 57.6, between two pixel rows, which is the position the sharpness test needs.
        content.setTransform (juce::AffineTransform::scale (1.2f));
        window.addAndMakeVisible (content);
        content.addAndMakeVisible (visualizer);
        visualizer.setBounds (10, 48, 475, 110);
    }

    // The content and the visualizer belong to the caller and outlive this fixture, so the parent
    // link made in the constructor is undone here. The window is a member and drops the content
    // when it is destroyed.
    ~PlacedAsInTheEditor() { content.removeChildComponent (&visualizer); }

    // The window painted at a snapshot's scale.
    juce::Image paint (float s)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (600 * s), juce::roundToInt (560 * s), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (s));
        window.paintEntireComponent (g, false);
        return image;
    }

    juce::Component window;
    juce::Component& content;
    BufferVisualizer& visualizer;
};

TEST (BufferVisualizer, CachedLayersStaySharpAtAFractionOfAPixel)
{
    // A snapshot of the window at scale 2 puts the screen's origin at (24, 115.2).
    const auto render = [] (bool cached, float snapshotScale)
    {
        VisualizerRig rig;
        juce::Component content;
        PlacedAsInTheEditor placed (content, rig.visualizer);
        // The layers are prepared for the total scale on the way to the image, the content's 1.2
        // times the snapshot's scale.
        if (cached)
            rig.visualizer.prepareLayers (1.2f * snapshotScale);

        publishOutline (rig.processor.displayFeed, 0.3f, 4800, 1200);
        placed.paint (snapshotScale);
        // Cuts out the whole pixels that contain the screen: at scale 1 it spans rows 57.6 to
        // 189.6, so rows 57 to 190 are kept. The paint before this one is thrown away and this
        // second one is compared.
        return placed.paint (snapshotScale)
            .getClippedImage (juce::Rectangle<int> (12, 57, 570, 133) * snapshotScale);
    };

    for (const auto snapshotScale : { 1.0f, 2.0f })
        EXPECT_LE (
            kelvo::test::largestDifference (render (false, snapshotScale), render (true, snapshotScale)), 10)
            << "snapshot at scale " << snapshotScale;
}

TEST (BarAnimation, MovesAtTheSameSpeedAtAnyRefreshRate)
{
    LoopSnapshot loud;
    loud.lengthSamples = 1000;
    loud.peaks.fill (0.5f);
    const LoopSnapshot silent{};
    const auto target = BarAnimation::targetOf (0.5f);

    for (const auto hz : { 30, 60, 120, 240 })
    {
        BarAnimation bars;
        const auto frameMs = 1000.0 / hz;
        int frame = 0;
        // `frame` carries on from one call to the next, so time runs on through the silent and
        // loud stretches without a jump. The count of frames is rounded from the duration: 100 ms
        // is 3 frames at 30 Hz and 24 at 240 Hz.
        const auto runFrames = [&] (const LoopSnapshot& snapshot, double milliseconds)
        {
            for (const auto last = frame + juce::roundToInt (milliseconds / frameMs); frame < last;)
                bars.advance (snapshot, 455, 10000.0 + frameMs * ++frame);
        };

        // The silent stretch keeps the bars at zero and gives the first loud frame a predecessor
        // exactly one frame earlier. The rise then lasts one frame at 30 Hz and eight at 240 Hz.
        // Exponential steps multiply, so both must reach 1 - exp (-33.3 / 12) = 0.938 of the
        // target.
        runFrames (silent, 100.0);
        runFrames (loud, 1000.0 / 30.0);
        EXPECT_NEAR (bars.heights().front(), target * (1.0f - std::exp (-1000.0f / 30.0f / 12.0f)), 1.0e-4f)
            << hz << " Hz rise";

        // A full second is more than 80 rise time constants, so the fall starts from the target
        // itself. After 100 ms, exp (-100 / 70) = 0.24 of it is left.
        runFrames (loud, 1000.0);
        runFrames (silent, 100.0);
        EXPECT_NEAR (bars.heights().front(), target * std::exp (-100.0f / 70.0f), 1.0e-4f)
            << hz << " Hz fall";
    }
}

TEST (BarAnimation, StartsAgainFromZeroWhenThePlotWidthChanges)
{
    LoopSnapshot loud;
    loud.lengthSamples = 1000;
    loud.peaks.fill (1.0f);

    BarAnimation bars;
    auto now = 0.0;
    for (; now < 500.0; now += 16.0)
        bars.advance (loud, 455, now);
    // There is one bar for every two pixels of width, plus one: 455 / 2 + 1 = 228 in whole
    // numbers, and 300 / 2 + 1 = 151 below.
    EXPECT_EQ (bars.heights().size(), 228u);
    EXPECT_GT (bars.heights()[10], 0.99f);

    // The loop ended with its last frame at 496 and `now` at 512, so this call is a single 16 ms
    // step. Starting from zero it reaches 1 - exp (-16 / 12) = 0.74, whereas bars kept from the
    // old width would stand above 0.99.
    bars.advance (loud, 300, now);
    ASSERT_EQ (bars.heights().size(), 151u);
    EXPECT_LT (bars.heights()[10], 0.75f) << "one 16 ms step up from zero";
}

TEST (MatrixText, WidthCountsGlyphsAndSpaces)
{
    EXPECT_EQ (kelvo::matrixTextWidth (""), 0.0f);
    EXPECT_EQ (kelvo::matrixTextWidth ("L"), 5.0f);
    EXPECT_EQ (kelvo::matrixTextWidth ("LIVE"), 23.0f);
    // A glyph is 5 wide, a space 3, and neighbours are 1 apart: five glyphs, one space and five
    // gaps make 25 + 3 + 5 = 33. No gap follows the last character.
    EXPECT_EQ (kelvo::matrixTextWidth ("1/16 D"), 33.0f);
    EXPECT_EQ (kelvo::matrixTextWidth (" "), 3.0f);
}

TEST (MatrixText, DrawsUnknownCharactersAsAQuestionMarkAndNothingAtNoScale)
{
    const auto draw = [] (const juce::String& text, float scale, bool alignRight = false)
    {
        juce::Image image (juce::Image::ARGB, 60, 20, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        kelvo::drawMatrixText (g, text, { 10.0f, 0.0f, 40.0f, 20.0f }, juce::Colours::white, false,
                               alignRight, scale);
        return image;
    };
    const auto litColumns = [] (const juce::Image& image)
    {
        // Gathers the span from the first to the last lit column, with its end exclusive. The
        // first hit replaces the empty range instead of joining it, because a union with the
        // initial 0 to 0 would pull the start to column 0. Pixels with an alpha of 64 or less
        // count as unlit.
        juce::Range<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                    columns = columns.isEmpty() ? juce::Range<int> (x, x + 1)
                                                : columns.getUnionWith (juce::Range<int> (x, x + 1));
        return columns;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // The letter takes two bytes in UTF-8 but is one character, so it must give one question mark
    // and not two.
    EXPECT_TRUE (same (draw (juce::String::fromUTF8 ("\xc3\xa9"), 2.0f), draw ("?", 2.0f))) << "e acute";
    EXPECT_TRUE (same (draw ("a", 2.0f), draw ("?", 2.0f))) << "a lower-case letter the font lacks";
    EXPECT_FALSE (same (draw ("L", 2.0f), draw ("?", 2.0f)));
    EXPECT_TRUE (litColumns (draw ("LIVE", 0.0f)).isEmpty());

    EXPECT_EQ (litColumns (draw ("LIVE", 1.0f)).getStart(), 10) << "left-aligned at the box's left edge";
    EXPECT_EQ (litColumns (draw ("LIVE", 1.0f, true)).getEnd(), 50) << "right-aligned at its right edge";
}

// The screen is opaque, so that the panel is not painted under it on every refresh; its rounded
// corners then show the panel from its own under layer, as they showed it over the panel.
TEST (BufferVisualizer, ShowsWhatItsParentPaintsBehindItsCorners)
{
    // A parent whose paint differs from place to place, so that a backdrop out of place shows.
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // Red falls and blue rises along the diagonal, so a backdrop shifted in either
            // direction changes both channels that the corner check compares.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc04020), 0.0f, 0.0f,
                                                     juce::Colour (0xff2060c0), 495.0f, 200.0f, false));
            g.fillAll();
        }
    };

    for (const auto s : { 1.0f, 2.0f })
    {
        VisualizerRig rig;
        Panel content;
        PlacedAsInTheEditor placed (content, rig.visualizer);
        rig.visualizer.prepareLayers (1.2f * s);
        EXPECT_TRUE (rig.visualizer.isOpaque());

        const auto shown = placed.paint (s);
        // Hiding the screen and painting the same window again yields the bare panel, the
        // reference for what the corners should show.
        rig.visualizer.setVisible (false);
        const auto panelAlone = placed.paint (s);

        // Just inside each corner of the screen's bounds, outside its rounded face.
        const auto scale = 1.2f * s;
        for (const auto corner : { juce::Point<float> (10.6f, 48.6f), juce::Point<float> (484.4f, 48.6f),
                                   juce::Point<float> (10.6f, 157.4f), juce::Point<float> (484.4f, 157.4f) })
        {
            // The points lie 0.6 units inside the screen's bounds, and truncation keeps them on
            // pixels within it: (10.6, 48.6) at scale 1.2 is (12.72, 58.32), hence pixel (12, 58),
            // below the edge at 57.6.
            const auto p = (corner * scale).toInt();
            const auto expected = panelAlone.getPixelAt (p.x, p.y), got = shown.getPixelAt (p.x, p.y);
            EXPECT_LE (std::abs (expected.getRed() - got.getRed()) +
                           std::abs (expected.getBlue() - got.getBlue()),
                       6)
                << "corner " << corner.toString() << " at snapshot scale " << s << ": "
                << got.toDisplayString (true) << " where the panel is " << expected.toDisplayString (true);
        }
        const auto middle = shown.getPixelAt (juce::roundToInt (250 * scale), juce::roundToInt (100 * scale));
        EXPECT_LT (brightness (middle), 0.1f) << "the screen's face covers the panel";
    }
}
