#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::test
{
// A fresh, empty folder under the system's temporary directory, removed with everything in it.
// The name is unique per instance: CTest runs the test cases as parallel processes.
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "kelvo-test")
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (prefix + "-" + juce::Uuid().toDashedString()))
    {
        [[maybe_unused]] const auto created = root.createDirectory();
    }

    ~TemporaryFolder() { root.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    juce::File getChildFile (const juce::String& path) const { return root.getChildFile (path); }

    const juce::File root;
};
} // namespace kelvo::test
