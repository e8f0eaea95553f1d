#include "editor/SharedArt.h"

#include "controls/NaturalAmberLockButton.h"
#include "controls/ThumbMaterial.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/ParallelFor.h"
#include "editor/PanelArt.h"
#include "theme/Resources.h"

#include <array>
#include <mutex>

namespace kelvo
{
namespace
{
    // The smallest part of the image that holds every pixel more than faintly visible (alpha
    // above 96), so that the lock image fills the button's face; a view into the image.
    juce::Image cropToVisible (const juce::Image& image)
    {
        if (!image.isValid())
            return image;

        const auto argb = image.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
        int left = argb.getWidth(), right = -1, top = argb.getHeight(), bottom = -1;

        for (int y = 0; y < argb.getHeight(); ++y)
        {
            const auto* line = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < argb.getWidth(); ++x)
                if (line[x].getAlpha() > 96)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = y;
                }
        }

        if (right < left)
            return image;

        return argb.getClippedImage ({ left, top, right - left + 1, bottom - top + 1 });
    }

    // The lock's face is 88 design units across: at the largest window (scale 2.4) on a display
    // of twice the density that is 422 pixels, so the artwork is kept no larger than this.
    constexpr int lockImageSide = 512;
} // namespace

const juce::Image& lockArtwork()
{
    static const auto image = []
    {
        const auto cropped = cropToVisible (theme::loadImage (theme::Graphic::lockNaturalAmber));
        const auto longer = juce::jmax (cropped.getWidth(), cropped.getHeight());

        // A copy of a view is made pixel by pixel through a graphics context: rescaling the view
        // instead costs a fraction of that.
        if (longer <= lockImageSide)
            return cropped.createCopy();

        const auto factor = (float) lockImageSide / (float) longer;
        return cropped.rescaled (juce::roundToInt ((float) cropped.getWidth() * factor),
                                 juce::roundToInt ((float) cropped.getHeight() * factor),
                                 juce::Graphics::highResamplingQuality);
    }();
    return image;
}

void prepareSharedArt()
{
    using namespace varevid::knob;

    // Longest first: the time knob's bank is half of all the work. The banks spread their own
    // frames over threads too, so every job here starts at once and none waits for a free one.
    static constexpr std::array<void (*)(), 6> jobs{
        [] { getTimeKnobFrameBank(); },
        [] { PanelArt::embedded(); },
        []
        {
            getKnobFrameBank();
            getKnobShadowImage (false);
        },
        []
        {
            skin::NaturalAmberLockButton::prepareFaces (lockArtwork(), {});
            skin::NaturalAmberLockButton::getBevelRing();
        },
        [] { getThumbMaterialLevels (ThumbOrientation::vertical); },
        [] { getThumbMaterialLevels (ThumbOrientation::horizontal); },
    };

    // The desktop first, while the process is small: on Linux it starts a child process to read
    // the theme, and that fork copies the page tables of everything mapped by then.
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        if (juce::MessageManager::existsAndIsCurrentThread())
                            juce::Desktop::getInstance();

                        parallelFor ((int) jobs.size(), (int) jobs.size(),
                                     [] (int i, int) { jobs[(size_t) i](); });
                    });
}
} // namespace kelvo
