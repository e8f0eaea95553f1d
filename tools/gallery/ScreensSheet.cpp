// The editor's two screens in every state worth seeing: the buffer visualizer empty, live, locked
// with a re-timed loop and with an infinite tail, and the filter curve for each type, written as
// screens@1x.png and screens@2x.png.

#include "controls/KelvoLookAndFeel.h"
#include "editor/BufferVisualizer.h"
#include "editor/FilterCurve.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using namespace kelvo;

// Takes the value in the parameter's own units and lets convertTo0to1 map it to the 0 to 1 range
// that setValueNotifyingHost expects. An id that finds no ranged parameter gives a null cast, and
// the call then leaves the processor as it was.
void setPlain (DelayProcessor& processor, const char* id, float value)
{
    if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.presetState.getParameter (id)))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Half a second of plucked, decaying tones, then silence: the repeats show as falling bumps.
void playPhrase (DelayProcessor& processor, int blocks)
{
    // Matches the block size and the 48000 Hz that preparedProcessor passes to prepareToPlay. At
    // this size 60 blocks are 30720 samples, or 0.64 s.
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Counts samples across blocks, so the sine and the decay run on unbroken over block borders.
    // It starts at zero on each call, so a second call plays the phrase from its first note again.
    int64_t n = 0;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const auto t = (double) n / 48000.0;
            // Seconds since the latest note began. Notes start every 0.125 s, so four fit into the
            // half second. At t = 0.3 this is 0.05, and the level is exp (-1.5) * 0.8, about 0.18.
            const auto note = std::fmod (t, 0.125);
            const auto level = t < 0.5 ? std::exp (-note * 30.0) * 0.8 : 0.0;
            const auto sample =
                (float) (level * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }
        // The processor works in place on the block, which is why both channels are refilled
        // completely before each call.
        processor.processBlock (block, midi);
    }
}

// Owns its processor, so the recorded state stays alive while several visualizers at different
// scales are drawn from it.
struct Scene
{
    juce::String caption;
    std::unique_ptr<DelayProcessor> processor;
};

// The channel layout is set before prepareToPlay. Rate and block size have to agree with the
// constants in playPhrase, or the phrase would change pitch and length.
std::unique_ptr<DelayProcessor> preparedProcessor()
{
    auto processor = std::make_unique<DelayProcessor>();
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

std::vector<Scene> visualizerScenes()
{
    std::vector<Scene> scenes;
    // This processor is neither prepared nor given a block, which is what keeps its picture empty.
    scenes.push_back ({ "empty: before any audio", std::make_unique<DelayProcessor>() });

    auto live = preparedProcessor();
    setPlain (*live, id::feedback, 0.6f);
    // 70 blocks last about 0.75 s: half a second of notes, then a quarter of a second in which the
    // input is silent and only repeats remain.
    playPhrase (*live, 70);
    scenes.push_back ({ "live: 1/8 D synced, repeats falling", std::move (live) });

    auto locked = preparedProcessor();
    setPlain (*locked, id::feedback, 0.6f);
    playPhrase (*locked, 60);
    // The lock goes on after 0.64 s, once the whole phrase has been played. The 30 blocks that
    // follow run with the lock and its time offset in force.
    setPlain (*locked, id::lock, 1.0f);
    setPlain (*locked, id::lockTimeOffset, 12.0f);
    playPhrase (*locked, 30);
    scenes.push_back ({ "locked, loop re-timed +12 %", std::move (locked) });

    auto frozen = preparedProcessor();
    // With sync off the delay is given in milliseconds: 250 ms is 12000 samples, twice the spacing
    // of the notes.
    setPlain (*frozen, id::sync, 0.0f);
    setPlain (*frozen, id::delayMs, 250.0f);
    setPlain (*frozen, id::feedback, 0.8f);
    playPhrase (*frozen, 60);
    setPlain (*frozen, id::lock, 1.0f);
    playPhrase (*frozen, 30);
    scenes.push_back ({ "locked, infinite tail, free time", std::move (frozen) });
    return scenes;
}

juce::Image render (juce::Component& component, float scale)
{
    // The image is sized in pixels, so a 475 by 110 component at scale 2 gives 950 by 220. The
    // transform below lets the component go on painting in its own units.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

juce::Image renderVisualizer (DelayProcessor& processor, const LookAndFeel& lf, float scale)
{
    BufferVisualizer visualizer (processor, &lf);
    visualizer.setBounds (0, 0, 475, 110);
    visualizer.setReadout ("0.600");
    // Takes the same scale as the render calls below, and comes after setBounds so that the size
    // is already known.
    visualizer.prepareLayers (scale);

    // Let the bars rise as they would over a few frames at 60 Hz.
    auto now = 1000.0;
    // The clock reads now by reference, so the loop's increment moves the visualizer's time
    // without any real waiting.
    visualizer.setClock ([&now] { return now; });
    auto image = render (visualizer, scale);
    // The step comes after the paint, so the frames run from 1000.0 to 1183.7. Earlier pictures
    // are discarded and the last one is returned.
    for (int frame = 0; frame < 12; ++frame, now += 16.7)
        image = render (visualizer, scale);
    return image;
}

struct CurveCase
{
    juce::String caption;
    int type;
    float hz, resonance;
};

// Each curve gets a new processor with only the three filter parameters set. No audio is run, and
// no setting carries over from the case before.
juce::Image renderCurve (const CurveCase& c, const LookAndFeel& lf, float scale)
{
    DelayProcessor processor;
    setPlain (processor, id::filterType, (float) c.type);
    setPlain (processor, id::filterHz, c.hz);
    setPlain (processor, id::filterRes, c.resonance);

    FilterCurve curve (processor, &lf);
    curve.setBounds (0, 0, 111, 49);
    curve.prepareLayers (scale);
    return render (curve, scale);
}

// The order is the reading order of the sheet, two rows of three. The second value picks the
// filter type: 0 for HP, 1 for LP, 2 for NH.
const std::vector<CurveCase> curveCases{
    { "HP 300 Hz", 0, 300.0f, 0.3f },        { "LP 1 kHz, res 1", 1, 1000.0f, 1.0f },
    { "LP 4 kHz", 1, 4000.0f, 0.2f },        { "NH 1.2 kHz", 2, 1200.0f, 0.4f },
    { "HP 60 Hz, res 0.8", 0, 60.0f, 0.8f }, { "LP 20 kHz", 1, 20000.0f, 0.0f },
};

constexpr int margin = 16, captionHeight = 18;

// Renders cells of the given size in columns, each under its caption, at the scale.
template <typename Cell>
juce::Image grid (const LookAndFeel& lf, float scale, int columns, juce::Point<int> cellSize,
                  const std::vector<juce::String>& captions, Cell&& renderCell)
{
    // Layout stays in design units and is turned into pixels only where it is drawn, so rounding
    // errors do not add up from cell to cell.
    const auto s = [scale] (int v) { return juce::roundToInt ((float) v * scale); };
    // Division rounded up, so a part-filled last row still gets its space: 6 captions in 3 columns
    // give 8 / 3 = 2 rows.
    const auto rows = ((int) captions.size() + columns - 1) / columns;
    const auto pitchX = cellSize.x + margin, pitchY = captionHeight + cellSize.y + margin;

    // Each pitch includes the margin after its cell, and the extra margin is the one at the left
    // and top. Three columns of 140 make 16 + 3 * 156 = 484 units.
    juce::Image image (juce::Image::ARGB, s (margin + columns * pitchX), s (margin + rows * pitchY), true,
                       juce::SoftwareImageType());
    // This context has no scale transform, because the cells arrive already scaled. Font size and
    // positions are therefore multiplied by hand.
    juce::Graphics g (image);
    g.fillAll (palette::panelMiddle);
    g.setFont (LookAndFeel::fontOf (lf.monoRegular, 11.0f * scale));

    for (size_t i = 0; i < captions.size(); ++i)
    {
        // Remainder and quotient are taken before the multiplication. With 3 columns, cell 4 is in
        // column 1 of row 1.
        const auto x = margin + (int) i % columns * pitchX, y = margin + (int) i / columns * pitchY;
        g.setColour (palette::textSecondary);
        g.drawText (captions[i], s (x), s (y), s (cellSize.x), s (captionHeight),
                    juce::Justification::centredLeft, true);
        // Drawn pixel for pixel, so renderCell must return a picture made at this same scale.
        g.drawImageAt (renderCell (i), s (x), s (y + captionHeight));
    }
    return image;
}

juce::Image visualizerSheet (const std::vector<Scene>& scenes, const LookAndFeel& lf, float scale)
{
    std::vector<juce::String> captions;
    for (const auto& scene : scenes)
        captions.push_back (scene.caption);
    // Captions and scenes share an index, which is how the callback finds the processor for a
    // caption.
    return grid (lf, scale, 1, { 475, 110 }, captions,
                 [&] (size_t i) { return renderVisualizer (*scenes[i].processor, lf, scale); });
}

juce::Image curveSheet (const LookAndFeel& lf, float scale)
{
    std::vector<juce::String> captions;
    for (const auto& c : curveCases)
        captions.push_back (c.caption);
    // The cell is wider than the 111 units of the curve, which leaves its caption more room.
    return grid (lf, scale, 3, { 140, 49 }, captions,
                 [&] (size_t i) { return renderCurve (curveCases[i], lf, scale); });
}

} // namespace

namespace kelvo::gallery
{
std::vector<std::pair<juce::String, juce::Image>> screenSheets()
{
    const LookAndFeel lf;
    // Built once, since each scene plays audio through a processor. All the sheets below read the
    // same four processors, each through a visualizer of its own.
    const auto scenes = visualizerScenes();
    std::vector<std::pair<juce::String, juce::Image>> sheets;

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto suffix = "@" + juce::String ((int) scale) + "x.png";
        sheets.emplace_back ("screens" + suffix, visualizerSheet (scenes, lf, scale));
        sheets.emplace_back ("screen-curves" + suffix, curveSheet (lf, scale));
    }

    // Each visualizer alone at scale 2, small enough to inspect at full size.
    for (size_t i = 0; i < scenes.size(); ++i)
        sheets.emplace_back ("screen-visualizer-" + juce::String ((int) i) + "@2x.png",
                             renderVisualizer (*scenes[i].processor, lf, 2.0f));
    return sheets;
}
} // namespace kelvo::gallery
