#pragma once

// Test-side OSC peers, independent of the framework's OSC code: a raw UDP
// socket on 127.0.0.1, a byte-level OSC encoder and strict decoder, the
// liblo-tools programs (oscsend, oscdump) as child processes, and a bridge
// built the way the standalone application builds it.

#include "engine/PluginProcessor.h"
#include "osc/OscManager.h"
#include "support/MessageLoop.h"
#include "support/ProcessorHarness.h"

#include <juce_events/juce_events.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace OscPeer
{
using Bytes = std::string;

// Generous timeouts: the sanitizer tree is many times slower.
inline constexpr int kDeliveryTimeoutMs = 20000;

//==============================================================================
// OSC 1.0 encoding, written out by hand so hostile packets can be shaped freely.
inline Bytes oscString (const std::string& s)
{
    Bytes out (s);
    out.push_back ('\0');
    while (out.size() % 4 != 0)
        out.push_back ('\0');
    return out;
}

inline Bytes oscInt (int32_t v)
{
    const auto u = (uint32_t) v;
    return Bytes { (char) (u >> 24), (char) (u >> 16), (char) (u >> 8), (char) u };
}

inline Bytes oscFloat (float f)
{
    uint32_t u;
    std::memcpy (&u, &f, 4);
    return oscInt ((int32_t) u);
}

struct Arg
{
    char type;
    Bytes data;
};

inline Arg i (int32_t v) { return { 'i', oscInt (v) }; }
inline Arg f (float v) { return { 'f', oscFloat (v) }; }
inline Arg s (const std::string& v) { return { 's', oscString (v) }; }

inline Bytes message (const std::string& address, const std::vector<Arg>& args = {})
{
    std::string tags (",");
    Bytes data;
    for (const auto& a : args)
    {
        tags.push_back (a.type);
        data += a.data;
    }
    return oscString (address) + oscString (tags) + data;
}

inline Bytes bundle (const std::vector<Bytes>& elements)
{
    Bytes out = oscString ("#bundle") + oscInt (0) + oscInt (1);
    for (const auto& e : elements)
        out += oscInt ((int32_t) e.size()) + e;
    return out;
}

//==============================================================================
// Strict decoder of one datagram holding one message, printed the way oscdump
// prints it: address, type tags, then each argument ("%d", "%f" or quoted text).
// Anything that is not exactly one well-formed message gives "<malformed>".
inline std::string describeDatagram (const Bytes& d)
{
    size_t pos = 0;
    auto readString = [&] (std::string& out) -> bool
    {
        const auto end = d.find ('\0', pos);
        if (end == Bytes::npos)
            return false;
        out = d.substr (pos, end - pos);
        pos = (end + 4) & ~(size_t) 3;
        return pos <= d.size();
    };
    auto readWord = [&] (uint32_t& out) -> bool
    {
        if (pos + 4 > d.size())
            return false;
        out = ((uint32_t) (uint8_t) d[pos] << 24) | ((uint32_t) (uint8_t) d[pos + 1] << 16)
            | ((uint32_t) (uint8_t) d[pos + 2] << 8) | (uint32_t) (uint8_t) d[pos + 3];
        pos += 4;
        return true;
    };

    std::string address, tags;
    if (d.empty() || d[0] != '/' || ! readString (address) || ! readString (tags) || tags.empty() || tags[0] != ',')
        return "<malformed>";

    std::ostringstream text;
    text << address << ' ' << tags.substr (1);

    for (size_t t = 1; t < tags.size(); ++t)
    {
        uint32_t word = 0;
        std::string str;
        switch (tags[t])
        {
            case 'i':
                if (! readWord (word)) return "<malformed>";
                text << ' ' << (int32_t) word;
                break;
            case 'f':
            {
                if (! readWord (word)) return "<malformed>";
                float value;
                std::memcpy (&value, &word, 4);
                text << ' ' << juce::String (value, 6).toStdString();
                break;
            }
            case 's':
                if (! readString (str)) return "<malformed>";
                text << " \"" << str << '"';
                break;
            default:
                return "<malformed>";
        }
    }

    return pos == d.size() ? text.str() : "<malformed>";
}

//==============================================================================
// A plain UDP socket on 127.0.0.1 (no SO_REUSEADDR), for sending crafted
// datagrams and for reading what the bridge sends.
class UdpSocket
{
public:
    explicit UdpSocket (int port = 0, const char* address = "127.0.0.1")
    {
        fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        a.sin_addr.s_addr = ::inet_addr (address);
        bound = fd >= 0 && ::bind (fd, (sockaddr*) &a, sizeof (a)) == 0;
        int size = 4 << 20;
        if (fd >= 0)
            ::setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof (size));
    }

    ~UdpSocket()
    {
        if (fd >= 0)
            ::close (fd);
    }

    UdpSocket (const UdpSocket&) = delete;
    UdpSocket& operator= (const UdpSocket&) = delete;

    bool isBound() const { return bound; }

    int port() const
    {
        sockaddr_in a {};
        socklen_t len = sizeof (a);
        return ::getsockname (fd, (sockaddr*) &a, &len) == 0 ? ntohs (a.sin_port) : -1;
    }

    bool sendTo (int targetPort, const Bytes& data) const
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) targetPort);
        a.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        return ::sendto (fd, data.data(), data.size(), 0, (sockaddr*) &a, sizeof (a)) == (ssize_t) data.size();
    }

    struct Datagram
    {
        Bytes data;
        std::string fromAddress;
        int fromPort;
    };

    // Everything that has arrived, waiting up to waitMs for the first datagram.
    std::vector<Datagram> receiveAll (int waitMs = 0) const
    {
        std::vector<Datagram> result;
        std::vector<char> buffer (70000);
        for (;;)
        {
            pollfd p { fd, POLLIN, 0 };
            if (::poll (&p, 1, result.empty() ? waitMs : 0) <= 0)
                return result;
            sockaddr_in from {};
            socklen_t len = sizeof (from);
            const auto n = ::recvfrom (fd, buffer.data(), buffer.size(), 0, (sockaddr*) &from, &len);
            if (n < 0)
                return result;
            result.push_back ({ Bytes (buffer.data(), (size_t) n), ::inet_ntoa (from.sin_addr), ntohs (from.sin_port) });
        }
    }

    std::vector<std::string> receiveDescribed (int waitMs = 0) const
    {
        std::vector<std::string> lines;
        for (const auto& d : receiveAll (waitMs))
            lines.push_back (describeDatagram (d.data));
        return lines;
    }

private:
    int fd = -1;
    bool bound = false;
};

// A UDP port on 127.0.0.1 that was free a moment ago.
inline int freeUdpPort()
{
    UdpSocket probe;
    return probe.port();
}

//==============================================================================
// Socket descriptors this process holds right now (from /proc/self/fd), and
// those of them that are UDP sockets with a local port (from /proc/net/udp).
// A socket the bridge opened shows up here whatever its port.
inline std::set<unsigned long> socketsOfThisProcess()
{
    std::set<unsigned long> ours;
    if (auto* dir = ::opendir ("/proc/self/fd"))
    {
        while (auto* entry = ::readdir (dir))
        {
            char target[256] = {};
            const auto path = std::string ("/proc/self/fd/") + entry->d_name;
            const auto n = ::readlink (path.c_str(), target, sizeof (target) - 1);
            unsigned long inode = 0;
            if (n > 0 && std::sscanf (target, "socket:[%lu]", &inode) == 1)
                ours.insert (inode);
        }
        ::closedir (dir);
    }
    return ours;
}

inline std::set<unsigned long> udpSocketsOfThisProcess()
{
    const auto ours = socketsOfThisProcess();
    std::set<unsigned long> udp;
    std::ifstream table ("/proc/net/udp");
    std::string line;
    std::getline (table, line); // header
    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string field;
        for (int column = 0; column < 10 && fields >> field; ++column)
            if (column == 9 && ours.count (std::stoul (field)) > 0)
                udp.insert (std::stoul (field));
    }
    return udp;
}

//==============================================================================
// Child processes from liblo-tools. A missing program is a failure, never a skip.
inline pid_t spawn (const std::vector<std::string>& argv, int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    if (stdoutFd >= 0)
    {
        posix_spawn_file_actions_adddup2 (&actions, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, stdoutFd, STDERR_FILENO);
    }

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);

    pid_t pid = -1;
    if (::posix_spawnp (&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

// Runs `oscsend 127.0.0.1 <port> <address> <types> <values...>`; returns its
// exit status, or -1 when the program could not be started.
inline int oscsend (int port, const std::string& address, const std::string& types = {},
                    const std::vector<std::string>& values = {})
{
    std::vector<std::string> argv { "oscsend", "127.0.0.1", std::to_string (port), address };
    if (! types.empty())
        argv.push_back (types);
    argv.insert (argv.end(), values.begin(), values.end());

    const int devNull = ::open ("/dev/null", O_WRONLY);
    const pid_t pid = spawn (argv, devNull);
    ::close (devNull);
    if (pid < 0)
        return -1;

    int status = 0;
    ::waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// oscdump listening on a free port, its output read line by line (without the
// receive-time stamp it puts first).
class OscDump
{
public:
    OscDump()
    {
        for (int attempt = 0; attempt < 5 && pid < 0; ++attempt)
            start();
    }

    ~OscDump() { stop(); }

    bool isRunning() const { return pid > 0; }
    int port() const { return listenPort; }

    // Lines received so far, waiting while the message loop runs until at
    // least `count` have arrived or the time is up.
    std::vector<std::string> waitForLines (size_t count, int timeoutMs = kDeliveryTimeoutMs)
    {
        TestSupport::pumpUntil ([&] { readAvailable(); return lines.size() >= count; }, timeoutMs);
        return lines;
    }

    std::vector<std::string> takeLines (size_t count, int timeoutMs = kDeliveryTimeoutMs)
    {
        auto result = waitForLines (count, timeoutMs);
        lines.clear();
        return result;
    }

private:
    void start()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        listenPort = freeUdpPort();
        pid = spawn ({ "oscdump", "-L", std::to_string (listenPort) }, fds[1]);
        ::close (fds[1]);
        readFd = fds[0];
        ::fcntl (readFd, F_SETFL, O_NONBLOCK);

        if (pid < 0)
            return;

        // Ready once a probe comes back; a port taken meanwhile makes it exit.
        UdpSocket probe;
        const bool ready = TestSupport::pumpUntil ([&]
        {
            probe.sendTo (listenPort, message ("/probe"));
            readAvailable();
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) == pid)
                pid = -1;
            return pid < 0 || ! lines.empty();
        }, kDeliveryTimeoutMs);

        if (! ready || pid < 0)
        {
            stop();
            return;
        }
        // Later probes may still be in flight: let them arrive, then start clean.
        juce::Thread::sleep (100);
        readAvailable();
        lines.clear();
    }

    void stop()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            ::waitpid (pid, &status, 0);
        }
        pid = -1;
        if (readFd >= 0)
            ::close (readFd);
        readFd = -1;
        lines.clear();
        pending.clear();
    }

    void readAvailable()
    {
        char buffer[4096];
        for (;;)
        {
            const auto n = ::read (readFd, buffer, sizeof (buffer));
            if (n <= 0)
                break;
            pending.append (buffer, (size_t) n);
        }
        for (auto nl = pending.find ('\n'); nl != std::string::npos; nl = pending.find ('\n'))
        {
            auto line = pending.substr (0, nl);
            pending.erase (0, nl + 1);
            const auto space = line.find (' ');
            lines.push_back (space == std::string::npos ? line : line.substr (space + 1));
        }
    }

    pid_t pid = -1;
    int readFd = -1;
    int listenPort = -1;
    std::string pending;
    std::vector<std::string> lines;
};

// Enabled, receiving on a free loopback port, sending to `targetPort` (or
// nothing when it is negative), all three rights for the roots given.
inline Ltc::OscManager::Config loopbackConfig (int targetPort = -1, juce::StringArray roots = { "h" },
                                               int rights = 7)
{
    Ltc::OscManager::Config c;
    c.enabled = true;
    c.listenInterface = "127.0.0.1";
    c.listenPort = freeUdpPort();
    c.targetHost = targetPort >= 0 ? "127.0.0.1" : "";
    c.targetPort = juce::jmax (0, targetPort);
    c.acceptedRoots = roots;
    for (int r = 0; r < roots.size(); ++r)
        c.rootPermissions.add (rights);
    return c;
}

// Applies a configuration, picking a new free listen port if the chosen one
// was taken in the meantime.
inline bool configureListening (Ltc::OscManager& bridge, Ltc::OscManager::Config c)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        bridge.setConfig (c);
        if (bridge.isReceiving())
            return true;
        c.listenPort = freeUdpPort();
    }
    return false;
}

} // namespace OscPeer
