// The bridge's 60 Hz timer: expiry of received timecode and publication of
// the generated timecode whenever its frame changes.
#include "osc/OscManager.h"

#include "engine/PluginProcessor.h"
#include "osc/OscTimecodeFormats.h"

namespace Ltc
{

void OscManager::timerCallback()
{
    // Runs even while disabled, so a stale received time never stays valid.
    processor.oscExpireTimecode (juce::Time::getMillisecondCounter());

    if (! config.enabled)
        return;

    const auto generated = processor.readReadouts();
    const int row = clampRateIndex (generated.generatedRateIndex);
    if (generated.generating)
    {
        const int64_t frame = generated.generatedFrame;

        if (lastSentFrame < 0 || lastSentFrame != frame)
        {
            sendTimecode (framesToTimecode (frame, frameRateRow (row)), row, true, generated.jamSourceValid);
            lastSentFrame = frame;
            wasRunning = true;
        }
        return;
    }

    // Generation stopped: one final set repeating the last frame sent.
    if (wasRunning)
    {
        sendTimecode (framesToTimecode (juce::jmax<int64_t> (lastSentFrame, 0), frameRateRow (row)), row, false, false);
        wasRunning = false;
    }

    lastSentFrame = -1;
}

void OscManager::sendTimecode (const Timecode& tc, int rateIndex, bool running, bool locked)
{
    const auto messages = makeTimecodeMessages (config.rootName, config.formatIndex, tc, rateIndex, running, locked);

    // One datagram per message, never a bundle; send errors are not looked at
    // (the next frame change simply sends again).
    if (sendSideOpen)
        for (const auto& message : messages)
            sender.send (message);
}

} // namespace Ltc
