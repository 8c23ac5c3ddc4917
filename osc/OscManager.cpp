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
    closeNetwork();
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
    // Each reading thread stops before the socket it reads goes, and the
    // sender forgets its socket before that one goes. A socket shut down ends
    // its reader's wait at once.
    inputRelay.wakeReader();
    receiver.disconnect();
    sender.disconnect();

    if (receiveSocket != nullptr)
        receiveSocket->shutdown();

    inputRelay.stop();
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

    // An empty interface binds all local addresses, as the framework's own
    // receiver would. The receiver reads only what the relay lets through.
    receiveSocket = std::make_unique<juce::DatagramSocket> (false);

    if (receiveSocket->bindToPort (config.listenPort, config.listenInterface) && inputRelay.start (*receiveSocket))
    {
        receiveSideOpen = receiver.connectToSocket (inputRelay.getScreenedSocket());
        return;
    }

    inputRelay.stop();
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
