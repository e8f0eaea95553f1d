#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace kelvo::outsidexml
{
// XML that comes from outside the plug-in (a host's saved state, a preset file) is checked
// before JUCE's parser sees it: the 7.0.5 parser never returns on a processing instruction
// inside element content, reads past the end of its text on invalid UTF-8 and recurses once
// per level of nesting. The states and presets the plug-in writes are a few kilobytes, two
// levels deep, with no processing instruction but the XML declaration and no DTD.
inline constexpr size_t maximumBytes = 1 << 20;
inline constexpr int maximumDepth = 32;

// True when the text is within the size limit, is valid UTF-8 without NUL characters, holds
// no processing instruction but a leading XML declaration, no DTD or other declaration, no
// unterminated comment, CDATA section or tag, no '<' inside a tag or its attribute values, no
// close tag without an open one, no '&' but complete references (a numeric one to a character other than
// NUL), and nests elements at most maximumDepth deep.
bool isSafeToParse (const char* text, size_t length);

// The document in the text when isSafeToParse passes, JUCE can parse it and no element repeats
// an attribute, else null.
std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length);

// AudioProcessor::getXmlFromBinary with the check: the same block layout (magic number,
// length, text), and the text up to its first NUL, as JUCE reads it.
std::unique_ptr<juce::XmlElement> parseHostState (const void* data, int sizeInBytes);

// juce::parseXML (file) with the check; a file larger than the limit is not read at all.
// A UTF-8 byte order mark at the start is allowed.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
} // namespace kelvo::outsidexml
