// What the host-state fuzz target found after the outside-XML check was in place, each refused now
// in host states and preset files alike:
//  - an element that names an attribute twice, which JUCE's parser keeps both copies of: the
//    plug-in played the first value and saved the last (`value="11terEnv" value="0.0"` played
//    11 ms and saved 1 ms);
//  - a '<' inside an attribute value, where quotes that do not pair as JUCE pairs them hid a
//    processing instruction in element content from the check, and JUCE's parser never returned.
//  - (the preset-file target) a character reference left open at the end of the text, "&#x",
//    which JUCE's parser read past the end of the text for (ASan: heap-buffer-overflow), while the
//    references JUCE writes itself ("&#1;" for a control character in a preset name) still read;
// And what the parameter-text fuzz target found: a zero, or a number far below the smallest
// double, with a long exponent ("0e39999999999999") went to JUCE's number reader, whose exponent
// overflows (undefined behaviour, reported by UBSan) - in stored values and in typed values alike.

#include "editor/ScreenReadout.h"
#include "processor/DelayProcessor.h"
#include "state/OutsideXml.h"
#include "state/PresetFile.h"
#include "support/ReturnsWithin.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace std::chrono_literals;

namespace
{
// Written out by hand: JUCE's own writer would drop the second copy.
juce::MemoryBlock hostStateOf (const std::string& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.size() + 1);
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return block;
}

float plainDelayMs (DelayProcessor& processor)
{
    const auto* parameter = processor.presetState.getParameter ("delayMs");
    return parameter->convertFrom0to1 (parameter->getValue());
}

const std::string repeatedValue = R"(<PARAMS><PARAM id="delayMs" value="11" value="0.0"/></PARAMS>)";
const std::string openReference = "<->4P(>4P(&&#x";
const std::string hiddenInstruction =
    R"(<PARAMS><PARAM id="delayMs" value="9 id="a"<?x="b"/><PARAM id="mix" value="0?>"/></PARAMS>)";
} // namespace

TEST (OutsideXmlFuzzFindings, AreRefusedByTheCheck)
{
    for (const std::string text :
         { R"(<PARAMS a="1" a="2"/>)", repeatedValue.c_str(),
           R"(<PARAMS><PARAM id="mix" id="feedback" value="0.5"/></PARAMS>)", hiddenInstruction.c_str(),
           R"(<PARAMS a="1 < 2"/>)", openReference.c_str(), "<PARAMS>&#x</PARAMS>", "<PARAMS>&amp</PARAMS>",
           "<PARAMS a=\"&#0;\"/>", "<PARAMS>&#xD800;</PARAMS>", "<PARAMS>&#1114112;</PARAMS>",
           "<PARAMS>& </PARAMS>" })
    {
        kelvo::test::expectReturnsWithin (
            10s, text,
            [&] { EXPECT_EQ (kelvo::outsidexml::parse (text.data(), text.size()), nullptr) << text; });
    }

    for (const std::string text : { R"(<PARAMS a="1" b="2"><PARAM id="mix" value="0.5"/></PARAMS>)",
                                    R"(<PARAMS vantrelPresetName="Rock &amp; Roll &#233;&#x41;&lt;&quot;"/>)",
                                    // JUCE writes a control character of a name as a reference.
                                    R"(<PARAMS vantrelPresetName="T&#1;pe"/>)" })
        EXPECT_NE (kelvo::outsidexml::parse (text.data(), text.size()), nullptr) << text;
}

class OutsideXmlFuzzFinding : public ::testing::TestWithParam<std::string>
{
};

TEST_P (OutsideXmlFuzzFinding, HostStateIsRefusedAndChangesNothing)
{
    DelayProcessor processor;
    const auto before = plainDelayMs (processor);

    const auto block = hostStateOf (GetParam());
    kelvo::test::expectReturnsWithin (
        10s, "restoring the state",
        [&] { processor.setStateInformation (block.getData(), (int) block.getSize()); });
    EXPECT_FLOAT_EQ (plainDelayMs (processor), before);

    // What the host would save next still holds what plays.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    DelayProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (plainDelayMs (other), plainDelayMs (processor));
}

TEST_P (OutsideXmlFuzzFinding, PresetFileDoesNotLoad)
{
    const kelvo::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("Broken.kelvopreset");
    ASSERT_TRUE (file.replaceWithText (GetParam()));

    DelayProcessor processor;
    const auto before = plainDelayMs (processor);
    kelvo::test::expectReturnsWithin (10s, "loading the preset",
                                      [&] { EXPECT_FALSE (processor.loadPreset (file)); });
    EXPECT_FLOAT_EQ (plainDelayMs (processor), before);
}

std::string nameOf (const ::testing::TestParamInfo<std::string>& input)
{
    return std::array{ "repeated_attribute", "hidden_instruction", "open_reference" }[input.index];
}

INSTANTIATE_TEST_SUITE_P (Inputs, OutsideXmlFuzzFinding,
                          ::testing::Values (repeatedValue, hiddenInstruction, openReference), nameOf);

TEST (LongExponents, ReadAsZeroWithoutJucesReader)
{
    for (const auto* text :
         { "0e39999999999999", "-0.000e77777777777777777", "1e-99999999999999", "0E+123456789012" })
    {
        const auto value = kelvo::preset::finiteValueOf (juce::String (text));
        ASSERT_TRUE (value.has_value()) << text;
        EXPECT_EQ (*value, 0.0) << text;
    }

    // Through the host state, as a stored value.
    DelayProcessor processor;
    const auto block = hostStateOf (R"(<PARAMS><PARAM id="mix" value="0e39999999999999"/></PARAMS>)");
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor.presetState.getParameter ("mix")->getValue(), 0.0f);

    // Through the editor's value entry, as typed text.
    const auto& delay = *processor.presetState.getParameter ("delayMs");
    EXPECT_EQ (screen::parseValueText (delay, "0e39999999999999 ms"), 0.0f);
    EXPECT_EQ (screen::parseValueText (delay, "1e-99999999999999"), 0.0f);
}
