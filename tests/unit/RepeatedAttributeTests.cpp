// An element that names an attribute twice is not XML. JUCE's parser keeps both copies; the plug-in
// would then play the first value of a host state and save the last. Found by the host-state fuzz
// target: `<PARAM id="delayMs" value="11terEnv" value="0.0"/>` played 11 ms and saved 1 ms.

#include "processor/DelayProcessor.h"
#include "state/OutsideXml.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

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
} // namespace

TEST (RepeatedAttribute, IsRefusedByTheCheckOnEveryLevel)
{
    for (const std::string text : { R"(<PARAMS a="1" a="2"/>)", repeatedValue.c_str(),
                                    R"(<PARAMS><PARAM id="mix" id="feedback" value="0.5"/></PARAMS>)" })
        EXPECT_EQ (kelvo::outsidexml::parse (text.data(), text.size()), nullptr) << text;

    const std::string distinct = R"(<PARAMS a="1" b="2"><PARAM id="mix" value="0.5"/></PARAMS>)";
    EXPECT_NE (kelvo::outsidexml::parse (distinct.data(), distinct.size()), nullptr);
}

TEST (RepeatedAttribute, HostStateIsRefusedAndChangesNothing)
{
    DelayProcessor processor;
    const auto before = plainDelayMs (processor);

    const auto block = hostStateOf (repeatedValue);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plainDelayMs (processor), before);

    // What the host would save next still holds what plays.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    DelayProcessor other;
    other.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (plainDelayMs (other), plainDelayMs (processor));
}

TEST (RepeatedAttribute, PresetFileDoesNotLoad)
{
    const kelvo::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("Twice.kelvopreset");
    ASSERT_TRUE (file.replaceWithText (repeatedValue));

    DelayProcessor processor;
    const auto before = plainDelayMs (processor);
    EXPECT_FALSE (processor.loadPreset (file));
    EXPECT_FLOAT_EQ (plainDelayMs (processor), before);
}
