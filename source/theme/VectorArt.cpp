/*
 * Hands out the vector artwork as SVG text and as outlines parsed from it. Titles, wordmark and
 * icons are cached in function-local statics, which C++ initialises once even when threads race,
 * while lettering is parsed afresh. A failed parse is cached too, as an empty path.
 */
#include "theme/VectorArt.h"

#include "theme/Resources.h"
#include "theme/VectorArtData.h"

namespace kelvo::theme
{
namespace
{
    juce::Path parseOutline (const juce::String& svgText)
    {
        // The temporary drawable lives until the end of this statement, long enough for its
        // outline to be copied out.
        return outlineOf (parseSvg (svgText).get());
    }
} // namespace

juce::String titleSvg (Title title)
{
    switch (title)
    {
        case Title::delay:
            return vectorart::delayTitle;
        case Title::lock:
            return vectorart::lockTitle;
        case Title::filter:
            return vectorart::filterTitle;
    }

    return {};
}

juce::String wordmarkSvg()
{
    return vectorart::wordmark;
}

const juce::Path& titlePath (Title title)
{
    // Indexed by the enum's value, so the entries must follow the order of Title: delay 0, lock 1,
    // filter 2.
    static const std::array<juce::Path, 3> paths{ parseOutline (titleSvg (Title::delay)),
                                                  parseOutline (titleSvg (Title::lock)),
                                                  parseOutline (titleSvg (Title::filter)) };
    return paths[static_cast<size_t> (title)];
}

const juce::Path& wordmarkPath()
{
    static const juce::Path path = parseOutline (wordmarkSvg());
    return path;
}

juce::String letteringSvg (Lettering lettering)
{
    return lettering == Lettering::a ? juce::String (vectorart::letteringA)
                                     : juce::String (vectorart::letteringB);
}

juce::Path letteringPath (Lettering lettering)
{
    return parseOutline (letteringSvg (lettering));
}

const juce::Path& iconPath (Icon icon)
{
    // Same rule as in titlePath: undo is 0 and save is 1.
    static const std::array<juce::Path, 2> paths{ outlineOf (loadDrawable (Graphic::undoArrow).get()),
                                                  outlineOf (loadDrawable (Graphic::save).get()) };
    return paths[static_cast<size_t> (icon)];
}
} // namespace kelvo::theme
