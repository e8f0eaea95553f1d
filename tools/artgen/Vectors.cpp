#include "Vectors.h"

#include "Outlines.h"
#include "Photos.h"
#include "theme/Resources.h"

#include <iostream>

namespace artgen
{
namespace
{
    using kelvo::theme::createTypeface;
    using kelvo::theme::Font;

    constexpr auto svgOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" )";

    juce::String pathElement (const juce::Path& path, const juce::String& attributes)
    {
        return "<path " + attributes + " d=\"" + svgPathData (path) + "\"/>";
    }

    // One path element per letter, so each letter can be picked out of the document.
    juce::StringArray letterElements (const TextStyle& style, const juce::String& text, float x,
                                      float baseline, const juce::String& attributes)
    {
        juce::StringArray elements;

        for (const auto& letter : glyphOutlines (style, text, x, baseline))
            elements.add (pathElement (letter, attributes));

        return elements;
    }

    juce::Path bar (float x, float y, float w, float h)
    {
        juce::Path p;
        p.addRectangle (x, y, w, h);
        return p;
    }

    // The logo as it is printed: the wordmark with the amber V set in it, a divider
    // and the product line, and the maker's name in tiny letters underneath.
    juce::String bannerSvg()
    {
        const TextStyle large{ createTypeface (Font::sansSemiBold), 14.0f, 0.02f, 0.9f };
        const TextStyle small{ createTypeface (Font::sansSemiBold), 5.6f, 0.34f };
        const TextStyle tiny{ createTypeface (Font::monoMedium), 2.5f, 0.12f };

        constexpr float midline = 18.8f;
        const auto baseline = midline + large.capHeight * 0.5f;
        const juce::Rectangle<float> gem{ 34.97824f, 6.557507f, 21.392616f, 22.422955f };
        // The V is widest at the top and the O at its middle, so the O may tuck in
        // under the V's arm: these gaps are measured between bounding boxes.
        constexpr float gapBeforeGem = 0.8f, gapAfterGem = -1.7f;

        const auto kel = textOutline (large, "KEL", 0.0f, baseline);
        const auto kelShift = gem.getX() - gapBeforeGem - kel.getBounds().getRight();
        const auto o = textOutline (large, "O", 0.0f, baseline);
        const auto oShift = gem.getRight() + gapAfterGem - o.getBounds().getX();

        juce::StringArray body;
        body.add ("<style type=\"text/css\">.st1{fill:#E8EAEC;}.st2{fill:#E9A13B;}</style>");
        body.addArray (letterElements (large, "KEL", kelShift, baseline, "class=\"st1\""));
        body.addArray (letterElements (large, "O", oShift, baseline, "class=\"st1\""));

        // The ornament is the emblem's letter where the emblem image sits (the image
        // insets the letter by 2 % of its smaller side).
        const auto inset = std::min (gem.getWidth(), gem.getHeight()) * 0.02f;
        const auto letterArea = gem.reduced (inset);
        auto ornament = glyphShape (Glyph::v);
        ornament.applyTransform (juce::AffineTransform::scale (letterArea.getWidth(), letterArea.getHeight())
                                     .translated (letterArea.getX(), letterArea.getY()));
        body.add (pathElement (ornament, "class=\"st2\""));

        body.add (pathElement (bar (80.4f, midline - 4.4f, 1.05f, 8.8f), "class=\"st1\""));
        const auto smallBaseline = midline + small.capHeight * 0.5f;
        body.addArray (letterElements (small, "STEREO DELAY", 85.6f, smallBaseline, "class=\"st1\""));
        body.addArray (letterElements (tiny, "VANTREL", 1.4f, 31.0f, "class=\"st1\""));

        return juce::String (svgOpen) + R"(viewBox="0 0 200 38" width="200" height="38">)" +
               body.joinIntoString ("") + "</svg>\n";
    }

    // A white path in a 200 x 60 document, baseline at y 40.
    juce::String wordSvg (const juce::Path& outline)
    {
        return juce::String (svgOpen) + R"(viewBox="0 0 200 60" width="200" height="60">)" +
               pathElement (outline, "fill=\"#FFFFFF\"") + "</svg>";
    }

    juce::String titleSvg (const juce::String& text)
    {
        const TextStyle style{ createTypeface (Font::sansSemiBold), 7.4f, 0.13f };
        return wordSvg (textOutline (style, text, 10.0f, 40.0f));
    }

    // Maker and product, the product name set heavier; the carving of the wordmark
    // gives everything right of 62 % of its width a bolder wall, which must begin in
    // the space between the two words.
    juce::String wordmarkSvg()
    {
        const TextStyle maker{ createTypeface (Font::monoMedium), 10.0f, 0.24f };
        const TextStyle product{ createTypeface (Font::sansSemiBold), 10.0f, 0.14f };
        constexpr float wordGap = 14.0f;

        auto outline = textOutline (maker, "VANTREL", 10.0f, 40.0f);
        const auto makerBounds = outline.getBounds();
        auto right = textOutline (product, "KELVO", 0.0f, 40.0f);
        right.applyTransform (juce::AffineTransform::translation (
            makerBounds.getRight() + wordGap - right.getBounds().getX(), 0.0f));
        outline.addPath (right);

        const auto whole = outline.getBounds();
        const auto split = whole.getX() + 0.62f * whole.getWidth();
        std::cout << "wordmark: maker ends " << makerBounds.getRight() << ", bold part from " << split
                  << ", product starts " << right.getBounds().getX() << "\n";
        return wordSvg (outline);
    }

    juce::String letteringSvg (const juce::Path& outline)
    {
        return juce::String (svgOpen) + ">" + pathElement (outline, "fill=\"#FFFFFF\"") + "</svg>";
    }

    juce::String toggleLabelSvg (const juce::String& text)
    {
        const TextStyle style{ createTypeface (Font::monoRegular), 5.2f, 0.06f };
        auto outline = textOutline (style, text, 0.0f, 0.0f);
        const auto b = outline.getBounds();
        outline.applyTransform (juce::AffineTransform::translation (34.5f - b.getCentreX(), 32.0f));
        return juce::String (svgOpen) + R"(viewBox="0 0 69 41" width="69" height="41">)" +
               pathElement (outline, "fill=\"#2A2D30\"") + "</svg>\n";
    }

    juce::String cppString (const juce::String& name, const juce::String& svg)
    {
        return "    inline constexpr const char* " + name + " =\n        R\"svg(" + svg + ")svg\";\n";
    }

    bool write (const juce::File& file, const juce::String& text)
    {
        std::cout << file.getFileName() << ": " << text.getNumBytesAsUTF8() << " bytes\n";
        return file.replaceWithText (text, false, false, "\n");
    }
} // namespace

int writeVectors (const juce::File& root)
{
    const auto graphics = root.getChildFile ("resources/graphics");
    bool ok = write (graphics.getChildFile ("Logo_banner.svg"), bannerSvg());
    ok &= write (graphics.getChildFile ("toggle_ping_label.svg"), toggleLabelSvg ("PING PONG"));
    ok &= write (graphics.getChildFile ("toggle_mute_label.svg"), toggleLabelSvg ("MUTE SOURCE"));

    const TextStyle lettering{ createTypeface (Font::sansSemiBold), 10.0f, 0.3f };
    juce::String code;
    code << "#pragma once\n\n"
         << "// Outline data of the built-in vector artwork (see VectorArt.h), written by the\n"
         << "// artwork generator (tools/artgen) from the embedded Geist fonts.\n"
         << "namespace kelvo::theme::vectorart\n{\n"
         << "    // clang-format off\n"
         << cppString ("delayTitle", titleSvg ("DELAY")) << cppString ("lockTitle", titleSvg ("LOCK"))
         << cppString ("filterTitle", titleSvg ("FILTER")) << cppString ("wordmark", wordmarkSvg())
         << cppString ("letteringA", letteringSvg (bar (0.0f, 0.0f, 1.2f, 10.0f)))
         << cppString ("letteringB", letteringSvg (textOutline (lettering, "STEREO DELAY", 0.0f, 0.0f)))
         << "    // clang-format on\n"
         << "} // namespace kelvo::theme::vectorart\n";
    ok &= write (root.getChildFile ("source/theme/VectorArtData.h"), code);
    return ok ? 0 : 1;
}
} // namespace artgen
