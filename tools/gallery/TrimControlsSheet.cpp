// Contact sheets of the trim, envelope and lock-time controls and of the tooltips, each drawn at
// scales 1 and 2 through real components painted off screen.

#include "controls/EnvelopeSlider.h"
#include "controls/InputTrimControl.h"
#include "controls/KelvoLockTimeHandle.h"
#include "controls/KelvoLookAndFeel.h"
#include "controls/Tooltips.h"
#include "processor/DelayProcessor.h"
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
        // An image is a handle to shared pixels, so what this short-lived context fills is the
        // image returned below.
        juce::Graphics (image).fillAll (palette::panelMiddle);
        return image;
    }

    // Painting a component directly ignores its position, so the origin is moved there first. The
    // saved state is restored on return, and the next child or caption starts from the sheet's own
    // origin.
    void paintChild (juce::Graphics& g, juce::Component& child)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (child.getPosition());
        child.paintEntireComponent (g, false);
    }

    void caption (juce::Graphics& g, const LookAndFeel& lf, const juce::String& text,
                  juce::Rectangle<int> area)
    {
        g.setColour (palette::textSecondary);
        g.setFont (LookAndFeel::fontOf (lf.monoRegular, 8.0f));
        // Allows two lines, and the last argument forbids squeezing the letters to fit.
        g.drawFittedText (text, area, juce::Justification::centredTop, 2, 1.0f);
    }

    // The value is in the parameter's own units and is converted to 0 to 1 here. The id must name
    // an existing parameter, since the pointer is used directly.
    void setPlainValue (DelayProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.presetState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // One shape for all three tables. Only the handles read active and only the envelopes read
    // activity, so the defaults let the other entries leave them out.
    struct Cell
    {
        juce::String name;
        float value;
        bool active = true;
        float activity = 0.0f;
    };

    /** The trim, the envelope slider and the lock-time handle bound to a processor's parameters,
        each painted in the states a user sees: at rest, at both ends and in between, the envelope
        label lit by the envelope's activity, and the handle with the lock off. */
    juce::Image trimControlsSheet (const LookAndFeel& lf, float scale)
    {
        // Declared before the controls and the attachment, so it outlives them; they refer to its
        // parameters and its undo manager.
        DelayProcessor processor;
        vantrel::InputTrimControl trim{ processor.presetState, LookAndFeel::fontOf (lf.monoRegular, 10.0f) };
        KelvoLockTimeHandle handle;
        handle.attach (*processor.presetState.getParameter ("lockTimeOffset"), &processor.undoManager);
        kelvo::EnvelopeSlider envelope{ LookAndFeel::fontOf (lf.monoRegular, 10.0f) };
        // Follows the slider in declaration order and is therefore destroyed before it. From here
        // on, setting the parameter moves the slider.
        const juce::SliderParameterAttachment envelopeAttachment{
            *processor.presetState.getParameter ("filterEnv"), envelope, &processor.undoManager
        };
        envelope.setCompact (true);
        trim.setSize (25, 84);
        handle.setSize (112, 112);
        envelope.setSize (100, 38);

        // The +0.1 dB entry stands next to the rest position, to show how a barely moved trim
        // differs from an untouched one.
        const Cell trims[] = { { "-24 dB", -24.0f }, { "-6 dB", -6.0f },  { "0 dB (rest)", 0.0f },
                               { "+0.1 dB", 0.1f },  { "+3.5 dB", 3.5f }, { "+12 dB", 12.0f } };
        const Cell handles[] = { { "off, 0", 0.0f, false }, { "off, +12.5", 12.5f, false },
                                 { "0 (rest)", 0.0f },      { "+12.5", 12.5f },
                                 { "+25 (end)", 25.0f },    { "-10", -10.0f },
                                 { "-25 (end)", -25.0f } };

        const Cell envelopes[] = { { "0 (rest)", 0.0f },
                                   { "+0.25", 0.25f },
                                   { "-1.50", -1.5f },
                                   { "+4 (end)", 4.0f },
                                   { "-4 (end)", -4.0f },
                                   { "+2, activity 0.5", 2.0f, true, 0.5f },
                                   { "-1, activity 1", -1.0f, true, 1.0f } };

        constexpr int cell = 120, captionHeight = 22, trimRow = 100, envelopeRow = 50;
        // The columns are counted from the handles, which with 7 entries are as many as the
        // envelopes and more than the 6 trims. The sheet is 7 * 120 = 840 units wide, and the last
        // place in the trim row stays blank.
        const auto width = cell * (int) std::size (handles);
        // Three bands, each with its captions below: 100 + 22 + 120 + 22 + 50 + 22 = 336 units.
        const auto height = trimRow + captionHeight + cell + captionHeight + envelopeRow + captionHeight;
        auto image = panelCanvas (width, height, scale);
        juce::Graphics g (image);
        // The scale sits on the context, so all positions and font sizes below are in design
        // units.
        g.addTransform (juce::AffineTransform::scale (scale));

        for (size_t i = 0; i < std::size (trims); ++i)
        {
            // One trim is reused for the whole row: set the value, move it, then paint. Painting
            // before the value is set would show the previous state.
            setPlainValue (processor, "inGain", trims[i].value);
            trim.setTopLeftPosition ((int) i * cell + (cell - trim.getWidth()) / 2, 8);
            paintChild (g, trim);
            caption (g, lf, "trim " + trims[i].name, { (int) i * cell, trimRow, cell, captionHeight });
        }

        for (size_t i = 0; i < std::size (handles); ++i)
        {
            setPlainValue (processor, "lockTimeOffset", handles[i].value);
            // Set for every entry because the handle is shared, and the two inactive ones come
            // first.
            handle.setActive (handles[i].active);
            const auto top = trimRow + captionHeight;
            // A handle of 112 in a cell of 120 leaves 4 units on each side, both across and down.
            handle.setTopLeftPosition ((int) i * cell + (cell - handle.getWidth()) / 2, top + 4);

            // A stand-in for the lock button the handle rides around.
            g.setColour (juce::Colour (0xff242527));
            // Painted before the handle so that it lies underneath. At 88 across inside 112 it
            // leaves a band of 12 units around it.
            g.fillEllipse (handle.getBounds().toFloat().withSizeKeepingCentre (88.0f, 88.0f));
            paintChild (g, handle);
            caption (g, lf, "handle " + handles[i].name, { (int) i * cell, top + cell, cell, captionHeight });
        }

        for (size_t i = 0; i < std::size (envelopes); ++i)
        {
            setPlainValue (processor, "filterEnv", envelopes[i].value);
            // Set even when it is 0, since the same slider is used throughout and would otherwise
            // keep the activity of an earlier entry.
            envelope.setActivity (envelopes[i].activity);
            // The third band starts below the first two and their captions, at 100 + 22 + 120 + 22
            // = 264.
            const auto top = trimRow + captionHeight + cell + captionHeight;
            envelope.setTopLeftPosition ((int) i * cell + (cell - envelope.getWidth()) / 2, top + 6);
            paintChild (g, envelope);
            caption (g, lf, "envelope " + envelopes[i].name,
                     { (int) i * cell, top + envelopeRow, cell, captionHeight });
        }
        return image;
    }

    //==============================================================================
    /** A one-line and a two-line tip, each shown by a real tooltip window beside a pointer inside
        an editor-sized parent, one of them pushed back from the parent's right edge. */
    juce::Image tooltipSheet (const LookAndFeel& lf, float scale)
    {
        constexpr int width = 495, height = 150;
        // Declared before the windows that use it, so it is destroyed after them.
        kelvo_ui::TooltipStyle style;
        juce::Component parent;
        parent.setBounds (0, 0, width, height);

        kelvo_ui::TooltipWindow oneLine{ &parent, 600 }, twoLines{ &parent, 600 };
        // The style is set before displayTip, so it is already in force when the tips are shown.
        for (auto* window : { &oneLine, &twoLines })
            window->setLookAndFeel (&style);

        // The run of spaces is intended: the sheet's caption calls this tip normalised, so the gap
        // should not appear in the picture.
        oneLine.displayTip ({ 20, 8 }, "Adjusts   locked loop time");
        // A pointer at x = 470 is only 25 units from the right edge of the parent, too little for
        // this text, so the tip has to move inwards.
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
            // The parent lies at the origin with the size of the canvas, so a window's position in
            // it is also its place on the sheet.
            paintChild (g, *window);
            // Comes after the paint, which still needs the style, and lets go of it before it is
            // destroyed.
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
        // Each call builds its own processor and controls, so nothing set for scale 1 carries over
        // to scale 2.
        sheets.emplace_back ("trim-controls" + suffix, trimControlsSheet (lf, scale));
        sheets.emplace_back ("tooltips" + suffix, tooltipSheet (lf, scale));
    }
    return sheets;
}
} // namespace kelvo::gallery
