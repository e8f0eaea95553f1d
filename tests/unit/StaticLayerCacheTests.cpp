/*
 * Checks that a cached layer draws straight through its painter until an image for the current
 * area and scale exists, and afterwards draws that image with nearly the same pixels. Paints go
 * through a real component into a software image, and renderPending() is called by hand between
 * them. Each run of the painter raises one counter, so its value after a paint tells which route
 * the paint took.
 */
#include "controls/LedDot.h"
#include "controls/StaticLayerCache.h"

#include <gtest/gtest.h>

namespace
{
/** A component whose static layer is a few LED sockets and a thin ring, counting the painter's calls. */
struct Owner : juce::Component
{
    int painterCalls = 0;
    // Direct paints and image renders both run this painter and count alike.
    kelvo::StaticLayerCache layer{ *this, [this] (juce::Graphics& g, juce::Rectangle<float> area)
                                   {
                                       ++painterCalls;
                                       g.setColour (juce::Colours::white.withAlpha (0.6f));
                                       // The fractional inset and line width put edges between
                                       // pixels, where a shifted or resampled image would show.
                                       g.drawEllipse (area.reduced (3.3f), 0.7f);
                                       for (int i = 0; i < 5; ++i)
                                           kelvo::drawLedDot (
                                               g,
                                               area.getPosition().translated (7.0f + 9.3f * (float) i, 8.0f),
                                               1.3f, 0.0f, false, juce::Colour (0xffffad36));
                                   } };

    Owner() { setBounds (0, 0, 60, 60); }
    void paint (juce::Graphics& g) override { layer.draw (g, { 5.0f, 5.0f, 50.0f, 50.0f }); }
};

juce::Image paintAt (Owner& owner, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (60 * scale), juce::roundToInt (60 * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // The opaque background makes alpha the same everywhere, so comparing red, green and blue is
    // enough.
    g.fillAll (juce::Colour (0xff1b1e20));
    g.addTransform (juce::AffineTransform::scale (scale));
    owner.paintEntireComponent (g, false);
    return image;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest =
                juce::jmax (largest, std::abs (p.getRed() - q.getRed()),
                            std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
        }
    return largest;
}

TEST (StaticLayerCache, RendersOutsidePaintAndThenDrawsTheSamePixelsAsOneImage)
{
    // At 1.5 the layer starts at 5 x 1.5 = 7.5 pixels, off the pixel grid.
    for (const auto scale : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        Owner owner;
        const auto direct = paintAt (owner, scale);
        EXPECT_EQ (owner.painterCalls, 1) << "the first paint draws the layer itself";
        EXPECT_FALSE (owner.layer.isReadyFor ({ 5.0f, 5.0f, 50.0f, 50.0f }, scale));

        owner.layer.renderPending();
        EXPECT_EQ (owner.painterCalls, 2) << "the image is rendered after the paint";
        EXPECT_TRUE (owner.layer.isReadyFor ({ 5.0f, 5.0f, 50.0f, 50.0f }, scale));

        const auto cached = paintAt (owner, scale);
        EXPECT_EQ (owner.painterCalls, 2) << "later paints only draw the image";
        EXPECT_LE (largestDifference (direct, cached), 2) << "not shifted, not blurred";
    }
}

TEST (StaticLayerCache, ANewScaleOrInvalidationDrawsDirectlyAgain)
{
    Owner owner;
    paintAt (owner, 1.0f);
    owner.layer.renderPending();

    // Calls so far are one direct paint and one render; the new scale makes this paint the third.
    paintAt (owner, 2.0f);
    EXPECT_EQ (owner.painterCalls, 3);
    owner.layer.renderPending();
    paintAt (owner, 2.0f);
    EXPECT_EQ (owner.painterCalls, 4);

    owner.layer.invalidate();
    paintAt (owner, 2.0f);
    EXPECT_EQ (owner.painterCalls, 5);
}

TEST (StaticLayerCache, OneRequestPerScaleHoweverManyPaints)
{
    Owner owner;
    // Five direct paints plus one render make 6, and the second renderPending() finds nothing left
    // to do.
    for (int i = 0; i < 5; ++i)
        paintAt (owner, 2.0f);
    owner.layer.renderPending();
    EXPECT_EQ (owner.painterCalls, 6);
    owner.layer.renderPending();
    EXPECT_EQ (owner.painterCalls, 6);
}
} // namespace
