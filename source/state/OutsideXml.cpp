#include "state/OutsideXml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace kelvo::outsidexml
{
namespace
{
    constexpr std::string_view byteOrderMark{ "\xEF\xBB\xBF" };
    constexpr auto notFound = std::string_view::npos;

    // The magic number that starts a block of AudioProcessor::copyXmlToBinary.
    constexpr juce::uint32 hostStateMagic = 0x21324356;

    // Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF, and no NUL,
    // which would end the text early for JUCE.
    bool isValidUtf8 (std::string_view text)
    {
        for (size_t i = 0; i < text.size();)
        {
            const auto lead = (unsigned char) text[i];

            if (lead == 0)
                return false;

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t continuationBytes = 0;
            std::uint32_t codePoint = 0, smallest = 0;

            if ((lead & 0xe0) == 0xc0)
                continuationBytes = 1, codePoint = lead & 0x1fu, smallest = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                continuationBytes = 2, codePoint = lead & 0x0fu, smallest = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                continuationBytes = 3, codePoint = lead & 0x07u, smallest = 0x10000;
            else
                return false;

            if (text.size() - i <= continuationBytes)
                return false;

            for (size_t k = 1; k <= continuationBytes; ++k)
            {
                const auto next = (unsigned char) text[i + k];

                if ((next & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += continuationBytes + 1;
        }

        return true;
    }

    bool isXmlWhiteSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // Where the elements start: after a byte order mark, white space and the XML declaration;
    // notFound when the declaration is not closed.
    size_t endOfProlog (std::string_view text)
    {
        size_t i = text.starts_with (byteOrderMark) ? byteOrderMark.size() : 0;

        while (i < text.size() && isXmlWhiteSpace (text[i]))
            ++i;

        if (!text.substr (i).starts_with ("<?xml"))
            return i;

        const auto end = text.find ("?>", i);
        return end == notFound ? notFound : end + 2;
    }

    // The '>' that closes the tag whose name starts at `from`, skipping quoted attribute values;
    // notFound when there is none or a '<' comes first. XML allows no '<' inside an attribute
    // value either: where quotes do not pair as JUCE's parser pairs them, a "<?" that looks
    // quoted here would be element content there, where the parser never returns.
    size_t endOfTag (std::string_view text, size_t from)
    {
        char quote = 0;

        for (auto i = from; i < text.size(); ++i)
        {
            const auto c = text[i];

            if (c == '<')
                return notFound;

            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                return i;
        }

        return notFound;
    }

    // Just after the first `marker` at or after `from`; notFound when there is none.
    size_t skipPast (std::string_view text, std::string_view marker, size_t from)
    {
        const auto found = text.find (marker, from);
        return found == notFound ? notFound : found + marker.size();
    }

    // Just after the tag whose name starts at `from`; notFound when it never closes.
    size_t skipTag (std::string_view text, size_t from)
    {
        const auto end = endOfTag (text, from);
        return end == notFound ? notFound : end + 1;
    }

    // Just after the open tag whose name starts at `from`, counting it into the depth unless it
    // closes itself; notFound when the tag never closes or nests too deep.
    size_t skipOpenTag (std::string_view text, size_t from, int& depth)
    {
        const auto end = skipTag (text, from);

        if (end == notFound || (text[end - 2] != '/' && ++depth > maximumDepth))
            return notFound;

        return end;
    }

    // Walks the markup after the prolog. Comments and CDATA sections are skipped whole; any
    // other "<?" or "<!" is refused, as is a tag, comment or section that never closes, a '<'
    // inside a tag and a close tag without an open one.
    bool hasSafeMarkup (std::string_view text)
    {
        auto i = endOfProlog (text);
        int depth = 0;

        if (i == notFound)
            return false;

        for (i = text.find ('<', i); i != notFound; i = text.find ('<', i))
        {
            const auto rest = text.substr (i);

            if (rest.starts_with ("<!--"))
                i = skipPast (text, "-->", i + 4);
            else if (rest.starts_with ("<![CDATA["))
                i = skipPast (text, "]]>", i + 9);
            else if (rest.starts_with ("<?") || rest.starts_with ("<!"))
                return false;
            else if (rest.starts_with ("</"))
                i = --depth < 0 ? notFound : skipTag (text, i + 2);
            else
                i = skipOpenTag (text, i + 1, depth);

            if (i == notFound)
                return false;
        }

        return true;
    }

    // The value of the character reference whose digits start at `from` (after "&#" or "&#x"),
    // and where its ';' is; nothing unless there is at least one digit and then the ';'.
    std::optional<std::pair<std::uint32_t, size_t>> readCharacterReference (std::string_view text,
                                                                            size_t from, int base)
    {
        std::uint32_t value = 0;
        auto i = from;

        for (; i < text.size() && i - from < 8; ++i)
        {
            const auto c = (char) std::tolower ((unsigned char) text[i]);
            const auto digit =
                c >= '0' && c <= '9' ? c - '0' : (base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);

            if (digit < 0)
                break;

            value = value * (std::uint32_t) base + (std::uint32_t) digit;
        }

        if (i == from || i >= text.size() || text[i] != ';')
            return std::nullopt;

        return std::pair (value, i);
    }

    // What a numeric reference may name: JUCE writes the control characters of a name as "&#1;"
    // and the like, so those stay; a NUL would end JUCE's string, and a surrogate half or a
    // number beyond Unicode is no character at all.
    bool isReferableCharacter (std::uint32_t c)
    {
        return c != 0 && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff);
    }

    // Every '&' starts a complete reference: "&name;" or "&#digits;" / "&#xhex;" naming a character. JUCE's
    // parser reads past the end of the text on one left open ("&#x" at the end) and would put a NUL or half a
    // surrogate pair into a string.
    bool hasCompleteReferences (std::string_view text)
    {
        for (auto i = text.find ('&'); i != notFound; i = text.find ('&', i + 1))
        {
            if (i + 1 < text.size() && text[i + 1] == '#')
            {
                const auto hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
                const auto reference = readCharacterReference (text, i + (hex ? 3 : 2), hex ? 16 : 10);

                if (!reference.has_value() || !isReferableCharacter (reference->first))
                    return false;

                continue;
            }

            auto end = i + 1;
            while (end < text.size() && end - i <= 32 &&
                   (std::isalnum ((unsigned char) text[end]) || text[end] == '_'))
                ++end;

            if (end == i + 1 || end >= text.size() || text[end] != ';')
                return false;
        }

        return true;
    }

    // An attribute may appear once per element. JUCE's parser keeps every copy, and a tree made
    // from the element reads the first while a save writes the last: a host state with two
    // values for a parameter would play one and save the other.
    bool repeatsAnAttribute (const juce::XmlElement& element)
    {
        std::set<juce::String> names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (!names.insert (element.getAttributeName (i)).second)
                return true;

        for (const auto* child : element.getChildIterator())
            if (repeatsAnAttribute (*child))
                return true;

        return false;
    }
} // namespace

bool isSafeToParse (const char* text, size_t length)
{
    if (length > maximumBytes)
        return false;

    const std::string_view view (text, length);
    return isValidUtf8 (view) && hasSafeMarkup (view) && hasCompleteReferences (view);
}

std::unique_ptr<juce::XmlElement> parse (const char* text, size_t length)
{
    if (!isSafeToParse (text, length))
        return {};

    // JUCE's parser takes a byte order mark for text before the document.
    std::string_view view (text, length);

    if (view.starts_with (byteOrderMark))
        view.remove_prefix (byteOrderMark.size());

    auto document = juce::parseXML (juce::String::fromUTF8 (view.data(), (int) view.size()));

    if (document != nullptr && repeatsAnAttribute (*document))
        return {};

    return document;
}

std::unique_ptr<juce::XmlElement> parseHostState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != hostStateMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return {};

    // Looking no further than one byte past the limit is enough to refuse a text that is too long.
    const auto* text = static_cast<const char*> (data) + 8;
    const auto available = (size_t) std::min (sizeInBytes - 8, storedLength);
    const auto* end = text + std::min (available, maximumBytes + 1);
    return parse (text, (size_t) (std::find (text, end, '\0') - text));
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (!in.openedOk())
        return {};

    // One byte more than the limit is enough to tell that a file is too large.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maximumBytes + 1);
    return parse (static_cast<const char*> (data.getData()), data.getSize());
}
} // namespace kelvo::outsidexml
