/*
 * Checks the processor's cross-thread hand-offs on plain instances. Reset and jump requests raise
 * atomic flags, and the jump target is stored beside its flag. readReadouts gathers the published
 * atomics into one struct. The MTC device ids are read back from strings written under deviceLock.
 */
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

using Processor = TessmarLTCGeneratorAudioProcessor;

TEST (ProcessorRequests, ResetAndJumpRaiseTheirFlagsWithTheTarget)
{
    Processor p;

    p.requestReset();
    EXPECT_TRUE (p.resetRequested.load());
    // A reset leaves the jump flag down; the two requests are independent.
    EXPECT_FALSE (p.jumpRequested.load());

    p.requestJump (17982);
    EXPECT_TRUE (p.jumpRequested.load());
    EXPECT_EQ (p.jumpTargetFrame.load(), 17982);

    // Frame 0 is stored as a target like any other value.
    p.requestJump (0);
    EXPECT_EQ (p.jumpTargetFrame.load(), 0);
}

TEST (ProcessorRequests, ReadoutsCopyEveryPublishedValue)
{
    Processor p;
    const auto fresh = p.readReadouts();
    EXPECT_FALSE (fresh.ltcLocked);
    EXPECT_FALSE (fresh.ltcEverLocked);
    EXPECT_FALSE (fresh.mtcValid);
    EXPECT_FALSE (fresh.generating || fresh.jamSourceValid);
    EXPECT_EQ (fresh.generatedRateIndex, Ltc::kDefaultRateIndex);

    // Each field gets its own distinct value, so a readout copied from the wrong atomic would show
    // up as a mismatch.
    p.currentFrame.store (90024);
    p.currentRateIndex.store (3);
    p.ltcDecodedPacked.store (Ltc::packTimecode (1, 2, 3, 4, true));
    p.ltcLocked.store (true);
    p.ltcSpeedStable.store (true);
    p.ltcEverLocked.store (true);
    p.ltcDetectedRateIndex.store (4);
    p.mtcInPacked.store (Ltc::packTimecode (23, 59, 59, 29, false));
    p.mtcInValid.store (true);
    p.mtcInRateStable.store (true);
    p.mtcInRateIndex.store (1);
    p.generating.store (true);
    p.jamSourceValid.store (true);

    const auto r = p.readReadouts();
    EXPECT_EQ (r.generatedFrame, 90024);
    EXPECT_EQ (r.generatedRateIndex, 3);
    EXPECT_EQ (r.ltcPacked, Ltc::packTimecode (1, 2, 3, 4, true));
    EXPECT_TRUE (r.ltcLocked && r.ltcSpeedStable && r.ltcEverLocked);
    EXPECT_EQ (r.ltcDetectedRateIndex, 4);
    EXPECT_EQ (r.mtcPacked, Ltc::packTimecode (23, 59, 59, 29, false));
    EXPECT_TRUE (r.mtcValid && r.mtcRateStable);
    EXPECT_EQ (r.mtcRateIndex, 1);
    EXPECT_TRUE (r.generating && r.jamSourceValid);
}

TEST (ProcessorRequests, DeviceIdentifiersAreCopies)
{
    Processor p;
    EXPECT_EQ (p.getMtcInputDeviceId(), juce::String());
    EXPECT_EQ (p.getMtcOutputDeviceId(), juce::String());

    {
        // The ids are written while holding deviceLock, and the scope ends before the getters are
        // called.
        const juce::ScopedLock sl (p.deviceLock);
        p.mtcInDev = "in-7";
        p.mtcOutDev = "out-3";
    }

    EXPECT_EQ (p.getMtcInputDeviceId(), "in-7");
    EXPECT_EQ (p.getMtcOutputDeviceId(), "out-3");
}
