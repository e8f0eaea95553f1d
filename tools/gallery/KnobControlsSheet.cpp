// The contact sheet of the knob family: the time knob in millisecond and sync mode at several values,
// hovered and mid-drag, and the user slider on the graphite knob looks, each painted through real
// components bound to a real parameter state, at scales 1 and 2. Also reports how long one paint
// takes at scale 2.

#include "controls/GraphiteKnobLookAndFeel.h"
#include "controls/KelvoLookAndFeel.h"
#include "controls/TimeKnobLook.h"
#include "controls/UserSlider.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <iostream>
#include <utility>
#include <vector>

namespace kelvo::gallery
{
namespace
{
    // The picture area of a cell is 150 x 142, since the caption takes the lowest 26 of the 168.
    // The sheet's width is computed from `columns`, so a row may hold at most 7 cells; the
    // millisecond row already does.
    constexpr int cellWidth = 150, cellHeight = 168, captionHeight = 26, columns = 7;
    constexpr int timeKnobSide = 124; // as the editor places it

    /** One picture of the sheet: how to set the controls up, and what to paint. */
    struct Cell
    {
        juce::String caption;
        // Returns a reference to one of the board's two shared controls, not a fresh one. It
        // therefore has to run immediately before its own cell is painted, because the next cell's
        // call changes the same control again.
        std::function<juce::Component&()> prepare;
        // The empty default lets the paint loop call it for every cell without a null check.
        std::function<void()> finish = [] {}; // after the paint, e.g. releasing a held button
    };

    // Builds a left-button event as if it came from the main mouse. The last argument tells
    // whether the mouse was dragged: false for a press, where `at` equals `downAt`, and true for a
    // drag to another point.
    juce::MouseEvent pressEvent (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 juce::ModifierKeys::leftButtonModifier,
                 1.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &c,
                 &c,
                 now,
                 downAt,
                 now,
                 1,
                 at != downAt };
    }

    /** Presses the middle of a component and drags `by` from there, leaving the button held. */
    void pressAndDrag (juce::Component& c, juce::Point<float> by)
    {
        // For the 124-unit time knob the centre is (62, 62), so `by` = (0, -30) puts the drag
        // event at (62, 32). Y grows downwards, so a negative y drags up.
        const auto centre = c.getLocalBounds().toFloat().getCentre();
        // The press must come before the drag, as a slider takes its starting point and value from
        // mouseDown.
        c.mouseDown (pressEvent (c, centre, centre));
        c.mouseDrag (pressEvent (c, centre + by, centre));
    }

    // Ends the press that pressAndDrag began. Cells that leave the button held pass this as their
    // `finish`, so that the shared control is not still held when the next cell sets it up.
    void release (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().toFloat().getCentre();
        c.mouseUp (pressEvent (c, centre, centre));
    }

    // Owns the plugin state and the two controls that all cells share. Members are destroyed in
    // reverse order, so the attachment goes before the knob it is bound to, and both controls go
    // before the looks and the processor they refer to. Keep that order when adding members.
    struct Board
    {
        DelayProcessor processor;
        LookAndFeel look;
        skin::GraphiteKnobLookAndFeel amberLook{ palette::accent }, blueLook{ palette::gainBlue };
        std::unique_ptr<DualModeKnob> timeKnob =
            createTimeKnob (processor.presetState, &processor.undoManager);
        UserSlider knob;
        std::unique_ptr<juce::SliderParameterAttachment> knobAttachment;

        Board()
        {
            timeKnob->setBounds (0, 0, timeKnobSide, timeKnobSide);
            // The knob is painted without an editor around it, so its font, bounds and visibility
            // have to be set here.
            timeKnob->valueFont = LookAndFeel::fontOf (look.monoRegular, 11.0f);
            timeKnob->setVisible (true);

            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // Without a text box the rotary part gets the whole of the component's bounds.
            knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob.setBounds (0, 0, 47, 47);
            knob.setVisible (true);
        }

        // slider() leaves the knob pointing at one of the board's looks, so the pointer is cleared
        // before any member is destroyed.
        ~Board() { knob.setLookAndFeel (nullptr); }

        // Takes the value in the parameter's own units, such as 375 for the delay in milliseconds,
        // and converts it because setValueNotifyingHost expects 0 to 1. The id must exist in
        // presetState, since the pointer is used straight away.
        void set (const char* parameterId, float plainValue)
        {
            auto* p = processor.presetState.getParameter (parameterId);
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        // Switches the mode first, then writes the parameter that belongs to it: time (false,
        // 1500) sets the delay to 1500 ms, while time (true, 8) sets the division to index 8. The
        // other mode's parameter keeps its earlier value.
        juce::Component& time (bool sync, float value)
        {
            set (id::sync, sync ? 1.0f : 0.0f);
            set (sync ? id::division : id::delayMs, value);
            return *timeKnob;
        }

        // Reconfigures the one shared slider for a cell and binds it to the given parameter. `lf`
        // is kept by pointer, so it has to live as long as the slider uses it; the callers pass
        // the board's own looks.
        juce::Component& slider (const char* parameterId, float value, juce::LookAndFeel& lf,
                                 juce::Colour fill, bool centreZero, int side)
        {
            // The old binding goes first. Otherwise it would still be listening while the new one
            // gives the slider another range and value, and could write that value to the previous
            // parameter.
            knobAttachment.reset();
            knob.setLookAndFeel (&lf);
            knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
            // Written on every call, also when false, because the slider is reused: the output
            // gain cell follows the centre-zero width cell and would otherwise inherit its
            // setting.
            knob.getProperties().set ("vantrelCentreZero", centreZero);
            knob.setSize (side, side);
            knobAttachment = std::make_unique<juce::SliderParameterAttachment> (
                *processor.presetState.getParameter (parameterId), knob, &processor.undoManager);
            // Set after the attachment exists, so the value reaches the slider through it. On the
            // message thread this happens at once, and the slider is up to date when it is
            // returned.
            set (parameterId, value);
            return knob;
        }

        /** The sheet's rows: millisecond mode, sync mode, the knobs. */
        std::vector<std::vector<Cell>> rows()
        {
            // The outer vector gets its final size here, so `list` can safely point into it while
            // the inner vectors grow. The lambdas capture `this`, so the board must outlive the
            // rows and must not move.
            std::vector<std::vector<Cell>> rows (3);
            auto* list = &rows[0];
            for (const auto ms : { 1.0f, 40.0f, 375.0f, 1500.0f, 4000.0f })
                list->push_back ({ "ms mode, " + juce::String (ms, 0) + " ms",
                                   [this, ms]() -> juce::Component& { return time (false, ms); } });
            list->push_back ({ "ms, mid-drag",
                               [this]() -> juce::Component&
                               {
                                   // The delay is set to 200 ms before the press, so the drag
                                   // starts from the same value whatever the cell before it
                                   // showed.
                                   pressAndDrag (time (false, 200.0f), { 0.0f, -30.0f });
                                   return *timeKnob;
                               },
                               [this] { release (*timeKnob); } });

            list->push_back ({ "disabled",
                               [this]() -> juce::Component&
                               {
                                   // The knob is shared with the sync row, hence the `finish` that
                                   // enables it again after the paint.
                                   timeKnob->setEnabled (false);
                                   return time (false, 375.0f);
                               },
                               [this] { timeKnob->setEnabled (true); } });

            list = &rows[1];
            // The same index picks the caption from divisionNames and the parameter value: index 3
            // gives the caption of divisionNames[3] and the call time (true, 3.0f).
            for (const auto index : { 0, 3, 5, 8, 10 })
                list->push_back ({ juce::String ("sync, ") + divisionNames[(size_t) index],
                                   [this, index]() -> juce::Component&
                                   { return time (true, (float) index); } });
            list->push_back ({ "sync on mid-drag",
                               [this]() -> juce::Component&
                               {
                                   // The display follows sync while the drag goes on editing milliseconds.
                                   set (id::division, 6.0f);
                                   pressAndDrag (time (false, 900.0f), { 0.0f, -20.0f });
                                   // Sync goes on only after the press, so the drag has begun in
                                   // millisecond mode. Were it set earlier, the cell would show an
                                   // ordinary drag in sync mode. The division set above is the one
                                   // the display then has to show.
                                   set (id::sync, 1.0f);
                                   return *timeKnob;
                               },
                               [this] { release (*timeKnob); } });

            list = &rows[2];
            list->push_back ({ "knob 0", [this]() -> juce::Component& {
                                  return slider (id::feedback, 0.0f, amberLook, palette::accent, false, 47);
                              } });
            // 0.57 is 0.6 of 0.95, the value of the "knob max" cell.
            list->push_back ({ "knob 0.6", [this]() -> juce::Component& {
                                  return slider (id::feedback, 0.57f, amberLook, palette::accent, false, 47);
                              } });
            list->push_back ({ "knob max", [this]() -> juce::Component& {
                                  return slider (id::feedback, 0.95f, amberLook, palette::accent, false, 47);
                              } });
            list->push_back ({ "width, centre-zero", [this]() -> juce::Component& {
                                  return slider (id::width, 0.3f, amberLook, palette::accent, true, 43);
                              } });
            list->push_back ({ "out gain (blue)", [this]() -> juce::Component& {
                                  return slider (id::outGain, 4.0f, blueLook, palette::gainBlue, false, 43);
                              } });
            list->push_back ({ "knob mid-drag",
                               [this]() -> juce::Component&
                               {
                                   auto& k =
                                       slider (id::feedback, 0.2f, amberLook, palette::accent, false, 47);
                                   // The slider is bound and set to 0.2 first, so the drag of 60
                                   // units upwards starts from there.
                                   pressAndDrag (k, { 0.0f, -60.0f });
                                   return k;
                               },
                               [this] { release (knob); } });
            return rows;
        }
    };

    // `area` is a copy, so cutting the caption strip off it below does not affect the caller.
    void drawCell (juce::Graphics& g, const LookAndFeel& lf, const Cell& cell, juce::Component& c,
                   juce::Rectangle<int> area)
    {
        const auto box = area.withTrimmedBottom (captionHeight);
        // Centres the component in the picture area. In the first cell the area starts at (0, 24),
        // so its centre is (75, 95); a 124-unit knob with its centre at (62, 62) gets the origin
        // (13, 33).
        const auto origin = box.getCentre() - c.getLocalBounds().getCentre();

        if (dynamic_cast<DualModeKnob*> (&c) != nullptr)
        {
            // The editor's background lays the low-dome shadow under the time knob.
            const juce::Graphics::ScopedSaveState saved (g);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // 124 x 0.354089 is about 43.9, and 4.5 times that gives a square of about 197.6. This
            // is wider than the 150-unit cell, so the image reaches about 24 units past it on
            // either side.
            const auto side = (float) timeKnobSide * 0.354089f * 4.5f;
            g.drawImage (varevid::knob::getKnobShadowImage (true),
                         juce::Rectangle<float> (side, side).withCentre (box.getCentre().toFloat()),
                         juce::RectanglePlacement::stretchToFit);
        }

        {
            // The moved origin must not outlast this block, because the caption's area is given in
            // the coordinates of the sheet.
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (origin);
            c.paintEntireComponent (g, false);
        }

        g.setColour (palette::textSecondary);
        g.setFont (LookAndFeel::fontOf (lf.monoRegular, 10.0f));
        // Drawn last, so the caption lies over the shadow image, which reaches down into its
        // strip.
        g.drawText (cell.caption, area.removeFromBottom (captionHeight), juce::Justification::centred, true);
    }

    /** Paints a component once at `scale` and lets a time knob render its static layer for that scale,
        as the message loop would after the editor's first paint. */
    juce::Image warmUp (juce::Component& c, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            c.paintEntireComponent (g, false);
        }
        // This has to follow the paint, because it is the paint at this scale that leaves the
        // layer pending. Other components have no such step.
        if (auto* knob = dynamic_cast<DualModeKnob*> (&c))
            knob->getStaticLayer().renderPending();
        // The pixels date from before the layer was rendered. The callers use the image only as a
        // target of the right size, or drop it.
        return image;
    }

    /** Milliseconds one paint of a component takes at `scale`, averaged over many paints. */
    double paintMilliseconds (juce::Component& c, float scale)
    {
        // Warming up first keeps the one-time rendering of the static layer out of the measured
        // time.
        auto image = warmUp (c, scale);
        constexpr int rounds = 200;
        const auto start = juce::Time::getHighResolutionTicks();
        for (int i = 0; i < rounds; ++i)
        {
            // Each round opens its own Graphics, so that small cost is part of the result. The
            // image is painted over without being cleared.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            c.paintEntireComponent (g, false);
        }
        // Seconds to milliseconds, then per round: 0.05 s for all 200 rounds gives 0.25 ms.
        return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) *
               1000.0 / rounds;
    }
} // namespace

// Paints all cells twice into one image, then measures on the same board. It needs JUCE's GUI side
// to be initialised, and main calls it inside that scope.
std::vector<std::pair<juce::String, juce::Image>> knobControlsSheets()
{
    Board board;
    const auto rows = board.rows();
    constexpr int titleHeight = 24;
    // 24 + 3 x 168 = 528 units. With both blocks the sheet is 2100 pixels wide and 528 + 1056 =
    // 1584 high.
    const auto blockHeight = titleHeight + (int) rows.size() * cellHeight;

    // Both scales on one sheet: the scale-1 block above the scale-2 block, each in its own pixels.
    const auto sheetWidth = 2 * columns * cellWidth;
    juce::Image sheet (juce::Image::ARGB, sheetWidth, blockHeight + 2 * blockHeight, true,
                       juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (palette::panelMiddle);

    auto top = 0;
    for (const auto scale : { 1.0f, 2.0f })
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The origin is moved before scaling, so `top` counts in pixels of the sheet. The other
        // way round, the second block's 528 would be doubled to 1056.
        g.setOrigin ({ 0, top });
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setColour (palette::textPrimary);
        // Renders the time knob's static layer for this scale before any cell is painted, as no
        // message loop runs between the cells to do it.
        warmUp (*board.timeKnob, scale);
        g.setFont (LookAndFeel::fontOf (board.look.monoMedium, 12.0f));
        g.drawText ("time knob and user slider, scale " + juce::String ((int) scale), 8, 0, 600, titleHeight,
                    juce::Justification::centredLeft);

        for (size_t row = 0; row < rows.size(); ++row)
            for (size_t column = 0; column < rows[row].size(); ++column)
            {
                const auto& cell = rows[row][column];
                const juce::Rectangle<int> area ((int) column * cellWidth,
                                                 titleHeight + (int) row * cellHeight, cellWidth, cellHeight);
                // prepare() is evaluated as an argument, so the control is in the cell's state
                // before drawCell begins. finish() must follow the paint and come before the next
                // cell's prepare().
                drawCell (g, board.look, cell, cell.prepare(), area);
                cell.finish();
            }
        top += juce::roundToInt ((float) blockHeight * scale);
    }

    // The operands of << are evaluated from left to right since C++17, so each time() or slider()
    // call sets its control up just before it is measured, and the sync setting cannot disturb the
    // millisecond figure.
    std::cout << "paint at scale 2: time knob, ms mode "
              << paintMilliseconds (board.time (false, 1500.0f), 2.0f) << " ms; sync mode "
              << paintMilliseconds (board.time (true, 8.0f), 2.0f) << " ms; knob "
              << paintMilliseconds (
                     board.slider (id::feedback, 0.5f, board.amberLook, palette::accent, false, 47), 2.0f)
              << " ms\n";

    return { { "knob-controls.png", sheet } };
}
} // namespace kelvo::gallery
