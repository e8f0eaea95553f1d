/*
 * Paints the background, logo, version text, wordmark and meters in that order, and keeps the
 * cached layers at the scale in use. When a layer reports a miss, paint notes the scale and queues
 * an update, whose handler prepares the layers and repaints. Component events prepare them ahead
 * of that where they can.
 */
#include "editor/PanelLayers.h"

#include "controls/KelvoLookAndFeel.h"
#include "editor/Wordmark.h"
#include "theme/Palette.h"

#ifndef JucePlugin_VersionString
// Used only where the build defines no version, so that the label still has text.
#define JucePlugin_VersionString "1.1.0"
#endif

namespace
{
const juce::Rectangle<int> logoPaintArea{ 10, 3, 209, 39 };
const juce::Rectangle<float> versionArea{ 12.0f, 32.0f, 40.0f, 10.0f };
} // namespace

PanelLayers::PanelLayers (juce::Component& owner, juce::Typeface::Ptr monoRegular,
                          std::shared_ptr<const PanelArt> panelArt)
    : background (monoRegular)
    , inputMeter (LevelMeter::inputPlacement, monoRegular)
    , outputMeter (LevelMeter::outputPlacement, monoRegular)
    , content (owner)
    , typeface (monoRegular)
{
    setArt (std::move (panelArt));
    content.addComponentListener (this);
}

PanelLayers::~PanelLayers()
{
    // A queued update must not run once the members its handler uses are gone.
    cancelPendingUpdate();
    content.removeComponentListener (this);
}

void PanelLayers::setArt (std::shared_ptr<const PanelArt> panelArt)
{
    // Null becomes an empty set, so art can be dereferenced without a check in paint and getArt.
    art = panelArt != nullptr ? std::move (panelArt) : std::make_shared<const PanelArt>();
    background.setTexture (art->panelTexture);
}

void PanelLayers::prepare (float physicalScale)
{
    background.prepare (physicalScale);
    inputMeter.prepare (physicalScale);
    outputMeter.prepare (physicalScale);
}

void PanelLayers::paint (juce::Graphics& g)
{
    auto held = background.paint (g);

    if (g.clipRegionIntersects (logoPaintArea))
    {
        drawLogo (g, art->logo);
        g.setColour (kelvo::palette::versionText);
        g.setFont (kelvo::LookAndFeel::fontOf (typeface, 8.25f));
        g.drawText (juce::String ("v") + JucePlugin_VersionString, versionArea,
                    juce::Justification::centredLeft, false);
    }

    if (g.clipRegionIntersects (wordmark::paintArea))
        wordmark::draw (g, art->carvedWordmark);

    // The paint call stands before && so that it runs even after an earlier miss; swapped,
    // short-circuiting would leave the meter undrawn.
    held = inputMeter.paint (g) && held;
    held = outputMeter.paint (g) && held;

    if (!held)
    {
        missedScale = LayerCache::scaleOf (g);
        triggerAsyncUpdate();
    }
}

void PanelLayers::advanceMeters (const std::array<float, 4>& peaks, double elapsedSeconds) noexcept
{
    const auto dt = meter::tickSeconds (elapsedSeconds);
    inputMeter.advance (peaks[0], peaks[1], dt);
    outputMeter.advance (peaks[2], peaks[3], dt);
}

void PanelLayers::handleAsyncUpdate()
{
    prepare (missedScale);
    content.repaint();
}

void PanelLayers::prepareForScreen()
{
    if (!content.isShowing())
        return;

    auto scale = juce::Component::getApproximateScaleFactorForComponent (&content);
    // The component's scale and the window's platform scale multiply: 1.2 and 1.5 ask for layers
    // at 1.8.
    if (const auto* peer = content.getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    prepare (scale);
}

void PanelLayers::componentMovedOrResized (juce::Component&, bool, bool)
{
    prepareForScreen();
}

void PanelLayers::componentParentHierarchyChanged (juce::Component&)
{
    prepareForScreen();
}
