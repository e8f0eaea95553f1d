// Contact sheets of the trim, envelope and lock-time controls and of the tooltips, each drawn at
// scales 1 and 2 through real components painted off screen.

#include "controls/KelvoLookAndFeel.h"
#include "controls/Tooltips.h"
#include "theme/Palette.h"

#include <utility>
#include <vector>

namespace kelvo::gallery
{
namespace
{
    /** A panel-coloured canvas for a sheet of design size (width, height) drawn at the given scale. */
    juce::Image panelCanvas (int width, int height, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                           juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
        juce::Graphics (image).fillAll (palette::panelMiddle);
        return image;
    }

    void paintChild (juce::Graphics& g, juce::Component& child)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (child.getPosition());
        child.paintEntireComponent (g, false);
    }

    //==============================================================================
    /** A one-line and a two-line tip, each shown by a real tooltip window beside a pointer inside
        an editor-sized parent, one of them pushed back from the parent's right edge. */
    juce::Image tooltipSheet (const LookAndFeel& lf, float scale)
    {
        constexpr int width = 495, height = 150;
        kelvo_ui::TooltipStyle style;
        juce::Component parent;
        parent.setBounds (0, 0, width, height);

        kelvo_ui::TooltipWindow oneLine{ &parent, 600 }, twoLines{ &parent, 600 };
        for (auto* window : { &oneLine, &twoLines })
            window->setLookAndFeel (&style);

        oneLine.displayTip ({ 20, 8 }, "Adjusts   locked loop time");
        twoLines.displayTip ({ 470, 70 }, "Filter envelope: INT/EXT source and ATT/REL shape the movement.");

        auto image = panelCanvas (width, height, scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (palette::textSecondary);
        g.setFont (LookAndFeel::fontOf (lf.monoRegular, 10.0f));
        g.drawText ("one line, normalised", 20, 58, 200, 12, juce::Justification::left);
        g.drawText ("two lines, pushed in from the right edge", width - 250, 130, 240, 12,
                    juce::Justification::right);

        for (auto* window : { &oneLine, &twoLines })
        {
            paintChild (g, *window);
            window->setLookAndFeel (nullptr);
        }
        return image;
    }
} // namespace

std::vector<std::pair<juce::String, juce::Image>> trimControlsSheets()
{
    const LookAndFeel lf;
    std::vector<std::pair<juce::String, juce::Image>> sheets;
    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto suffix = "@" + juce::String ((int) scale) + "x.png";
        sheets.emplace_back ("tooltips" + suffix, tooltipSheet (lf, scale));
    }
    return sheets;
}
} // namespace kelvo::gallery
