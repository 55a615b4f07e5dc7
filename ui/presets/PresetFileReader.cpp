// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presets/PresetFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ovk::ui
{
namespace
{
// Closes the descriptor on every path out.
struct FileDescriptor
{
    explicit FileDescriptor(int descriptor) noexcept : fd(descriptor) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd;
};

bool startsWithAt(juce::String::CharPointerType p, const char* text)
{
    for (; *text != 0; ++text, ++p)
        if (*p != static_cast<juce::juce_wchar>(*text))
            return false;
    return true;
}

bool startsWithAtIgnoringCase(juce::String::CharPointerType p, const char* text)
{
    for (; *text != 0; ++text, ++p)
        if (juce::CharacterFunctions::toUpperCase(*p) != juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(*text)))
            return false;
    return true;
}

// Moves p past the first occurrence of the terminator; false when the text ends first.
bool skipPast(juce::String::CharPointerType& p, const char* terminator)
{
    for (; ! p.isEmpty(); ++p)
    {
        if (startsWithAt(p, terminator))
        {
            for (auto* t = terminator; *t != 0; ++t)
                ++p;
            return true;
        }
    }
    return false;
}
} // namespace

bool PresetFileReader::readRegularFile(const juce::File& file, juce::int64 maxSize, juce::MemoryBlock& contents)
{
    contents.reset();

    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    // Non-blocking, so that opening a FIFO never waits for a writer; the type is checked
    // on the open descriptor, so a file swapped after a check by name cannot slip through.
    FileDescriptor descriptor { ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
    if (descriptor.fd < 0)
        return false;

    struct stat info {};
    if (::fstat(descriptor.fd, &info) != 0 || ! S_ISREG(info.st_mode) || info.st_size > maxSize)
        return false;

    // The size may change while we read: read up to one byte past the cap to notice growth.
    const auto capacity = static_cast<size_t>(maxSize) + 1;
    contents.setSize(static_cast<size_t>(info.st_size) + 1, false);
    size_t total = 0;

    for (;;)
    {
        if (total == contents.getSize())
        {
            if (contents.getSize() >= capacity)
                return false;
            contents.setSize(juce::jmin(capacity, contents.getSize() * 2 + 1), false);
        }

        const auto got = ::read(descriptor.fd, static_cast<char*>(contents.getData()) + total, contents.getSize() - total);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }

    if (total > static_cast<size_t>(maxSize))
        return false;

    contents.setSize(total, false);
    return true;
}

bool PresetFileReader::isRefusedText(const juce::String& text)
{
    juce::StringArray openTags;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWithAt(p, "<!--"))
        {
            if (! skipPast(p, "-->"))
                return true;
            continue;
        }
        if (startsWithAt(p, "<![CDATA["))
        {
            if (! skipPast(p, "]]>"))
                return true;
            continue;
        }
        if (startsWithAtIgnoringCase(p, "<!DOCTYPE") || startsWithAtIgnoringCase(p, "<!ENTITY"))
            return true;
        if (startsWithAt(p, "<?"))
        {
            if (! skipPast(p, "?>"))
                return true;
            continue;
        }
        if (startsWithAt(p, "<!"))
        {
            // Any other declaration: nothing of ours writes one.
            return true;
        }

        const bool closing = startsWithAt(p, "</");
        p += closing ? 2 : 1;

        // The tag's name runs to white space, "/" or ">".
        juce::String name;
        {
            const auto start = p;
            while (! p.isEmpty() && ! p.isWhitespace() && *p != '/' && *p != '>')
                ++p;
            name = juce::String(start, p);
        }

        // The tag runs to the first ">" outside a quoted attribute value.
        juce::juce_wchar quote = 0;
        juce::juce_wchar previous = 0;
        for (; ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                break;
            }
            previous = c;
        }
        if (p.isEmpty())
            return true; // cut short
        ++p;

        if (closing)
        {
            // The framework's parser takes any closing tag for the open one; a file cut
            // short or spliced shows up here.
            if (openTags.isEmpty() || openTags[openTags.size() - 1] != name)
                return true;
            openTags.remove(openTags.size() - 1);
        }
        else if (previous != '/')
        {
            if (openTags.size() >= maxElementDepth)
                return true;
            openTags.add(name);
        }
    }

    return ! openTags.isEmpty();
}

std::unique_ptr<juce::XmlElement> PresetFileReader::parseText(const juce::String& text)
{
    if (text.isEmpty() || isRefusedText(text))
        return nullptr;

    // A document made from text has no input source, so it never opens another file.
    juce::XmlDocument document(text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> PresetFileReader::read(const juce::File& file, Kind kind)
{
    juce::MemoryBlock contents;
    const auto cap = kind == Kind::bank ? maxBankFileSize : maxPresetFileSize;
    if (! readRegularFile(file, cap, contents))
        return nullptr;

    // Decoded as the framework decodes a file it parses itself: UTF-8 or UTF-16 by their
    // byte-order marks, else UTF-8.
    juce::MemoryInputStream stream(contents, false);
    return parseText(stream.readEntireStreamAsString());
}
} // namespace ovk::ui
