// What the plug-in does with XML and values from outside it: a host's saved state, preset files
// in the preset folders. A rejected input changes nothing; a saved state or preset never holds a
// value that is not finite.

#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/OutsideXml.h"
#include "state/PresetFile.h"
#include "support/ReturnsWithin.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

using namespace std::chrono_literals;

namespace
{
juce::File testData (const char* name)
{
    return juce::File (KELVO_TEST_DATA).getChildFile (name);
}

juce::MemoryBlock blockOf (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<A>";
    for (int i = 0; i < depth; ++i)
        text += "</A>";
    return text;
}

//==============================================================================
struct XmlCase
{
    const char* what;
    std::string text;
    bool safe;
};

void PrintTo (const XmlCase& testCase, std::ostream* out)
{
    *out << testCase.what;
}

class OutsideXmlCheck : public ::testing::TestWithParam<XmlCase>
{
};

TEST_P (OutsideXmlCheck, PassesOnlyWhatTheParserHandles)
{
    const auto& text = GetParam().text;
    EXPECT_EQ (kelvo::outsidexml::isSafeToParse (text.data(), text.size()), GetParam().safe);
}

const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

INSTANTIATE_TEST_SUITE_P (
    Texts, OutsideXmlCheck,
    ::testing::Values (
        XmlCase{ "saved state",
                 declaration + R"(<PARAMS vantrelPresetName="A"><PARAM id="mix" value="0.5"/></PARAMS>)",
                 true },
        XmlCase{ "byte order mark and CR LF", "\xEF\xBB\xBF" + declaration + "\r\n<PARAMS>\r\n</PARAMS>\r\n",
                 true },
        XmlCase{ "comment and CDATA holding <?", "<PARAMS><!-- a <? note --><![CDATA[<?x]]></PARAMS>", true },
        XmlCase{ "quoted > and / in attributes", R"(<PARAMS a="x>y" b='/'/>)", true },
        XmlCase{ "names beyond ASCII",
                 "<PARAMS vantrelPresetName=\"\xC3\x89"
                 "chos \xE2\x9C\x93 \xF0\x9F\x8E\x9B\"/>",
                 true },
        XmlCase{ "as deep as allowed", nested (kelvo::outsidexml::maximumDepth), true },
        XmlCase{ "processing instruction in content", R"(<PARAMS><??>")", false },
        XmlCase{ "processing instruction before the root", declaration + "<?php x?><PARAMS/>", false },
        XmlCase{ "processing instruction in a close tag's place", "<PARAMS></PARAMS<?>", false },
        XmlCase{ "document type", R"(<!DOCTYPE PARAMS [<!ENTITY a "x&a;x">]><PARAMS v="&a;"/>)", false },
        XmlCase{ "unterminated declaration", R"(<?xml version="1.0" <PARAMS/>)", false },
        XmlCase{ "unterminated comment", "<PARAMS><!-- </PARAMS>", false },
        XmlCase{ "unterminated CDATA", "<PARAMS><![CDATA[ </PARAMS>", false },
        XmlCase{ "unterminated tag", R"(<PARAMS id="x>)", false },
        XmlCase{ "close tag first", "</PARAMS><PARAMS/>", false },
        XmlCase{ "one level too deep", nested (kelvo::outsidexml::maximumDepth + 1), false },
        XmlCase{ "byte FF", "<P>\xFF</P>", false }, XmlCase{ "lone continuation byte", "<P>\x80</P>", false },
        XmlCase{ "overlong slash", "<P>\xC0\xAF</P>", false },
        XmlCase{ "surrogate", "<P>\xED\xA0\x80</P>", false },
        XmlCase{ "beyond U+10FFFF", "<P>\xF4\x90\x80\x80</P>", false },
        XmlCase{ "sequence cut short at the end", "<P/>\xE2\x82", false },
        XmlCase{ "NUL inside", std::string ("<P>\0</P>", 8), false },
        XmlCase{ "over the size limit",
                 "<P a=\"" + std::string (kelvo::outsidexml::maximumBytes, 'x') + "\"/>", false }),
    [] (const auto& testCase)
    {
        return juce::String (testCase.param.what)
            .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFUX ")
            .replaceCharacter (' ', '_')
            .toStdString();
    });

//==============================================================================
// A processor whose state differs from a fresh one everywhere, to see that a rejected input
// changes nothing.
class OutsideInput : public ::testing::Test
{
protected:
    OutsideInput()
    {
        processor.presetFolders = { folder.getChildFile ("user"), folder.getChildFile ("factory") };

        for (auto* parameterId : kelvo::parameterIds)
            if (juce::String (parameterId) != kelvo::id::lock)
                processor.presetState.getParameter (parameterId)->setValueNotifyingHost (0.3f);

        processor.presetState.setPresetName ("Before", nullptr);
        before = values();
    }

    std::map<juce::String, float> values() const
    {
        std::map<juce::String, float> result;
        for (auto* parameterId : kelvo::parameterIds)
            result[parameterId] = processor.presetState.getParameter (parameterId)->getValue();
        return result;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    void expectUnchanged (const std::string& what) const
    {
        EXPECT_EQ (values(), before) << what;
        EXPECT_EQ (processor.presetState.getPresetName(), "Before") << what;
    }

    // Every "value" of the processor's own saved state, as text.
    juce::StringArray savedValues()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

        juce::StringArray texts;
        if (xml != nullptr)
            for (const auto* child : xml->getChildIterator())
                texts.add (child->getStringAttribute ("value"));
        return texts;
    }

    kelvo::test::TemporaryFolder folder{ "kelvo-outside" };
    DelayProcessor processor;
    std::map<juce::String, float> before;
};

TEST_F (OutsideInput, BrokenHostStatesAreRefusedQuicklyAndChangeNothing)
{
    for (const auto* name : { "state-processing-instruction.bin", "state-invalid-utf8.bin",
                              "state-recursive-entity.bin", "state-nan-mix.bin" })
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (testData (name).loadFileAsData (block)) << name;

        kelvo::test::expectReturnsWithin (10s, name, [&] { restore (block); });
        expectUnchanged (name);
    }
}

TEST_F (OutsideInput, BrokenPresetFileInThePresetFolderIsListedButNotLoaded)
{
    const auto user = processor.getUserPresetFolder();
    const auto broken = user.getChildFile ("Broken.kelvopreset");
    ASSERT_TRUE (testData ("preset-processing-instruction.kelvopreset").copyFileTo (broken));

    EXPECT_EQ (processor.getPresetFiles(), juce::Array<juce::File> (broken));

    bool loaded = true;
    kelvo::test::expectReturnsWithin (10s, "loading the broken preset",
                                      [&] { loaded = processor.loadPreset (broken); });
    EXPECT_FALSE (loaded);
    expectUnchanged ("broken preset");
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (OutsideInput, OversizedPresetFileIsNotRead)
{
    const auto file = processor.getUserPresetFolder().getChildFile ("Huge.kelvopreset");
    juce::String padding;
    padding << "<PARAMS><PARAM id=\"mix\" value=\"0.9\"/>"
            << juce::String::repeatedString (" ", (int) kelvo::outsidexml::maximumBytes) << "</PARAMS>";
    ASSERT_TRUE (file.replaceWithText (padding));

    EXPECT_FALSE (processor.loadPreset (file));
    expectUnchanged ("oversized preset");
}

//==============================================================================
struct ValueCase
{
    const char* text;
    std::optional<double> read; // the number JUCE reads, or empty where it is not finite
};

void PrintTo (const ValueCase& testCase, std::ostream* out)
{
    *out << '"' << testCase.text << '"';
}

class HostStateValue : public OutsideInput, public ::testing::WithParamInterface<ValueCase>
{
};

// The mix arrives with another value, which must not be applied either when the state is refused.
TEST_P (HostStateValue, IsReadAsJuceReadsItOrRefusesTheWholeState)
{
    const auto& [text, read] = GetParam();
    EXPECT_EQ (kelvo::preset::finiteValueOf (juce::var (juce::String (text))), read);

    restore (
        blockOf (juce::String (R"(<PARAMS vantrelPresetName="After"><PARAM id="feedback" value="0.1"/>)") +
                 R"(<PARAM id="mix" value=")" + text + R"("/></PARAMS>)"));

    if (!read.has_value())
    {
        expectUnchanged (text);
        return;
    }

    const auto& mix = *processor.presetState.getParameter (kelvo::id::mix);
    EXPECT_FLOAT_EQ (mix.convertFrom0to1 (mix.getValue()), (float) juce::jlimit (0.0, 1.0, *read)) << text;
    EXPECT_EQ (processor.presetState.getPresetName(), "After");
}

INSTANTIATE_TEST_SUITE_P (
    Texts, HostStateValue,
    ::testing::Values (ValueCase{ "nan", {} }, ValueCase{ "NaN", {} }, ValueCase{ " -nan", {} },
                       ValueCase{ "nan0.5", {} }, ValueCase{ "inf", {} }, ValueCase{ "+Infinity", {} },
                       ValueCase{ "-inf", {} }, ValueCase{ "1e400", {} }, ValueCase{ "-1e99999999999", {} },
                       ValueCase{ "0.25", 0.25 }, ValueCase{ " .5", 0.5 }, ValueCase{ "2.5e-1 dB", 0.25 },
                       ValueCase{ "1e", 1.0 }, ValueCase{ "1e39", 1.0e39 }, ValueCase{ "-1e39", -1.0e39 },
                       ValueCase{ "1e-400", 0.0 }, ValueCase{ "abc", 0.0 }, ValueCase{ "", 0.0 },
                       ValueCase{ "-", 0.0 }));

TEST_F (OutsideInput, NumbersThatAreNotTextMustBeFiniteToo)
{
    EXPECT_EQ (kelvo::preset::finiteValueOf (0.75), 0.75);
    EXPECT_EQ (kelvo::preset::finiteValueOf (3), 3.0);
    EXPECT_EQ (kelvo::preset::finiteValueOf (std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ (kelvo::preset::finiteValueOf (-std::numeric_limits<double>::infinity()), std::nullopt);
}

// A tree built in memory, as the editor or a host could hand one over, with numbers in it.
TEST_F (OutsideInput, PresetTreeWithANonFiniteNumberIsNotApplied)
{
    for (const auto bad :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        juce::ValueTree tree ("PARAMS");
        for (const auto& [parameterId, value] :
             { std::pair{ kelvo::id::feedback, 0.1 }, std::pair{ kelvo::id::mix, bad } })
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", parameterId }, { "value", value } }),
                              nullptr);

        EXPECT_FALSE (processor.presetState.applyPreset (&processor.undoManager, tree, "Bad"));
        expectUnchanged ("a tree holding " + std::to_string (bad));
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    juce::ValueTree good ("PARAMS");
    good.appendChild (juce::ValueTree ("PARAM", { { "id", kelvo::id::mix }, { "value", 0.75 } }), nullptr);
    EXPECT_TRUE (processor.presetState.applyPreset (&processor.undoManager, good, "Good"));
    const auto& mix = *processor.presetState.getParameter (kelvo::id::mix);
    EXPECT_FLOAT_EQ (mix.convertFrom0to1 (mix.getValue()), 0.75f);
}

// A host can hand a parameter NaN; what is saved must still restore.
TEST_F (OutsideInput, SavedStatesAndPresetsNeverHoldANonFiniteValue)
{
    auto& mix = *processor.presetState.getParameter (kelvo::id::mix);
    mix.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE (std::isnan (mix.getValue())) << "JUCE lets NaN into a parameter";

    for (const auto& text : savedValues())
        EXPECT_TRUE (kelvo::preset::isDecimalNumber (text)) << "saved value \"" << text << "\"";

    ASSERT_TRUE (processor.savePreset ("Saved").wasOk());
    const auto file = processor.getUserPresetFolder().getChildFile ("Saved.kelvopreset");
    EXPECT_TRUE (kelvo::preset::isValidPresetTree (kelvo::preset::readPresetFile (file, "PARAMS"), "PARAMS"));

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    DelayProcessor other;
    other.setStateInformation (block.getData(), (int) block.getSize());
    const auto& restored = *other.presetState.getParameter (kelvo::id::mix);
    EXPECT_EQ (restored.getValue(), restored.getDefaultValue()) << "a NaN is saved as the default";
}
} // namespace
