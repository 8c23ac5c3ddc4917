#pragma once

#include <juce_osc/juce_osc.h>

#include "engine/Timecode.h"
#include "osc/OscInputRelay.h"

#include <cstdint>
#include <memory>

class TessmarLTCGeneratorAudioProcessor;

namespace Ltc
{

// The OSC bridge: accepts transport commands, settings and timecode over UDP
// and publishes the generated timecode in one of seven target formats. The
// processor creates it under the standalone wrapper only; it starts disabled
// and then opens no socket, ignores every message and sends nothing.
//
// Everything after construction runs on the message thread: the receiver
// delivers through the message loop and the timer runs there too, so the
// bridge takes no lock. State shared with the audio thread goes through the
// processor's atomics and its parameters.
class OscManager : public juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>,
                   private juce::Timer
{
public:
    struct Config
    {
        bool enabled = false;
        int listenPort = 9000;
        juce::String listenInterface;              // local IPv4 address; empty = all
        juce::String targetHost { "127.0.0.1" };   // empty = send nothing
        int targetPort = 9000;
        juce::String rootName { "admin" };         // first element of outgoing addresses
        juce::String sendInterface;                // local IPv4 address; empty = any
        int formatIndex = 0;                       // row of getOscTcFormatTable
        juce::StringArray acceptedRoots;           // exact, case-sensitive
        juce::Array<int> rootPermissions;          // per accepted root; negative refuses it
    };

    // Rights of an accepted root name.
    enum Rights
    {
        transportRight = 1,
        settingsRight = 2,
        timecodeInputRight = 4
    };

    explicit OscManager (TessmarLTCGeneratorAudioProcessor& owner);
    ~OscManager() override;

    // The one way to change the configuration (message thread): the record is
    // made safe to use, stored whole and the network sides are reopened.
    void setConfig (const Config& newConfig);
    const Config& getConfig() const noexcept { return config; }

    // The record as the bridge will use it: formatIndex limited to the table,
    // the root name stripped of characters an OSC address cannot hold.
    static Config makeUsableConfig (Config requested);

    // Closes both network sides, then opens what the configuration asks for.
    void applyNetConfig();

    bool isReceiving() const noexcept { return receiveSideOpen; }
    bool isSending() const noexcept { return sendSideOpen; }

    // Input (message thread).
    void oscMessageReceived (const juce::OSCMessage& message) override;
    void oscBundleReceived (const juce::OSCBundle& bundle) override;

    // 60 Hz: expires received timecode and sends the generated one on change.
    void timerCallback() override;

    // Sends one timecode in the configured format, one datagram per message.
    void sendTimecode (const Timecode& tc, int rateIndex, bool running, bool locked);

    // Argument conversions: int32 as is, finite float32 truncated toward zero
    // (saturating at the int32 limits), anything else the default.
    static int argInt (const juce::OSCMessage& message, int index, int defaultValue) noexcept;
    static float argFloat (const juce::OSCMessage& message, int index, float defaultValue) noexcept;

    // Received timecode older than this is no longer fresh enough to jam to.
    static constexpr uint32_t kReceivedTimecodeLifetimeMs = 251;
    static bool receivedTimecodeExpired (uint32_t nowMs, uint32_t publishedMs) noexcept
    {
        return nowMs - publishedMs >= kReceivedTimecodeLifetimeMs;
    }

private:
    void closeNetwork();
    void openReceiveSide();
    void openSendSide();

    void handleCommand (const juce::String& word, int rights, const juce::OSCMessage& message);
    void handleTimecodeInput (const juce::StringArray& parts, const juce::OSCMessage& message);
    void handleFieldTimecode (const juce::String& field, const juce::OSCMessage& message);
    void handleLocateText (const juce::OSCMessage& message);
    void handleJump (const juce::OSCMessage& message);
    void setParam (const juce::String& paramID, float value);
    void storeAndPublish (int hours, int minutes, int seconds, int frames);
    void publishReceivedTime();

    Config config;
    TessmarLTCGeneratorAudioProcessor& processor;

    juce::OSCReceiver receiver;
    juce::OSCSender sender;
    std::unique_ptr<juce::DatagramSocket> receiveSocket;   // the listening socket, read by inputRelay
    std::unique_ptr<juce::DatagramSocket> sendSocket;      // only while sendInterface is named
    OscInputRelay inputRelay;                              // screens what the receiver gets
    bool receiveSideOpen = false;
    bool sendSideOpen = false;

    int64_t lastSentFrame = -1;
    bool wasRunning = false;

    int rxHours = 0;
    int rxMinutes = 0;
    int rxSeconds = 0;
    int rxFrames = 0;
    int tdFieldMask = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscManager)
};

} // namespace Ltc
