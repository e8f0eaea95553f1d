/*
 * Pins down the text substitution that darkens the grey gradient stops in the switch artwork. The
 * first tests feed recolourSwitchStops small hand-written strings, where both the mapping and its
 * limits show exactly. The later ones run it on the real track and thumb graphics, so a change to
 * either the table or the artwork can fail here.
 */
#include "theme/Resources.h"

#include <gtest/gtest.h>

namespace
{
using kelvo::theme::recolourSwitchStops;

juce::String stop (const char* hex)
{
    return juce::String ("stop-color:#") + hex;
}

TEST (ThemeRecolour, EachRampStopMapsOnceToItsDarkerPartner)
{
    struct Case
    {
        const char* from;
        const char* to;
    };

    // Each grey falls to a little under half its level: FF is 255 and becomes 78, which is 120.
    // 090909 is the one value found in both columns.
    const Case cases[]{ { "FFFFFF", "787878" }, { "F6F6F6", "747474" }, { "C8C8C8", "5E5E5E" },
                        { "9D9D9D", "4A4A4A" }, { "777777", "383838" }, { "575757", "292929" },
                        { "3B3B3B", "1C1C1C" }, { "252525", "111111" }, { "141414", "090909" },
                        { "090909", "040404" }, { "020202", "010101" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from);
        EXPECT_EQ (recolourSwitchStops ("<stop style=\"" + stop (c.from) + "\"/>"),
                   "<stop style=\"" + stop (c.to) + "\"/>");
    }
}

TEST (ThemeRecolour, ChainedValuesAreNotRemappedTwice)
{
    // 141414 becomes 090909, which is itself a source value: it must stay 090909.
    const auto text = recolourSwitchStops (stop ("141414") + ";" + stop ("090909") + ";" + stop ("FFFFFF"));
    // Replacing pair after pair over the whole text would fail here, turning the first stop into
    // 040404 by way of 090909.
    EXPECT_EQ (text, stop ("090909") + ";" + stop ("040404") + ";" + stop ("787878"));
}

TEST (ThemeRecolour, OnlyExactUpperCaseStopColoursChange)
{
    // In turn: lower case, a space after the colon, another property, a colour outside the ramp,
    // and the attribute form with an equals sign.
    const juce::String untouched[]{ "stop-color:#ffffff", "stop-color: #FFFFFF", "fill:#FFFFFF",
                                    "stop-color:#FFFFF0", "<stop stop-color=\"#FFFFFF\"/>" };

    for (const auto& text : untouched)
        EXPECT_EQ (recolourSwitchStops (text), text);

    EXPECT_EQ (recolourSwitchStops (""), "");
}

TEST (ThemeRecolour, SwitchArtworkLosesItsBrightStopsAndStillParses)
{
    for (const auto g : { kelvo::theme::Graphic::switchTrack, kelvo::theme::Graphic::switchThumb })
    {
        SCOPED_TRACE (kelvo::theme::fileName (g));
        const auto original = kelvo::theme::graphic (g).asText();
        const auto recoloured = recolourSwitchStops (original);

        EXPECT_TRUE (original.contains ("stop-color:#")) << "the artwork is drawn with the ramp";
        EXPECT_NE (recoloured, original);
        EXPECT_FALSE (recoloured.contains (stop ("FFFFFF")));
        EXPECT_FALSE (recoloured.contains (stop ("F6F6F6")));
        EXPECT_NE (kelvo::theme::loadSwitchDrawable (g), nullptr);
    }
}

// The switch control swaps these solid colours in the parsed drawables; they must be
// present in the artwork for that to have any effect.
TEST (ThemeRecolour, SwitchArtworkHoldsTheColoursTheSwitchReplaces)
{
    // Upper-casing the text lets the search match whichever case the artwork writes its hex digits
    // in.
    const auto track = kelvo::theme::graphic (kelvo::theme::Graphic::switchTrack).asText().toUpperCase();
    for (const auto* hex : { "#141518", "#191A1D", "#1E1F22", "#292A2E" })
        EXPECT_TRUE (track.contains (hex)) << hex;

    const auto thumb = kelvo::theme::graphic (kelvo::theme::Graphic::switchThumb).asText().toUpperCase();
    EXPECT_TRUE (thumb.contains ("#17181B"));
}
} // namespace
