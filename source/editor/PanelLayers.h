#pragma once

#include "editor/EditorLayout.h"
#include "editor/LevelMeter.h"
#include "editor/PanelArt.h"
#include "editor/PanelBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Everything the editor's content paints itself rather than through child components:
// the cached background, the logo and version text, the carved wordmark and the two
// level meters. The content owns one, calls paint from its own paint and advances the
// meters on its timer.
//
// The cached layers are rendered outside paint calls: when the content is shown, resized or
// given a new transform (the editor's scaling), and, after a paint found a scale it does not
// hold, on the next turn of the message loop, after which the content is repainted.
class PanelLayers : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    PanelLayers (juce::Component& content, juce::Typeface::Ptr monoRegular,
                 std::shared_ptr<const PanelArt> art = PanelArt::embedded());
    ~PanelLayers() override;

    void setArt (std::shared_ptr<const PanelArt>);
    const PanelArt& getArt() const noexcept { return *art; }

    // Renders every cached layer for this physical scale, unless that is what is held.
    void prepare (float physicalScale);

    // Renders now what a paint found missing rather than on the next turn of the loop.
    void prepareWhatPaintMissed() { handleUpdateNowIfNeeded(); }

    void paint (juce::Graphics&);

    // The four peaks from the display feed (input L, R, output L, R) and the tick's
    // elapsed seconds as measured (clamped here).
    void advanceMeters (const std::array<float, 4>& peaks, double elapsedSeconds) noexcept;

    PanelBackground background;
    LevelMeter inputMeter, outputMeter;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void handleAsyncUpdate() override;
    void prepareForScreen();

    juce::Component& content;
    juce::Typeface::Ptr typeface;
    std::shared_ptr<const PanelArt> art;
    float missedScale = 0.0f;
};
