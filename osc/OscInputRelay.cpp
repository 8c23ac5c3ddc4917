/*
 * Screens incoming OSC datagrams on a thread of its own. The listening socket is read, and each
 * datagram that isWellFormedOscPacket accepts is written from one private loopback socket to
 * another, which the receiver reads. start opens the pair and the thread; stop ends the thread
 * before closing the sockets.
 */
#include "osc/OscInputRelay.h"

#include "osc/OscPacketScreen.h"

#if JUCE_MAC || JUCE_LINUX || JUCE_BSD
 #include <arpa/inet.h>
 #include <netinet/in.h>
 #include <sys/socket.h>
#endif

namespace Ltc
{

namespace
{
    constexpr int kMaxDatagramBytes = 65536;

    // Lets the private socket take datagrams from the relay alone, so nothing
    // else on this machine can reach the framework's reader around the screen.
    bool acceptOnlyFrom (juce::DatagramSocket& receiving, int senderPort)
    {
       #if JUCE_MAC || JUCE_LINUX || JUCE_BSD
        sockaddr_in sender {};
        sender.sin_family = AF_INET;
        sender.sin_port = htons ((uint16_t) senderPort);
        sender.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Connecting a UDP socket makes the system drop datagrams from any other address and port.
        return ::connect (receiving.getRawSocketHandle(), (const sockaddr*) &sender, sizeof (sender)) == 0;
       #else
        // No sender filter is set here, so the socket takes whatever reaches its port.
        juce::ignoreUnused (receiving, senderPort);
        return true;
       #endif
    }
}

OscInputRelay::OscInputRelay() : juce::Thread ("OSC input screen") {}

OscInputRelay::~OscInputRelay()
{
    stop();
}

bool OscInputRelay::start (juce::DatagramSocket& listeningSocket)
{
    // A second start first tears down the previous relay.
    stop();

    screenedIn = std::make_unique<juce::DatagramSocket> (false);
    screenedOut = std::make_unique<juce::DatagramSocket> (false);

    // Port 0 lets the system pick a free loopback port for each socket.
    if (! screenedIn->bindToPort (0, "127.0.0.1") || ! screenedOut->bindToPort (0, "127.0.0.1")
        || ! acceptOnlyFrom (*screenedIn, screenedOut->getBoundPort()))
    {
        screenedIn.reset();
        screenedOut.reset();
        return false;
    }

    screenedPort = screenedIn->getBoundPort();
    listening = &listeningSocket;
    startThread();
    return true;
}

void OscInputRelay::wakeReader()
{
    if (screenedIn != nullptr)
        screenedIn->shutdown();
}

void OscInputRelay::stop()
{
    // The thread also wakes every 100 ms to look for this.
    stopThread (10000);
    listening = nullptr;
    screenedOut.reset();
    screenedIn.reset();
}

void OscInputRelay::run()
{
    juce::HeapBlock<char> buffer (kMaxDatagramBytes);

    while (! threadShouldExit())
    {
        // The 100 ms timeout lets threadShouldExit be checked regularly; a negative result, as
        // after the listening socket is shut down, ends the thread.
        const int ready = listening->waitUntilReady (true, 100);

        if (ready < 0)
            return;

        if (ready == 0)
            continue;

        const int bytes = listening->read (buffer.getData(), kMaxDatagramBytes, false);

        // Empty reads and datagrams that fail the screen are dropped without a reply.
        if (bytes > 0 && isWellFormedOscPacket (buffer.getData(), (size_t) bytes))
            screenedOut->write ("127.0.0.1", screenedPort, buffer.getData(), bytes);
    }
}

} // namespace Ltc
