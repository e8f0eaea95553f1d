/*
 * Exercises listing, saving, loading and initialising presets through a real processor whose
 * preset folders lie inside a temporary folder. The fixture writes preset files, moves the state
 * away from its defaults and can later confirm that nothing moved, so an untouched state is never
 * mistaken for a reset one. Helpers take and return values in plain units and convert to the
 * parameters' 0 to 1 range inside. Tests that look at undo steps start with prepareDistinctState,
 * because it leaves the history empty.
 */
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace
{
using Values = std::map<juce::String, float>;

// The ID must exist in the processor's layout, because the result is handed back as a reference.
juce::RangedAudioParameter& parameterOf (DelayProcessor& processor, const char* parameterId)
{
    auto* parameter = processor.presetState.getParameter (parameterId);
    EXPECT_NE (parameter, nullptr) << parameterId;
    return *parameter;
}

// getValue is normalised, so it is mapped back through the parameter's range to give ms, Hz, dB or
// a choice index.
float valueOf (DelayProcessor& processor, const char* parameterId)
{
    const auto& parameter = parameterOf (processor, parameterId);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// The value is in plain units and passes through the parameter's range on its way in, as a host or
// editor change would.
void setValue (DelayProcessor& processor, const char* parameterId, float value)
{
    auto& parameter = parameterOf (processor, parameterId);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// Defaults are read from the parameters themselves, so changing a default in the layout needs no
// change in the tests that use this.
Values defaultValuesOf (DelayProcessor& processor)
{
    Values values;

    for (auto* parameterId : kelvo::parameterIds)
    {
        const auto& parameter = parameterOf (processor, parameterId);
        values[parameterId] = parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    return values;
}

// Every parameter away from its default, so that a load or an initialise shows in each of them.
const Values offDefaultValues{
    { "delayMs", 800.0f },   { "feedback", 0.7f },        { "mix", 0.25f },
    { "sync", 0.0f },        { "division", 2.0f },        { "lock", 1.0f },
    { "lockSat", 0.3f },     { "lockRing", 120.0f },      { "filterType", 2.0f },
    { "filterHz", 1200.0f }, { "filterRes", 0.6f },       { "pingPong", 1.0f },
    { "width", 1.5f },       { "scDuck", 0.5f },          { "scAttack", 20.0f },
    { "scRelease", 400.0f }, { "scSource", 1.0f },        { "outGain", -3.0f },
    { "srcMute", 1.0f },     { "bypass", 1.0f },          { "filterEnv", 1.5f },
    { "lockJitter", 1.0f },  { "lockTimeOffset", 10.0f }, { "inGain", -12.0f },
};

void setValues (DelayProcessor& processor, const Values& values)
{
    for (const auto& [parameterId, value] : values)
        setValue (processor, parameterId.toRawUTF8(), value);
}

// Checks only the parameters listed in the map. The tolerance absorbs the float rounding of the
// trip through the 0 to 1 range.
void expectValues (DelayProcessor& processor, const Values& expected)
{
    for (const auto& [parameterId, value] : expected)
        EXPECT_NEAR (valueOf (processor, parameterId.toRawUTF8()), value, 1.0e-3f) << parameterId;
}

// The stored name is fixed and differs from the file names used in the tests, which shows whether
// a load takes the name from the file or from the attribute. The root tag can be changed to build
// a document that must be refused.
juce::String presetDocument (const juce::String& children, const juce::String& rootTag = "PARAMS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " vantrelPresetName=\"Stored Name\">" +
           children + "</" + rootTag + ">\n";
}

// The value is inserted as text without any check, so callers can build children with bad numbers
// such as "1.5x".
juce::String child (const juce::String& parameterId, const juce::String& value)
{
    return "<PARAM id=\"" + parameterId + "\" value=\"" + value + "\"/>";
}

// Directories are listed as well as files, so an unexpected folder shows up too. Sorting, ignoring
// case, makes the result independent of the order in which the file system returns entries.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());

    names.sort (true);
    return names;
}

// Keeps the order it is given and uses full paths, so a comparison shows both the sorting and
// which of the two folders a preset came from.
juce::StringArray fileNamesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (const auto& file : files)
        names.add (file.getFullPathName());

    return names;
}

class PresetLibraryTest : public ::testing::Test
{
protected:
    // The order matters: the user folder comes first and the factory folder second. Neither exists
    // on disk yet.
    PresetLibraryTest() { processor.presetFolders = { userFolder, factoryFolder }; }

    // Creates the folder on demand, so tests that never call this can still see what happens when
    // it is absent.
    juce::File writePreset (const juce::File& presetFolder, const juce::String& name,
                            const juce::String& text)
    {
        EXPECT_TRUE (presetFolder.createDirectory().wasOk());
        const auto file = presetFolder.getChildFile (name + kelvo::preset::fileExtension);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // A state unlike any preset: every value off its default, a name of its own and no undo history.
    void prepareDistinctState()
    {
        setValues (processor, offDefaultValues);
        processor.presetState.setPresetName ("Before", nullptr);
        // JUCE writes parameter changes into the state tree with a delay, and copyState forces
        // that now. Without it, the changes set above could reach the undo history after it was
        // cleared.
        processor.presetState.copyState();
        processor.undoManager.clearUndoHistory();
    }

    // Counterpart of prepareDistinctState. The empty undo history matters as much as the values: a
    // refused action must not leave a step that undoes nothing.
    void expectStateUnchanged()
    {
        expectValues (processor, offDefaultValues);
        EXPECT_EQ (processor.presetState.getPresetName(), "Before");
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    // Must stay the first member: both paths below are built from it, and it is destroyed last,
    // after the processor that uses them.
    kelvo::test::TemporaryFolder folder{ "kelvo-presets" };
    const juce::File userFolder = folder.getChildFile ("user");
    const juce::File factoryFolder = folder.getChildFile ("factory");
    DelayProcessor processor;
};

//==============================================================================
struct NumberCase
{
    const char* text;
    bool accepted;
};

// GoogleTest finds this by name and prints the text in place of the raw bytes of the struct.
void PrintTo (const NumberCase& testCase, std::ostream* out)
{
    *out << '"' << testCase.text << '"';
}

class DecimalNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P (DecimalNumberTest, AcceptsOnlyCompleteFiniteDecimals)
{
    EXPECT_EQ (kelvo::preset::isDecimalNumber (GetParam().text), GetParam().accepted)
        << "\"" << GetParam().text << "\"";
}

// Overflow is refused but underflow is not: 1e309 has no finite double, while 1e-400 simply
// becomes 0. 1.7976931348623157e308 is the largest finite double, so 1.8e308 just fails. A huge
// exponent on a zero mantissa is still 0 and passes. Whitespace is allowed around the number but
// not within it.
INSTANTIATE_TEST_SUITE_P (
    PresetValues, DecimalNumberTest,
    ::testing::Values (NumberCase{ "0", true }, NumberCase{ "-0", true }, NumberCase{ "+2", true },
                       NumberCase{ " 1.5\t", true }, NumberCase{ ".5", true }, NumberCase{ "1.", true },
                       NumberCase{ "1e3", true }, NumberCase{ "-2.5E+2", true }, NumberCase{ "7e-3", true },
                       NumberCase{ "1e-400", true }, NumberCase{ "0e99999999999999", true },
                       NumberCase{ "1.7976931348623157e308", true }, NumberCase{ "", false },
                       NumberCase{ "  ", false }, NumberCase{ ".", false }, NumberCase{ "-.", false },
                       NumberCase{ "1e", false }, NumberCase{ "1e+", false }, NumberCase{ "e5", false },
                       NumberCase{ "1.5x", false }, NumberCase{ "abc", false }, NumberCase{ "nan", false },
                       NumberCase{ "inf", false }, NumberCase{ "-inf", false }, NumberCase{ "1e309", false },
                       NumberCase{ "1.8e308", false }, NumberCase{ "1e99999999999999", false },
                       NumberCase{ "++1", false }, NumberCase{ "1..2", false }, NumberCase{ "1,5", false },
                       NumberCase{ "0x10", false }, NumberCase{ "1 2", false }));

//==============================================================================
TEST_F (PresetLibraryTest, ListMergesBothFoldersWithUserPresetsHidingFactoryOnesIgnoringCase)
{
    // The folder has to be absent at this point, or the check that listing creates it would prove
    // nothing.
    ASSERT_FALSE (userFolder.exists());
    EXPECT_TRUE (processor.getPresetFiles().isEmpty());
    EXPECT_TRUE (userFolder.isDirectory()) << "listing creates the user folder";
    EXPECT_FALSE (factoryFolder.exists()) << "the factory folder is never created";

    const auto userBright = writePreset (userFolder, "bright", presetDocument ({}));
    const auto userAlpha = writePreset (userFolder, "alpha", presetDocument ({}));
    writePreset (factoryFolder, "Bright", presetDocument ({}));
    writePreset (factoryFolder, "ALPHA", presetDocument ({}));
    const auto factoryBeta = writePreset (factoryFolder, "Beta", presetDocument ({}));
    const auto factoryGamma = writePreset (factoryFolder, "gamma", presetDocument ({}));
    // Two decoys: a file with another extension, and a directory whose name carries the preset
    // extension. Neither may be listed.
    ASSERT_TRUE (userFolder.getChildFile ("notes.txt").replaceWithText ("not a preset"));
    ASSERT_TRUE (factoryFolder.getChildFile ("folder.kelvopreset").createDirectory().wasOk());

    // Six presets give four entries, as "bright" hides "Bright" and "alpha" hides "ALPHA". The
    // order ignores case and mixes the folders: alpha, Beta, bright, gamma.
    EXPECT_EQ (fileNamesOf (processor.getPresetFiles()),
               fileNamesOf ({ userAlpha, factoryBeta, userBright, factoryGamma }));
}

//==============================================================================
TEST_F (PresetLibraryTest, SavingTheSameNameNumbersTheNewFileAndNamesThePresetAfterIt)
{
    processor.presetState.setPresetName ("Before", nullptr);

    ASSERT_TRUE (processor.savePreset ("My Preset").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "My Preset");
    ASSERT_TRUE (processor.savePreset ("My Preset").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "My Preset(2)");
    // A name that already ends in a number counts on from it, giving "My Preset(3)" and not "My
    // Preset(2)(2)".
    ASSERT_TRUE (processor.savePreset ("My Preset(2)").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "My Preset(3)");
    // The slash, colon and quotes are dropped, not replaced, and the outer spaces are trimmed,
    // while the space before "Wide" stays.
    ASSERT_TRUE (processor.savePreset ("  Dub/Echo: \"Wide\"  ").wasOk());
    EXPECT_EQ (processor.presetState.getPresetName(), "DubEcho Wide");

    EXPECT_EQ (fileNamesIn (userFolder),
               juce::StringArray ({ "DubEcho Wide.kelvopreset", "My Preset(2).kelvopreset",
                                    "My Preset(3).kelvopreset", "My Preset.kelvopreset" }));

    const auto second = juce::parseXML (userFolder.getChildFile ("My Preset(2).kelvopreset"));
    ASSERT_NE (second, nullptr);
    // The name inside the file must carry the number as well, not just the file name.
    EXPECT_EQ (second->getStringAttribute ("vantrelPresetName"), "My Preset(2)");
    // Compares the raw start of the file, so the CRLF line ends, the blank line and the place of
    // the name attribute are all fixed. Parsing the XML would hide a change in any of them.
    const juce::String header (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMS vantrelPresetName=\"My Preset\">\r\n");
    EXPECT_EQ (
        userFolder.getChildFile ("My Preset.kelvopreset").loadFileAsString().substring (0, header.length()),
        header);
}

TEST_F (PresetLibraryTest, SavedPresetLoadsBackEveryValueButTheLock)
{
    setValues (processor, offDefaultValues);
    ASSERT_TRUE (processor.savePreset ("Round Trip").wasOk());

    // Puts every value back to its default first, so the values checked below can only have come
    // from the file.
    processor.initialisePreset();
    ASSERT_TRUE (processor.loadPreset (userFolder.getChildFile ("Round Trip.kelvopreset")));

    auto expected = offDefaultValues;
    // The preset was saved with lock at 1, but a load always leaves the lock off.
    expected["lock"] = 0.0f;
    expectValues (processor, expected);
    EXPECT_EQ (processor.presetState.getPresetName(), "Round Trip");
}

TEST_F (PresetLibraryTest, NameWithNothingUsableIsRejectedWithoutWritingAnything)
{
    processor.presetState.setPresetName ("Before", nullptr);

    // Each of these is empty once unusable characters and outer spaces are gone, which must be
    // reported before anything touches the disk.
    for (const auto* name : { "", "   \t ", "?*:|", " ? / ? " })
    {
        const auto result = processor.savePreset (name);
        EXPECT_EQ (result.getErrorMessage(), "Enter a preset name.") << "\"" << name << "\"";
    }

    EXPECT_TRUE (fileNamesIn (userFolder).isEmpty());
    EXPECT_EQ (processor.presetState.getPresetName(), "Before");
}

// The folder comes from a function because the temporary root exists only once the fixture has
// been built.
struct FailedSaveCase
{
    const char* what;
    std::function<juce::File (const juce::File& root)> makeFolder;
    juce::String name;
    const char* message;
};

TEST_F (PresetLibraryTest, FailedSaveLeavesStateNameAndFilesUnchanged)
{
    // 128 two-byte characters fit the cleaned-name limit but not a file system's 255-byte names.
    const auto tooLongForAFileName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128);

    // The first case fails on the folder itself, the second only when writing: 128 characters of
    // two bytes make 256 bytes, one over the limit even before the extension is added.
    const std::vector<FailedSaveCase> cases{
        { "the folder path is a file",
          [] (const juce::File& root)
          {
              const auto file = root.getChildFile ("occupied");
              EXPECT_TRUE (file.replaceWithText ("a file where the folder should be"));
              return file;
          },
          "Any Name", "Could not open the preset folder." },
        { "the file cannot be written",
          [] (const juce::File& root)
          {
              const auto presets = root.getChildFile ("presets");
              EXPECT_TRUE (presets.createDirectory().wasOk());
              return presets;
          },
          tooLongForAFileName, "Could not save the preset. Check the folder and available disk space." },
    };

    prepareDistinctState();

    for (const auto& testCase : cases)
    {
        // Runs before the two snapshots below, since it creates entries of its own that would
        // otherwise count as leftovers of the save.
        const auto presetFolder = testCase.makeFolder (folder.root);
        const auto filesBefore = fileNamesIn (folder.root);
        const auto folderFilesBefore = fileNamesIn (presetFolder);

        // Calls the state's own savePreset, which takes the folder as an argument, so each case
        // can bring its own.
        const auto result =
            processor.presetState.savePreset (presetFolder, testCase.name, kelvo::preset::fileExtension);

        EXPECT_EQ (result.getErrorMessage(), testCase.message) << testCase.what;
        EXPECT_EQ (fileNamesIn (folder.root), filesBefore) << testCase.what;
        EXPECT_EQ (fileNamesIn (presetFolder), folderFilesBefore) << testCase.what;
        // The state is prepared once, before the loop, so each case also relies on the one before
        // it having changed nothing.
        expectStateUnchanged();
    }
}

//==============================================================================
struct InvalidFileCase
{
    const char* what;
    juce::String text;
};

void PrintTo (const InvalidFileCase& testCase, std::ostream* out)
{
    *out << testCase.what;
}

// PresetLibraryTest is already a test fixture, so only the parameter interface is added here;
// TestWithParam would bring in a second Test base.
class InvalidPresetFileTest : public PresetLibraryTest, public ::testing::WithParamInterface<InvalidFileCase>
{
};

// GoogleTest accepts only letters, digits and underscores in these names, so "non-numeric" becomes
// "non_numeric". The descriptions must stay distinct after this replacement.
std::string caseName (const ::testing::TestParamInfo<InvalidFileCase>& testCase)
{
    return juce::String (testCase.param.what)
        .replaceCharacter (' ', '_')
        .replaceCharacter ('-', '_')
        .toStdString();
}

// The valid first child sets feedback to 0.9 while the prepared state holds 0.7, so a load that
// applied children one by one before checking the whole file would be caught here.
TEST_P (InvalidPresetFileTest, IsRejectedAsAWholeAndChangesNothing)
{
    prepareDistinctState();
    const auto file = writePreset (userFolder, "Broken", GetParam().text);

    EXPECT_FALSE (processor.loadPreset (file)) << GetParam().what;
    expectStateUnchanged();
}

// Each file starts with a valid child, which must not be applied either.
const auto validFirst = child ("feedback", "0.9");

// An unknown ID alone is no reason to refuse a file, as the "noSuchParameter" child in a later
// test shows, but its value must still be a proper number.
INSTANTIATE_TEST_SUITE_P (
    PresetFiles, InvalidPresetFileTest,
    ::testing::Values (
        InvalidFileCase{ "duplicate id",
                         presetDocument (validFirst + child ("mix", "0.2") + child ("mix", "0.3")) },
        InvalidFileCase{ "missing value", presetDocument (validFirst + "<PARAM id=\"mix\"/>") },
        InvalidFileCase{ "missing id", presetDocument (validFirst + "<PARAM value=\"0.2\"/>") },
        InvalidFileCase{ "empty id", presetDocument (validFirst + child ("", "0.2")) },
        InvalidFileCase{ "non-numeric", presetDocument (validFirst + child ("mix", "abc")) },
        InvalidFileCase{ "trailing text", presetDocument (validFirst + child ("mix", "1.5x")) },
        InvalidFileCase{ "nan", presetDocument (validFirst + child ("mix", "nan")) },
        InvalidFileCase{ "inf", presetDocument (validFirst + child ("mix", "inf")) },
        InvalidFileCase{ "exponent without digits", presetDocument (validFirst + child ("mix", "1e")) },
        InvalidFileCase{ "lone point", presetDocument (validFirst + child ("mix", ".")) },
        InvalidFileCase{ "empty value", presetDocument (validFirst + child ("mix", "")) },
        InvalidFileCase{ "too large for a double", presetDocument (validFirst + child ("mix", "1e400")) },
        InvalidFileCase{ "unknown id with bad value", presetDocument (validFirst + child ("later", "x")) },
        InvalidFileCase{ "wrong root", presetDocument (validFirst, "STATE") },
        InvalidFileCase{ "malformed XML", "<PARAMS><PARAM id=\"mix\" value=\"0.2\"" },
        InvalidFileCase{ "empty file", "" }),
    caseName);

TEST_F (PresetLibraryTest, MissingFileIsNotLoaded)
{
    prepareDistinctState();
    EXPECT_FALSE (processor.loadPreset (userFolder.getChildFile ("Nowhere.kelvopreset")));
    expectStateUnchanged();
}

//==============================================================================
TEST_F (PresetLibraryTest, LoadSetsMissingParametersToDefaultsUnlocksAndIsOneUndoStep)
{
    prepareDistinctState();
    // Each child tests one rule: spaces around 0.8 are accepted, a stored lock is ignored, 1e300
    // is a valid double and is cut to the 4000 ms maximum, and an unknown ID with a good value is
    // skipped.
    const auto file = writePreset (userFolder, "Sparse",
                                   presetDocument (child ("feedback", " 0.8 ") + child ("lock", "1") +
                                                   child ("delayMs", "1e300") + child ("division", "3") +
                                                   child ("noSuchParameter", "5")));

    // Counts change gestures, which tell the host where an automated edit begins and ends. The two
    // empty overrides are there because the listener interface requires them.
    struct GestureCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
        int begun = 0, ended = 0;
    } gestures;

    processor.addListener (&gestures);
    ASSERT_TRUE (processor.loadPreset (file));
    // The listener is a local object, so it must be detached before it goes out of scope. Doing it
    // here also keeps the undo below out of the counts.
    processor.removeListener (&gestures);

    // Everything not named in the file is expected at its default, lock included, although the
    // prepared state had moved all of it.
    auto expected = defaultValuesOf (processor);
    expected["feedback"] = 0.8f;
    expected["delayMs"] = 4000.0f;
    expected["division"] = 3.0f;
    expectValues (processor, expected);
    EXPECT_EQ (valueOf (processor, kelvo::id::inGain), 0.0f) << "a preset without input gain loads at 0 dB";
    // The name comes from the file name, not from the "Stored Name" attribute inside the document.
    EXPECT_EQ (processor.presetState.getPresetName(), "Sparse");
    // There is one gesture for each parameter, including those the file does not mention.
    EXPECT_EQ (gestures.begun, (int) kelvo::parameterIds.size());
    EXPECT_EQ (gestures.ended, (int) kelvo::parameterIds.size());

    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Load preset");
    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, offDefaultValues);
    EXPECT_EQ (processor.presetState.getPresetName(), "Before");
    // Nothing is left after one undo, so values and name were recorded together as a single step.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (PresetLibraryTest, InitialiseRestoresDefaultsAndOneUndoBringsTheStateBack)
{
    prepareDistinctState();

    processor.initialisePreset();

    expectValues (processor, defaultValuesOf (processor));
    EXPECT_EQ (processor.presetState.getPresetName(), "INIT");
    // The description differs from that of a load, so the two actions can be told apart in the
    // undo history.
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Initialise preset");

    ASSERT_TRUE (processor.undoManager.undo());
    expectValues (processor, offDefaultValues);
    EXPECT_EQ (processor.presetState.getPresetName(), "Before");
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (PresetLibraryTest, EditAfterALoadIsItsOwnUndoStep)
{
    prepareDistinctState();
    ASSERT_TRUE (
        processor.loadPreset (writePreset (userFolder, "Base", presetDocument (child ("mix", "0.6")))));

    setValue (processor, kelvo::id::mix, 0.1f);
    // Pushes the edit into the state tree at once, so that the undo below finds it in the history.
    processor.presetState.copyState();

    ASSERT_TRUE (processor.undoManager.undo());
    // Undo stops at the loaded 0.6. A result of 0.25 would mean that the edit had merged with the
    // load and both were undone.
    EXPECT_NEAR (valueOf (processor, kelvo::id::mix), 0.6f, 1.0e-3f);
    EXPECT_EQ (processor.presetState.getPresetName(), "Base");
}

TEST_F (PresetLibraryTest, PresetFileNamedInitLoadsAsAnInitialise)
{
    prepareDistinctState();
    ASSERT_TRUE (
        processor.loadPreset (writePreset (factoryFolder, "INIT", presetDocument (child ("mix", "0.3")))));

    EXPECT_EQ (processor.presetState.getPresetName(), "INIT");
    // Only the name and the undo description follow an initialise. The values still come from the
    // file, so mix ends at 0.3 and not at its default.
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Initialise preset");
    EXPECT_NEAR (valueOf (processor, kelvo::id::mix), 0.3f, 1.0e-3f);
}
} // namespace
