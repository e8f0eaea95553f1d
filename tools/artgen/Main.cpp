// artgen: renders the editor's photographic images into resources/graphics, prints
// letter outlines for the vector artwork and writes preview renders for review.
//
//   artgen photos <graphics folder>
//   artgen outline <font file> <cap height> <tracking> <text>
//   artgen vectors <repository root>
//   artgen preview <output folder>

#include "Outlines.h"
#include "Photos.h"
#include "Previews.h"
#include "Vectors.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Every image is rendered before the first is written, so a run holds all of them in memory at
// once. The first file that cannot be written ends the run with 1; those before it have already
// been replaced.
int writePhotos (const juce::File& folder)
{
    for (const auto& file : artgen::renderAllPhotos())
    {
        const auto png = artgen::encodePng (file.image);
        const auto target = folder.getChildFile (file.name);

        if (!target.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "cannot write " << target.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.name << ": " << png.getSize() << " bytes\n";
    }

    return 0;
}

// Relies on main having checked for six arguments: args[0] is the program itself, so the font file
// is args[2] and the text args[5].
int printOutline (const juce::StringArray& args)
{
    juce::MemoryBlock data;

    if (!juce::File (args[2]).loadFileAsData (data))
    {
        std::cerr << "cannot read " << args[2] << "\n";
        return 1;
    }

    const artgen::TextStyle style{ juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()),
                                   args[3].getFloatValue(), args[4].getFloatValue() };
    // The baseline lies at y = 0 and y grows downwards, so capitals have negative y; the printed
    // bounds tell how far to move them.
    const auto path = artgen::textOutline (style, args[5], 0.0f, 0.0f);
    const auto bounds = path.getBounds();
    std::cout << "<!-- bounds " << bounds.toString() << " -->\n" << artgen::svgPathData (path) << "\n";
    return 0;
}

// Exit code 2 marks a wrong command line, where the functions above return 1 for a file they could
// not read or write.
int usage()
{
    std::cerr << "usage: artgen photos <folder> | outline <font> <cap height> <tracking> <text>"
                 " | vectors <root> | preview <folder>\n";
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    // Declared first so that it is destroyed last, after the fonts and images the commands use.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 0; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // The count includes the program name. getChildFile takes an absolute path as it stands.
    if (args.size() == 3 && args[1] == "photos")
        return writePhotos (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

    if (args.size() == 6 && args[1] == "outline")
        return printOutline (args);

    if (args.size() == 3 && args[1] == "vectors")
        return artgen::writeVectors (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

    if (args.size() == 3 && args[1] == "preview")
        return artgen::writePreviews (juce::File::getCurrentWorkingDirectory().getChildFile (args[2]));

    return usage();
}
