// The switches and buttons of the editor in each of their states, at scales 1 and 2, bound to a
// real processor's parameters and put in a window without a display, so that their animations run
// as they do on screen: switch-controls.png.

#include "../../tests/support/HeadlessWindow.h"

#include "controls/BypassChip.h"
#include "controls/IconButton.h"
#include "controls/KelvoJitterToggle.h"
#include "controls/KelvoLookAndFeel.h"
#include "controls/LedSocket.h"
#include "controls/LedToggle.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/ToggleSwitch.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"
#include "theme/Resources.h"
#include "theme/VectorArt.h"

#include <iostream>
#include <utility>
#include <vector>

namespace kelvo::gallery
{
namespace
{
    // cellWidth is a minimum that gives captions room. A picture that needs more widens its own
    // cell.
    constexpr int cellWidth = 150, captionHeight = 16, margin = 10;

    /** One picture of the sheet: a control in a state, with what it shows. */
    struct Cell
    {
        juce::String caption;
        juce::Image picture[2]; // at scales 1 and 2
        int width, height;      // in design pixels
    };

    juce::Image lockImage()
    {
        // The editor crops the photograph to the orb: every pixel whose alpha is above 96.
        const auto photo = theme::loadImage (theme::Graphic::lockNaturalAmber);
        // A null image has no pixels to scan or clip, so the lock button then simply receives an
        // empty image.
        if (!photo.isValid())
            return {};

        // Starts empty, is replaced by the first pixel that qualifies and then grows to take in
        // each later one. Pixels at (10, 5) and (30, 40) would give a box at (10, 5) of 21 by 36.
        juce::Rectangle<int> orb;
        for (int y = 0; y < photo.getHeight(); ++y)
            for (int x = 0; x < photo.getWidth(); ++x)
                if (photo.getPixelAt (x, y).getAlpha() > 96)
                    orb = orb.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : orb.getUnion ({ x, y, 1, 1 });
        // A clipped image still refers to the pixels of the whole photograph. The copy holds the
        // cropped part alone.
        return photo.getClippedImage (orb).createCopy();
    }

    // Holds one processor and one instance of each control for the whole sheet. The row methods
    // change a parameter, bring the control to rest or to a chosen moment of its animation, and
    // photograph it. Controls are reused, so the state one picture leaves behind is the starting
    // point of the next.
    class Board
    {
    public:
        Board()
        {
            window.setOpaque (true);
            const auto font = LookAndFeel::fontOf (look.monoRegular, 10.0f);
            auto& state = processor.presetState;

            // Labels and values are paired by position, so HP stands for parameter value 0, LP for
            // 1 and NH for 2. threePositionRow relies on the same numbers.
            filterMode =
                ThreePositionSwitch::create (*state.getParameter (id::filterType), font, { "HP", "LP", "NH" },
                                             { 0, 1, 2 }, &processor.undoManager);
            // The last argument differs between the two switches. On is captioned SYNC here, the
            // first label, while for source it is captioned EXT, the second.
            sync = std::make_unique<ToggleSwitch> (*state.getParameter (id::sync), "SYNC", "MS",
                                                   theme::loadSwitchDrawable (theme::Graphic::switchTrack),
                                                   theme::loadSwitchDrawable (theme::Graphic::switchThumb),
                                                   &processor.undoManager, true);
            source = std::make_unique<ToggleSwitch> (*state.getParameter (id::scSource), "INT", "EXT",
                                                     theme::loadSwitchDrawable (theme::Graphic::switchTrack),
                                                     theme::loadSwitchDrawable (theme::Graphic::switchThumb),
                                                     &processor.undoManager, false);
            sync->setLabelFont (font);
            source->setLabelFont (font);

            // Given to mute and jitter only. Ping-pong gets no socket painter, and its captions
            // speak of a body LED instead.
            const auto socket = [] (juce::Graphics& g, juce::Point<float> c, float level)
            { drawLedSocket (g, c, level, palette::ledDot); };
            for (auto* toggle : { &mute, &pingPong, &jitter.getToggle() })
            {
                toggle->setLabelFont (font);
                toggle->setColour (juce::TextButton::buttonOnColourId, palette::accent);
            }
            mute.setArtwork (theme::loadDrawable (theme::Graphic::toggleBody),
                             theme::loadDrawable (theme::Graphic::toggleMuteLabel));
            pingPong.setArtwork (theme::loadDrawable (theme::Graphic::toggleBody),
                                 theme::loadDrawable (theme::Graphic::togglePingLabel));
            // Jitter uses the same body as the other two toggles but has no label artwork.
            jitter.getToggle().setArtwork (theme::loadDrawable (theme::Graphic::toggleBody), nullptr);
            mute.drawLed = socket;
            jitter.getToggle().drawLed = socket;

            lock.setLabelFont (font);
            lock.setImages (lockImage(), {});

            // The chip binds itself to its parameter, so it has no entry among the attachments
            // below.
            bypass.bindTo (*state.getParameter (id::bypass), &processor.undoManager);
            // The loaded drawable is a temporary that ends with this statement. The button is
            // handed the outline taken from it, not the drawable.
            undo.setIcon (theme::outlineOf (theme::loadDrawable (theme::Graphic::undoArrow).get()), true);
            undo.setRoundedSides (true, false);
            save.setIcon (theme::outlineOf (theme::loadDrawable (theme::Graphic::save).get()), true);

            // Only the sizes matter here. All controls sit at the same origin and overlap, which
            // does no harm because each is painted by itself and the window is not. The list holds
            // plain pointers; the controls stay members of the board.
            const std::initializer_list<std::pair<juce::Component*, juce::Rectangle<int>>> placed{
                { filterMode.get(), { 0, 0, 40, 65 } },
                { sync.get(), { 0, 0, 117, 22 } },
                { source.get(), { 0, 0, 88, 22 } },
                { &mute, { 0, 0, 69, 34 } },
                { &pingPong, { 0, 0, 69, 34 } },
                { &jitter, { 0, 0, 41, 37 } },
                { &lock, { 0, 0, 112, 112 } },
                { &bypass, { 0, 0, 39, 27 } },
                { &undo, { 0, 0, 30, 27 } },
                { &save, { 0, 0, 30, 27 } },
            };
            for (const auto& [c, bounds] : placed)
            {
                window.addAndMakeVisible (*c);
                c->setBounds (bounds);
            }

            // An attachment sets its button to the parameter's current value when it is made, then
            // carries changes both ways. From here on the row methods can work through parameters
            // alone.
            attachments.add (new juce::ButtonParameterAttachment (*state.getParameter (id::srcMute), mute,
                                                                  &processor.undoManager));
            attachments.add (new juce::ButtonParameterAttachment (*state.getParameter (id::pingPong),
                                                                  pingPong, &processor.undoManager));
            attachments.add (new juce::ButtonParameterAttachment (
                *state.getParameter (id::lockJitter), jitter.getToggle(), &processor.undoManager));
            attachments.add (new juce::ButtonParameterAttachment (*state.getParameter (id::lock), lock,
                                                                  &processor.undoManager));
        }

        ~Board()
        {
            // An attachment unregisters from its button as it is destroyed, so it has to go while
            // the buttons still exist.
            attachments.clear();
            // Detaches the controls without deleting them, since they are members and not owned by
            // the window.
            window.removeAllChildren();
        }

        std::vector<std::vector<Cell>> rows()
        {
            // The elements of a braced list are evaluated from left to right, so the rows are
            // photographed in this order, which is also their order from top to bottom.
            return { threePositionRow(), slideRow(), ledRow(), lockRow(), chipRow() };
        }

    private:
        // Takes the value in the parameter's own units. The id must name an existing parameter,
        // because the result is used directly. On the message thread an attachment passes the
        // change on at once, so a paint that follows already sees it.
        void set (const char* parameterId, float plainValue)
        {
            auto* p = processor.presetState.getParameter (parameterId);
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        /** Lets a switch's slide run to its end. */
        static void settle (juce::Timer& control)
        {
            // Calls the timer callback directly instead of waiting for the message loop. The loop
            // ends when the control stops its own timer, and a control already at rest is left
            // alone.
            while (control.isTimerRunning())
                control.timerCallback();
        }

        /** Sets a toggle at once, as when it changes while not on screen. */
        void setAtRest (juce::Button& button, const char* parameterId, bool on)
        {
            // The button must be hidden before the parameter changes. Changed while visible, it
            // would start its fade, which is what ledRow and lockRow use for their in-between
            // pictures.
            button.setVisible (false);
            set (parameterId, on ? 1.0f : 0.0f);
            button.setVisible (true);
        }

        /** How long one paint takes at scale 2, averaged over a few, so a slow paint shows up. */
        static void reportPaintTime (juce::Component& c, const juce::String& caption)
        {
            constexpr int paints = 20;
            // One canvas serves all the paints, which pile up on it. Only the time is of interest
            // and the picture is dropped.
            const juce::Image canvas (juce::Image::ARGB, 2 * c.getWidth(), 2 * c.getHeight(), true,
                                      juce::SoftwareImageType());
            const auto start = juce::Time::getMillisecondCounterHiRes();
            for (int n = 0; n < paints; ++n)
            {
                // A new context for each paint, because addTransform accumulates: with a shared
                // one the scale would go 2, 4, 8 and the times would not compare.
                juce::Graphics g (canvas);
                g.addTransform (juce::AffineTransform::scale (2.0f));
                c.paintEntireComponent (g, false);
            }
            const auto ms = (juce::Time::getMillisecondCounterHiRes() - start) / paints;
            std::cout << "  " << caption << ": " << juce::String (ms, 3) << " ms per paint at scale 2\n";
        }

        // Photographs the control as it stands, without changing its state. Width and height are
        // kept in design units so that contactSheet can work out the space at either scale.
        static Cell shoot (juce::Component& c, const juce::String& caption, bool timed = true)
        {
            Cell cell{ caption, {}, c.getWidth(), c.getHeight() };
            for (int i = 0; i < 2; ++i)
            {
                // Index 0 holds scale 1 and index 1 holds scale 2. The control is painted anew for
                // each, so the larger picture has real detail and is not an enlargement.
                const auto scale = (float) (i + 1);
                juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                                   juce::roundToInt ((float) c.getHeight() * scale), true,
                                   juce::SoftwareImageType());
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                c.paintEntireComponent (g, false);
                cell.picture[i] = image;
            }

            // Timing can be turned off for a component whose own paint time says nothing, such as
            // the empty backdrop in lockRow.
            if (timed)
                reportPaintTime (c, caption);
            return cell;
        }

        std::vector<Cell> threePositionRow()
        {
            std::vector<Cell> row;
            for (const auto& [index, name] :
                 { std::pair{ 0, "HP (top)" }, std::pair{ 1, "LP" }, std::pair{ 2, "NH" } })
            {
                // The switch may slide after the change, so it is run to its end before the
                // picture is taken.
                set (id::filterType, (float) index);
                settle (*filterMode);
                row.push_back (shoot (*filterMode, "filter " + juce::String (name)));
            }

            // The loop above ended on NH, so this starts a slide across the whole switch, from the
            // last position to the first. Three ticks by hand stop it part of the way.
            set (id::filterType, 0.0f);
            for (int tick = 0; tick < 3; ++tick)
                filterMode->timerCallback();
            row.push_back (shoot (*filterMode, "NH to HP, tick 3"));
            // Finishes the slide, so the timer is not left running.
            settle (*filterMode);
            return row;
        }

        std::vector<Cell> slideRow()
        {
            std::vector<Cell> row;
            // On comes first so that the loop ends with sync off. The change to on after the loop
            // is then a real one and starts the slide from MS to SYNC.
            for (const auto on : { true, false })
            {
                set (id::sync, on ? 1.0f : 0.0f);
                settle (*sync);
                row.push_back (shoot (*sync, on ? "sync on: SYNC" : "sync off: MS"));
            }

            set (id::sync, 1.0f);
            // Advanced by a count of ticks, with no waiting in between.
            for (int tick = 0; tick < 3; ++tick)
                sync->timerCallback();
            row.push_back (shoot (*sync, "MS to SYNC, tick 3"));
            settle (*sync);

            for (const auto ext : { false, true })
            {
                // The parameter is 0 for INT and 1 for EXT.
                set (id::scSource, ext ? 1.0f : 0.0f);
                settle (*source);
                row.push_back (shoot (*source, ext ? "source EXT" : "source INT"));
            }
            return row;
        }

        std::vector<Cell> ledRow()
        {
            std::vector<Cell> row;
            setAtRest (mute, id::srcMute, false);
            row.push_back (shoot (mute, "mute off"));
            setAtRest (mute, id::srcMute, true);
            row.push_back (shoot (mute, "mute on"));

            // Puts the LED out at once, so that the next change, made while the button is visible,
            // starts a fade from dark.
            setAtRest (mute, id::srcMute, false);
            set (id::srcMute, 1.0f);
            // Real time has to pass before the tick made by hand. A sleep may last longer than
            // asked, so the caption gives the level actually reached.
            juce::Thread::sleep (21);
            mute.timerCallback();
            row.push_back (shoot (mute, "mute turning on, " + juce::String (mute.getLevel(), 2)));
            // Ends the unfinished fade and leaves the toggle lit and at rest.
            setAtRest (mute, id::srcMute, true);

            for (const auto on : { false, true })
            {
                setAtRest (pingPong, id::pingPong, on);
                row.push_back (shoot (pingPong, on ? "body LED on" : "body LED off"));
            }
            // Changes only how the button looks. It is not a click, so the parameter stays on,
            // where the loop above left it.
            pingPong.setState (juce::Button::buttonDown);
            row.push_back (shoot (pingPong, "body LED on, pressed"));
            pingPong.setState (juce::Button::buttonNormal);

            for (const auto on : { false, true })
            {
                // The inner toggle carries the parameter, but the picture is of the whole jitter
                // control around it.
                setAtRest (jitter.getToggle(), id::lockJitter, on);
                row.push_back (shoot (jitter, on ? "jitter on" : "jitter off"));
            }
            return row;
        }

        std::vector<Cell> lockRow()
        {
            std::vector<Cell> row;
            const auto withRing = [this] (const juce::String& caption)
            {
                // The editor paints the bevel ring behind the button, 136 units across.
                juce::Component backdrop;
                // The ring of 136 leaves 2 units free on each side.
                backdrop.setSize (140, 140);
                // A plain component paints nothing, so this yields two transparent pictures of the
                // right size to draw on. Timing it would be pointless, hence the false.
                auto cell = shoot (backdrop, caption, false);
                for (int i = 0; i < 2; ++i)
                {
                    const auto scale = (float) (i + 1);
                    // Draws into the picture already held by the cell. The scale is set again
                    // because each context starts without one.
                    juce::Graphics g (cell.picture[i]);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    skin::NaturalAmberLockButton::drawBevelRing (g, { 70.0f, 70.0f }, 1.0f);
                    // Centres the button in the backdrop: (140 - 112) / 2 = 14. It comes after the
                    // ring, whose centre is given from the backdrop's corner, and after the scale,
                    // so the shift is 28 pixels at scale 2.
                    g.setOrigin ({ 14, 14 });
                    lock.paintEntireComponent (g, false);
                }
                // Times the button alone, without the ring behind it.
                reportPaintTime (lock, caption);
                return cell;
            };

            setAtRest (lock, id::lock, false);
            row.push_back (withRing ("lock off"));
            // Shows the pressed look while the lock parameter stays off. The state goes back to
            // normal before the lock is turned on, or that picture would be pressed too.
            lock.setState (juce::Button::buttonDown);
            row.push_back (withRing ("lock off, pressed"));
            lock.setState (juce::Button::buttonNormal);
            setAtRest (lock, id::lock, true);
            row.push_back (withRing ("lock on"));

            // Back to dark without a fade, so the glow that follows starts from nothing. As with
            // the mute LED, a real wait and one tick catch it on the way up.
            setAtRest (lock, id::lock, false);
            set (id::lock, 1.0f);
            juce::Thread::sleep (31);
            lock.timerCallback();
            row.push_back (withRing ("lock glowing up, " + juce::String (lock.getLevel(), 2)));
            // Settles the button fully lit instead of leaving it halfway through its glow.
            setAtRest (lock, id::lock, true);
            return row;
        }

        std::vector<Cell> chipRow()
        {
            std::vector<Cell> row;
            // The parameter means bypassed, so 0 is the picture captioned as power on. The row
            // puts it back to 0 afterwards.
            set (id::bypass, 0.0f);
            row.push_back (shoot (bypass, "power on"));
            set (id::bypass, 1.0f);
            row.push_back (shoot (bypass, "bypassed"));
            set (id::bypass, 0.0f);

            // These two have no parameter on the board, so their states are set directly. Each
            // goes back to normal at the end.
            for (auto* button : { &undo, &save })
            {
                row.push_back (shoot (*button, button->getName()));
                button->setState (juce::Button::buttonOver);
                row.push_back (shoot (*button, button->getName() + " hovered"));
                button->setState (juce::Button::buttonDown);
                row.push_back (shoot (*button, button->getName() + " pressed"));
                button->setState (juce::Button::buttonNormal);
            }
            return row;
        }

        // Members are destroyed in reverse order. The processor and the look come first because
        // the controls refer to the parameters, the undo manager and the look, and must be gone
        // before them.
        DelayProcessor processor;
        LookAndFeel look;
        test::HeadlessWindow window{ { 0, 0, 800, 600 } };

        std::unique_ptr<ThreePositionSwitch> filterMode;
        std::unique_ptr<ToggleSwitch> sync, source;
        LedToggle mute{ "MUTE SOURCE" }, pingPong{ "PING PONG" };
        KelvoJitterToggle jitter;
        skin::NaturalAmberLockButton lock;
        BypassChip bypass{ look };
        IconButton undo{ "undo" }, save{ "save" };
        // Declared after the buttons it listens to, so that it is also destroyed before them.
        juce::OwnedArray<juce::ButtonParameterAttachment> attachments;
    };

    /** Every row at scale 1 beside the same row at scale 2, each picture over its caption. */
    juce::Image contactSheet (const std::vector<std::vector<Cell>>& rows, const LookAndFeel& look)
    {
        // Width of one row at one scale. The filter switch, 40 wide, takes the minimum of 150 at
        // both scales, while the lock picture, 140 wide, takes 150 and then 290.
        const auto cellsWide = [] (const std::vector<Cell>& row, int scale)
        {
            int w = 0;
            for (const auto& cell : row)
                w += juce::jmax (cellWidth, cell.width * scale + margin);
            return w;
        };
        // The tallest picture plus its caption and margins. The lock row at scale 2 needs 280 + 16
        // + 20 = 316.
        const auto rowHeight = [] (const std::vector<Cell>& row, int scale)
        {
            int h = 0;
            for (const auto& cell : row)
                h = juce::jmax (h, cell.height * scale);
            return h + captionHeight + 2 * margin;
        };

        int width = 0, height = 0;
        for (const auto& row : rows)
        {
            // The widest row decides, with both halves side by side. The three margins are the
            // left edge, the gap between the halves and the right edge.
            width = juce::jmax (width, cellsWide (row, 1) + cellsWide (row, 2) + 3 * margin);
            // Measured at scale 2 only, since the scale 1 half beside it is lower and fits.
            height += rowHeight (row, 2);
        }

        juce::Image sheet (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (sheet);
        g.fillAll (palette::panelMiddle);
        g.setFont (LookAndFeel::fontOf (look.monoRegular, 10.0f));

        int y = 0;
        for (const auto& row : rows)
        {
            // Both halves use this height, so their captions stand on one line.
            const auto h = rowHeight (row, 2);
            int x = margin;
            for (int scale = 1; scale <= 2; ++scale)
            {
                for (const auto& cell : row)
                {
                    // Must stay the same formula as in cellsWide, or the cells would run past the
                    // width worked out for the sheet.
                    const auto w = juce::jmax (cellWidth, cell.width * scale + margin);
                    const auto& picture = cell.picture[scale - 1];
                    // Centred across the cell and aligned at the top. There is no transform on
                    // this context, so each picture keeps its own pixels.
                    g.drawImageAt (picture, x + (w - picture.getWidth()) / 2, y + margin);
                    g.setColour (palette::textSecondary);
                    // The caption hangs from the bottom of the row, ending 5 pixels above it,
                    // whatever the height of the picture.
                    g.drawText (cell.caption + (scale == 2 ? " @2x" : ""), x,
                                y + h - captionHeight - margin / 2, w, captionHeight,
                                juce::Justification::centred, true);
                    x += w;
                }
                x += margin;
            }

            y += h;
            g.setColour (palette::outline);
            // The dividing line takes the last pixel row that belongs to this row, so it adds
            // nothing to the height.
            g.fillRect (0, y - 1, width, 1);
        }
        return sheet;
    }
} // namespace

std::vector<std::pair<juce::String, juce::Image>> switchControlsSheets()
{
    const LookAndFeel look;
    Board board;
    // A single sheet is enough, because it shows both scales. The rows are photographed in full
    // before the sheet is laid out, as its size depends on them.
    return { { "switch-controls.png", contactSheet (board.rows(), look) } };
}
} // namespace kelvo::gallery
