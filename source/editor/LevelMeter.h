#pragma once

#include "editor/LayerCache.h"
#include "editor/MeterBallistics.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// One stereo LED level meter of the panel: 18 segments per channel on a bezel with a dB
// scale, a peak marker and a clip lamp. The face (bezel, scale, unlit segments) is a
// cached layer, and so is each channel with every segment lit: a paint blits the face and,
// per channel, the lit picture from the bottom up to its level, and draws only the markers
// and the lamp.
class LevelMeter
{
public:
    struct Placement
    {
        juce::Rectangle<float> layerArea; // the cached face layer, design units
        juce::Point<float> faceTopCentre; // where meter unit (0, 0) lands
        bool labelsRight;
    };

    static inline const Placement inputPlacement{ { 334.0f, 352.0f, 52.0f, 70.0f },
                                                  { 352.4f, 361.0f },
                                                  true };
    static inline const Placement outputPlacement{ { 430.0f, 352.0f, 46.0f, 70.0f },
                                                   { 463.4f, 361.0f },
                                                   false };

    LevelMeter (Placement, juce::Typeface::Ptr labelTypeface);

    // One timer tick: the peaks the feed collected since the last one, and the time since.
    void advance (float leftPeak, float rightPeak, float dt) noexcept;

    const meter::StereoChannels& getChannels() const noexcept { return channels; }
    const Placement& getPlacement() const noexcept { return placement; }
    juce::Rectangle<float> getFaceArea() const noexcept;

    // Every pixel a change of level, peak or lamp can touch (design units): what a tick repaints.
    juce::Rectangle<int> getLiveArea() const noexcept;

    // Renders the face and the lit channels for this physical scale, unless that is held.
    void prepare (float physicalScale);

    // Draws the face and the live segments; false when the layers were not held at this
    // scale and were drawn as vectors.
    bool paint (juce::Graphics&) const;

    // In meter units; the face is 16.8 wide and 59 high with x measured from its centre line.
    static void drawFace (juce::Graphics&, bool labelsRight, const juce::Typeface::Ptr& labelTypeface);
    static void drawLive (juce::Graphics&, const meter::StereoChannels&, juce::Colour litColour);
    static void drawMarkers (juce::Graphics&, const meter::StereoChannels&, juce::Colour litColour);

    const LayerCache& getFaceCache() const noexcept { return faceCache; }
    const LayerCache& getLitCache (size_t channel) const noexcept { return litCaches[channel]; }

private:
    juce::AffineTransform meterToDesign() const noexcept;
    LayerCache makeLitCache (size_t channel);

    // The lit segments of one channel from the cached picture, which must be held.
    void drawLitFromCache (juce::Graphics&, size_t channel) const;

    Placement placement;
    juce::Typeface::Ptr typeface;
    meter::StereoChannels channels{};
    LayerCache faceCache;
    std::array<LayerCache, 2> litCaches;
};
