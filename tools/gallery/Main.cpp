// kelvo-gallery: renders the knob frames, the knob shadows, every embedded artwork and the
// look-and-feels' widgets into PNG files, without opening a window.
//
//   kelvo-gallery <output folder>

#include "controls/BarComboLookAndFeel.h"
#include "controls/GraphiteKnobLookAndFeel.h"
#include "controls/KelvoLookAndFeel.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "theme/Palette.h"
#include "theme/Resources.h"

#include <juce_events/juce_events.h>

#include <array>
#include <iostream>
#include <utility>
#include <vector>

namespace kelvo::gallery
{
// These are defined in the gallery's other source files and declared only here, so a change of
// signature has to be made in both places. Each returns file names, extension included, with their
// images.
std::vector<std::pair<juce::String, juce::Image>> trimControlsSheets();
std::vector<std::pair<juce::String, juce::Image>> screenSheets();
std::vector<std::pair<juce::String, juce::Image>> knobControlsSheets();
std::vector<std::pair<juce::String, juce::Image>> switchControlsSheets();
std::vector<std::pair<juce::String, juce::Image>> panelSheets();
} // namespace kelvo::gallery

namespace
{
using namespace kelvo;

// Indices into a bank's `frames`, so both banks need at least 241 frames.
constexpr std::array<int, 5> sheetFrames{ 0, 60, 120, 180, 240 };

// Returns false when the file cannot be opened or encoded, and reports either outcome on the
// console, so callers only have to collect the result.
bool writePng (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream on an existing file writes at its end, so without this a second run would
    // append the new picture to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    // The && keeps the encoder away from a stream that did not open.
    const auto ok = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    std::cout << (ok ? "wrote " : "cannot write ") << file.getFullPathName() << "\n";
    return ok;
}

juce::Image blank (int width, int height, juce::Colour fill)
{
    // The software image type keeps the pixels in plain memory, so the pictures do not depend on
    // the platform's native image type.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // The temporary Graphics ends with this statement, so nothing is still drawing on the image
    // when it is returned.
    juce::Graphics (image).fillAll (fill);
    return image;
}

void caption (juce::Graphics& g, const LookAndFeel& lf, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (palette::textSecondary);
    g.setFont (LookAndFeel::fontOf (lf.monoRegular, 11.0f));
    // The final `true` shortens text that does not fit with an ellipsis.
    g.drawText (text, area, juce::Justification::centred, true);
}

/** Frames 0, 60, 120, 180 and 240 of both banks at their own size, with the angle of each. */
juce::Image knobBankSheet (const LookAndFeel& lf)
{
    const auto graphite = varevid::knob::getKnobFrameBank();
    const auto timeKnob = varevid::knob::getTimeKnobFrameBank();
    constexpr int cell = 272, labelHeight = 22;

    // Five cells across and two labelled rows: 5 x 272 = 1360 by 2 x (272 + 22) = 588 pixels.
    auto sheet = blank (cell * (int) sheetFrames.size(), 2 * (cell + labelHeight), palette::panelMiddle);
    juce::Graphics g (sheet);

    const auto drawRow = [&] (const varevid::knob::FrameBank& bank, int top, const juce::String& name)
    {
        for (size_t i = 0; i < sheetFrames.size(); ++i)
        {
            const auto k = sheetFrames[i];
            const auto& frame = bank.frames[(size_t) k];
            const auto x = (int) i * cell;
            // Centres the frame without scaling it, so its pixels show as they are stored. A frame
            // 256 pixels wide would get a margin of (272 - 256) / 2 = 8 on each side.
            g.drawImageAt (frame, x + (cell - frame.getWidth()) / 2, top + (cell - frame.getHeight()) / 2);

            // The angle depends on the index alone, so both rows print the same angle for the same
            // frame.
            const auto degrees = juce::radiansToDegrees (varevid::knob::FrameBank::angleOfFrame (k));
            caption (g, lf, name + " frame " + juce::String (k) + " (" + juce::String (degrees, 1) + " deg)",
                     { x, top + cell, cell, labelHeight });
        }
    };

    drawRow (*graphite, 0, "graphite");
    drawRow (*timeKnob, cell + labelHeight, "time knob");
    return sheet;
}

/** Both shadows alone, and under their knob as the editor composes them (shadow over 4.5 knob
    radii, frame over 2 x 1.29). */
juce::Image shadowSheet (const LookAndFeel& lf)
{
    constexpr int cell = 400, labelHeight = 22;
    auto sheet = blank (4 * cell, cell + labelHeight, palette::panelMiddle);
    juce::Graphics g (sheet);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto graphite = varevid::knob::getKnobFrameBank();
    const auto timeKnob = varevid::knob::getTimeKnobFrameBank();

    // Fills two neighbouring cells, `column` and the one after it. That is why the calls below
    // pass 0 and 2, and why the sheet is four cells wide.
    const auto drawPair = [&] (bool lowDome, int column, const juce::String& name)
    {
        const auto& shadow = varevid::knob::getKnobShadowImage (lowDome);
        // 384 centred in a 400-pixel cell leaves 8 pixels on each side.
        const auto alone =
            juce::Rectangle<int> (column * cell, 0, cell, cell).toFloat().withSizeKeepingCentre (384, 384);
        g.drawImage (shadow, alone, juce::RectanglePlacement::stretchToFit);
        caption (g, lf, name + " shadow", { column * cell, cell, cell, labelHeight });

        const auto centre = juce::Rectangle<int> ((column + 1) * cell, 0, cell, cell).toFloat().getCentre();
        // With a radius of 80 the shadow covers 4.5 x 80 = 360 pixels and the frame 2.58 x 80 =
        // 206.4, both around the same centre. The shadow has to be drawn first so that it lies
        // beneath the knob.
        constexpr float knobRadius = 80.0f;
        const auto& frame = (lowDome ? timeKnob : graphite)->frames[120];
        g.drawImage (shadow,
                     juce::Rectangle<float> (4.5f * knobRadius, 4.5f * knobRadius).withCentre (centre),
                     juce::RectanglePlacement::stretchToFit);
        g.drawImage (frame,
                     juce::Rectangle<float> (2.58f * knobRadius, 2.58f * knobRadius).withCentre (centre),
                     juce::RectanglePlacement::stretchToFit);
        caption (g, lf, name + " shadow under its knob", { (column + 1) * cell, cell, cell, labelHeight });
    };

    drawPair (false, 0, "tall knob");
    drawPair (true, 2, "low dome");
    return sheet;
}

/** One embedded artwork, fitted into at most 512 pixels on a neutral background. */
juce::Image artwork (theme::Graphic which)
{
    // Returns an invalid image when the resource does not load, which run() tests for. The scale
    // works both ways: artwork with a longer side below 512 is enlarged to it.
    constexpr float maxSide = 512.0f;

    if (theme::isSvg (which))
    {
        // The two switch parts are loaded through a function of their own; all other vector files
        // go through loadDrawable.
        const auto isSwitch = which == theme::Graphic::switchTrack || which == theme::Graphic::switchThumb;
        const auto drawable = isSwitch ? theme::loadSwitchDrawable (which) : theme::loadDrawable (which);
        if (drawable == nullptr)
            return {};

        const auto bounds = drawable->getDrawableBounds();
        // The 1.0 in jmax prevents a division by zero for a drawing with empty bounds. Bounds of
        // 100 x 50 give a scale of 5.12 and a drawing of 512 x 256.
        const auto scale = maxSide / juce::jmax (bounds.getWidth(), bounds.getHeight(), 1.0f);
        // Rounding can bring the short side of a very thin drawing to 0, so each side is kept at 1
        // pixel or more.
        const auto w = juce::jmax (1, juce::roundToInt (bounds.getWidth() * scale));
        const auto h = juce::jmax (1, juce::roundToInt (bounds.getHeight() * scale));
        // The extra 32 leaves a 16-pixel border around the drawing, which the offset in drawWithin
        // matches.
        auto image = blank (w + 32, h + 32, juce::Colour (0xff5a5f63));
        juce::Graphics g (image);
        drawable->drawWithin (g, { 16.0f, 16.0f, (float) w, (float) h }, juce::RectanglePlacement::centred,
                              1.0f);
        return image;
    }

    const auto photo = theme::loadImage (which);
    // This check also protects the division below, as an invalid image has a width and height of
    // 0.
    if (!photo.isValid())
        return {};

    // A 2048 x 1024 picture gets the scale 0.25 and becomes 512 x 256. Unlike the vector artwork
    // it fills the image without a border.
    const auto scale = maxSide / (float) juce::jmax (photo.getWidth(), photo.getHeight());
    const auto w = juce::roundToInt ((float) photo.getWidth() * scale);
    const auto h = juce::roundToInt ((float) photo.getHeight() * scale);
    auto image = blank (w, h, juce::Colour (0xff5a5f63));
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (photo, { 0.0f, 0.0f, (float) w, (float) h }, juce::RectanglePlacement::stretchToFit);
    return image;
}

//==============================================================================
// Widgets drawn by the look-and-feels, through real components painted off screen.

struct PopupItem
{
    // The entries below use designated initialisers, which must follow the order of these members.
    // The defaults describe an ordinary, selectable entry, so each one names only what differs.
    juce::String text{};
    bool separator = false, ticked = false, highlighted = false, active = true;
    juce::String shortcut{};
    bool subMenu = false;
};

/** An open pop-up menu, laid out and painted with the bar combo's menu methods. */
void drawPopupMenu (juce::Graphics& g, BarComboLookAndFeel& lf, juce::Point<int> origin, int minimumWidth)
{
    // Covers the states an entry can be painted in: plain, ticked, highlighted, inactive,
    // separator, and with both a shortcut and a submenu.
    const std::array<PopupItem, 8> items{
        { { .text = "Init" },
          { .separator = true },
          { .text = "Tape Slapback", .ticked = true },
          { .text = "Dotted Eighth Ping-Pong", .highlighted = true },
          { .text = "Frozen Shimmer Loop" },
          { .text = "Ducked Sidechain Echo", .active = false },
          { .separator = true },
          { .text = "Presets Folder", .shortcut = "Ctrl+O", .subMenu = true } }
    };

    // The first pass only measures: the menu becomes as wide as its widest entry, but not narrower
    // than `minimumWidth`, and as high as all entries together. Both totals are needed before the
    // background can be drawn.
    int width = minimumWidth, height = 0;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize (item.text, item.separator, BarComboLookAndFeel::itemHeight, w, h);
        width = juce::jmax (width, w);
        height += h;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (origin);
    g.reduceClipRegion (0, 0, width, height + 8); // the menu's own window, as far as its painting knows
    lf.drawPopupMenuBackground (g, width, height + 8);

    // Starts 4 units down, which leaves the other 4 of the extra 8 below the last entry.
    int y = 4;
    for (const auto& item : items)
    {
        int w = 0, h = 0;
        // Measured again with the same arguments as in the first pass, so that the rows add up to
        // the height the background was drawn with.
        lf.getIdealPopupMenuItemSize (item.text, item.separator, BarComboLookAndFeel::itemHeight, w, h);
        // The two null pointers stand for no icon and no text colour of the entry's own.
        lf.drawPopupMenuItem (g, { 0, y, width, h }, item.separator, item.active, item.highlighted,
                              item.ticked, item.subMenu, item.text, item.shortcut, nullptr, nullptr);
        y += h;
    }
}

// Holds one set of widgets that render() can paint at several scales. The looks are declared
// before the widgets and so are destroyed after them, which the widgets' pointers to them require.
struct WidgetBoard
{
    LookAndFeel plain;
    skin::GraphiteKnobLookAndFeel amber{ palette::accent };
    skin::GraphiteKnobLookAndFeel blue{ palette::gainBlue };
    BarComboLookAndFeel bar;

    juce::Slider amberKnob, blueKnob, centreKnob, plainKnob;
    juce::ComboBox barCombo, plainCombo;
    juce::ToggleButton toggleOn{ "SYNC" }, toggleOff{ "SYNC" };

    // The canvas in units before scaling. Widgets are placed by fixed bounds and nothing lays them
    // out again, so a new one has to fit in here and keep clear of the pop-up menu at the lower
    // left.
    static constexpr int width = 560, height = 350;

    WidgetBoard()
    {
        bar.roundLeftChip = false;

        const auto knob =
            [] (juce::Slider& s, juce::LookAndFeel& lf, double value, juce::Rectangle<int> bounds)
        {
            s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            s.setRange (0.0, 1.0);
            // The range must be set before the value, because a slider limits its value to its
            // current range.
            s.setValue (value, juce::dontSendNotification);
            s.setColour (juce::Slider::rotarySliderFillColourId, palette::accent);
            s.setLookAndFeel (&lf);
            s.setBounds (bounds);
        };

        knob (amberKnob, amber, 0.68, { 10, 10, 110, 110 });
        knob (blueKnob, blue, 0.35, { 130, 10, 110, 110 });
        centreKnob.getProperties().set ("vantrelCentreZero", true);
        knob (centreKnob, amber, 0.38, { 250, 10, 110, 110 });
        knob (plainKnob, plain, 0.55, { 370, 10, 110, 110 });
        // Replaces the 0 to 1 range that the helper set, so the value has to be given again: 0.55
        // lies below the new minimum of 1.
        plainKnob.setRange (1.0, 4000.0, 1.0);
        plainKnob.setValue (550.0, juce::dontSendNotification);
        plainKnob.setTextValueSuffix (" ms");

        for (auto* box : { &barCombo, &plainCombo })
        {
            box->addItem ("Tape Slapback", 1);
            box->addItem ("Dotted Eighth Ping-Pong", 2);
            // Item ids start at 1, since JUCE uses 0 for no selection. Id 2 is the same preset
            // that the pop-up menu shows highlighted.
            box->setSelectedId (2, juce::dontSendNotification);
        }
        barCombo.setLookAndFeel (&bar);
        barCombo.setBounds (10, 140, 250, 24);
        plainCombo.setLookAndFeel (&plain);
        plainCombo.setBounds (280, 140, 180, 22);

        for (auto* t : { &toggleOn, &toggleOff })
        {
            t->setLookAndFeel (&plain);
            t->setColour (juce::TextButton::buttonOnColourId, palette::accent);
        }
        toggleOn.setToggleState (true, juce::dontSendNotification);
        toggleOn.setBounds (480, 140, 60, 18);
        toggleOff.setBounds (480, 166, 60, 18);

        // Components start out invisible, so every widget is switched on explicitly.
        for (auto* c : components())
            c->setVisible (true);
    }

    // Detaches the widgets from the looks before any member is destroyed.
    ~WidgetBoard()
    {
        for (juce::Component* c :
             std::initializer_list<juce::Component*>{ &amberKnob, &blueKnob, &centreKnob, &plainKnob,
                                                      &barCombo, &plainCombo, &toggleOn, &toggleOff })
            c->setLookAndFeel (nullptr);
    }

    // The same eight widgets are also listed in the destructor and in render(). A widget added to
    // the board has to go into all three lists to be shown, painted and detached.
    std::array<juce::Component*, 8> components()
    {
        return {
            &amberKnob, &blueKnob, &centreKnob, &plainKnob, &barCombo, &plainCombo, &toggleOn, &toggleOff
        };
    }

    // Does not change the widgets, so one board serves both scales: 560 x 350 pixels at scale 1
    // and 1120 x 700 at scale 2.
    juce::Image render (float scale)
    {
        auto image =
            blank (juce::roundToInt (width * scale), juce::roundToInt (height * scale), palette::panelMiddle);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        for (juce::Component* c :
             std::initializer_list<juce::Component*>{ &amberKnob, &blueKnob, &centreKnob, &plainKnob,
                                                      &barCombo, &plainCombo, &toggleOn, &toggleOff })
        {
            const juce::Graphics::ScopedSaveState saved (g);
            // A component paints from its own (0, 0), so the origin is moved to its position. The
            // saved state undoes this before the next widget.
            g.setOrigin (c->getPosition());
            c->paintEntireComponent (g, false);
        }

        // Painted last, over the widgets. The combo box ends at y = 140 + 24 = 164, so the menu
        // opens 6 units below it and is at least as wide.
        drawPopupMenu (g, bar, { 10, 170 }, barCombo.getWidth());
        return image;
    }
};

// Writes every picture even when an earlier one failed, and returns 1 if any could not be written.
// Only a missing output folder ends the run early.
int run (const juce::File& folder)
{
    // Succeeds as well when the folder already exists, so a run can be repeated into the same
    // place.
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const LookAndFeel lf;
    auto ok = writePng (knobBankSheet (lf), folder.getChildFile ("knob-banks.png"));
    // writePng stands to the left of &&, here and below, so it is still called when `ok` is
    // already false.
    ok = writePng (shadowSheet (lf), folder.getChildFile ("knob-shadows.png")) && ok;

    for (const auto which : theme::allGraphics)
    {
        const auto image = artwork (which);
        // The file name is wrapped in a File only to strip its extension. It is not a full path,
        // and the ordinary File constructor expects one.
        const auto name =
            juce::File::createFileWithoutCheckingPath (theme::fileName (which)).getFileNameWithoutExtension();
        // Artwork that does not load is named on the error stream and skipped; it leaves `ok` as
        // it was.
        if (image.isValid())
            ok = writePng (image, folder.getChildFile ("artwork-" + name + ".png")) && ok;
        else
            std::cerr << theme::fileName (which) << " does not decode\n";
    }

    WidgetBoard board;
    ok = writePng (board.render (1.0f), folder.getChildFile ("widgets@1x.png")) && ok;
    ok = writePng (board.render (2.0f), folder.getChildFile ("widgets@2x.png")) && ok;
    for (const auto& [name, sheet] : gallery::trimControlsSheets())
        ok = writePng (sheet, folder.getChildFile (name)) && ok;
    for (const auto& [name, sheet] : gallery::screenSheets())
        ok = writePng (sheet, folder.getChildFile (name)) && ok;
    for (const auto& [name, sheet] : gallery::knobControlsSheets())
        ok = writePng (sheet, folder.getChildFile (name)) && ok;
    for (const auto& [name, sheet] : gallery::switchControlsSheets())
        ok = writePng (sheet, folder.getChildFile (name)) && ok;
    for (const auto& [name, sheet] : gallery::panelSheets())
        ok = writePng (sheet, folder.getChildFile (name)) && ok;
    return ok ? 0 : 1;
}
} // namespace

// Exit codes: 0 when all pictures were written, 1 when the folder or a picture failed, 2 for wrong
// usage.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kelvo-gallery <output folder>\n";
        return 2;
    }

    // Lives outside the block so that the exit code outlasts the JUCE scope.
    int result = 0;
    {
        // Looks, components and parameter attachments need JUCE's message manager, so this object
        // must exist before run() and outlive everything run() creates.
        const juce::ScopedJuceInitialiser_GUI juce;
        // getChildFile resolves a relative argument against the working directory and takes an
        // absolute path as it is.
        result = run (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    }
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
