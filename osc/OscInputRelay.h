#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace Ltc
{

// Stands between the bridge's listening socket and the framework's OSC
// receiver: a thread of its own reads every datagram and passes on only
// well-formed ones (isWellFormedOscPacket), in arrival order, to a private
// loopback socket that the receiver reads instead of the listening socket.
// Started and stopped on the message thread.
class OscInputRelay : private juce::Thread
{
public:
    OscInputRelay();
    ~OscInputRelay() override;

    // Starts relaying from a bound socket, which must outlive stop(). Returns
    // false, with nothing running, when the private socket pair cannot open.
    bool start (juce::DatagramSocket& listeningSocket);

    // Shuts the screened socket down, which ends the wait of the receiver
    // reading it at once instead of at its next 100 ms poll.
    void wakeReader();

    // Stops the thread and closes the private sockets; the receiver must have
    // let go of getScreenedSocket() first. Shutting the listening socket down
    // beforehand makes the thread end at once.
    void stop();

    // Where the screened datagrams arrive; valid between start and stop.
    juce::DatagramSocket& getScreenedSocket() noexcept { return *screenedIn; }

private:
    void run() override;

    juce::DatagramSocket* listening = nullptr;
    std::unique_ptr<juce::DatagramSocket> screenedIn;
    std::unique_ptr<juce::DatagramSocket> screenedOut;
    int screenedPort = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscInputRelay)
};

} // namespace Ltc
