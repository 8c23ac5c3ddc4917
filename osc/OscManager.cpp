#include "osc/OscManager.h"

#include "engine/PluginProcessor.h"
#include "osc/OscTimecodeFormats.h"

namespace Ltc
{

namespace
{
    bool isValidPort (int port) noexcept { return port >= 0 && port <= 65535; }
}

OscManager::OscManager (TessmarLTCGeneratorAudioProcessor& owner) : processor (owner)
{
    receiver.addListener (this);
    applyNetConfig();
    startTimerHz (60);
}

OscManager::~OscManager()
{
    stopTimer();
    receiver.removeListener (this);
    // The receiver and sender must let go of our sockets before they are deleted.
    receiver.disconnect();
    sender.disconnect();
    sendSocket.reset();
    receiveSocket.reset();
}

OscManager::Config OscManager::makeUsableConfig (Config requested)
{
    requested.formatIndex = clampOscFormatIndex (requested.formatIndex);
    requested.rootName = makeEncodableOscRootName (requested.rootName);
    return requested;
}

void OscManager::setConfig (const Config& newConfig)
{
    JUCE_ASSERT_MESSAGE_THREAD
    config = makeUsableConfig (newConfig);
    applyNetConfig();
}

void OscManager::closeNetwork()
{
    // The receive thread stops before its socket goes, and the sender forgets
    // its socket before that one goes.
    receiver.disconnect();
    sender.disconnect();
    receiveSocket.reset();
    sendSocket.reset();
    receiveSideOpen = false;
    sendSideOpen = false;
}

void OscManager::applyNetConfig()
{
    closeNetwork();

    if (! config.enabled)
        return;

    // A failure on one side never keeps the other one closed.
    openReceiveSide();
    openSendSide();
}

void OscManager::openReceiveSide()
{
    if (! isValidPort (config.listenPort))
        return;

    if (config.listenInterface.isEmpty())
    {
        receiveSideOpen = receiver.connect (config.listenPort);
        return;
    }

    receiveSocket = std::make_unique<juce::DatagramSocket> (false);

    if (receiveSocket->bindToPort (config.listenPort, config.listenInterface))
        receiveSideOpen = receiver.connectToSocket (*receiveSocket);
    else
        receiveSocket.reset();
}

void OscManager::openSendSide()
{
    if (config.targetHost.isEmpty() || ! isValidPort (config.targetPort))
        return;

    if (config.sendInterface.isEmpty())
    {
        sendSideOpen = sender.connect (config.targetHost, config.targetPort);
        return;
    }

    sendSocket = std::make_unique<juce::DatagramSocket> (false);

    if (sendSocket->bindToPort (0, config.sendInterface))
        sendSideOpen = sender.connectToSocket (*sendSocket, config.targetHost, config.targetPort);
    else
        sendSocket.reset();
}

} // namespace Ltc
