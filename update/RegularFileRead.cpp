#include "update/RegularFileRead.h"

#if JUCE_MAC || JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace Ltc
{

#if JUCE_MAC || JUCE_LINUX || JUCE_BSD

namespace
{
    bool isRegularFile (const char* path)
    {
        struct stat info {};
        return ::stat (path, &info) == 0 && S_ISREG (info.st_mode);
    }

    // Closes the descriptor whichever way the read ends.
    struct Descriptor
    {
        int fd;
        ~Descriptor() { if (fd >= 0) ::close (fd); }
    };
}

std::optional<juce::MemoryBlock> readSmallRegularFile (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();

    // Checked before opening, since opening some devices acts on them; and
    // again on what was opened, in case the path changed in between. Opening
    // without blocking keeps a FIFO that slipped through from waiting.
    if (! isRegularFile (path.toRawUTF8()))
        return {};

    const Descriptor d { ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) };
    struct stat info {};

    if (d.fd < 0 || ::fstat (d.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return {};

    juce::MemoryBlock content (maxBytes + 1);
    size_t total = 0;

    while (total <= maxBytes)
    {
        const auto n = ::read (d.fd, static_cast<char*> (content.getData()) + total, maxBytes + 1 - total);

        if (n == 0)
            break;

        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return {};
        }

        total += (size_t) n;
    }

    if (total > maxBytes)
        return {};

    content.setSize (total);
    return content;
}

#else

std::optional<juce::MemoryBlock> readSmallRegularFile (const juce::File& file, size_t maxBytes)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return {};

    juce::MemoryBlock content;
    const auto numRead = in.readIntoMemoryBlock (content, (ssize_t) maxBytes + 1);

    if (numRead > maxBytes)
        return {};

    return content;
}

#endif

} // namespace Ltc
