/*
 * Saves and restores the processor's state between instances and checks what survives. Covered are
 * the PARAMETERS root with its five attributes and PARAM children, the rules that read ltcOutMask,
 * ltcInCh and routingPresets, the root tag compared without letter case, and parameters whose
 * saved value is not finite. States are compared through save(), so two states count as equal only
 * when they serialise to the same bytes. The device tests use FakeMidiDevices to record open
 * attempts and pumpFor to let the deferred reopening run after restore returns.
 */
#include "support/FakeMidiDevices.h"
#include "support/ProcessorTestAccess.h"
#include "support/ProcessorHarness.h"
#include "support/StateSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TestSupport;

namespace
{
    // "主时钟" and "Stage B"; the first mask has bits 0, 1 and 63 set.
    const char* const kTwoPresets = "5Li75pe26ZKf\t-9223372036854775805\t5\nU3RhZ2UgQg==\t12\t63";

    void expectSameParameters (Processor& a, Processor& b)
    {
        // Walks a's parameters and finds each one by ID in b, so the two need not list them in the
        // same order; both the raw value and readParam must match exactly.
        for (int i = 0; i < a.getParameters().size(); ++i)
        {
            auto* pa = dynamic_cast<juce::RangedAudioParameter*> (a.getParameters()[i]);
            auto* pb = b.parameters.getParameter (pa->paramID);
            ASSERT_NE (pb, nullptr);
            EXPECT_EQ (pa->getValue(), pb->getValue()) << pa->paramID;
            EXPECT_EQ (a.readParam (pa->paramID.toRawUTF8()), b.readParam (pa->paramID.toRawUTF8())) << pa->paramID;
        }
    }
}

TEST (StateRoundTrip, FreshInstanceSavesItsDefaultsAndRestoresThemElsewhere)
{
    Processor fresh;
    const auto block = save (fresh);
    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");

    // A fresh state has no devices, mask 3 (bits 0 and 1), channel 0 and no presets; attributes
    // are checked by index, so their order is part of what a save writes.
    const char* const names[] = { "mtcInDev", "mtcOutDev", "ltcOutMask", "ltcInCh", "routingPresets" };
    const char* const values[] = { "", "", "3", "0", "" };
    ASSERT_EQ (xml->getNumAttributes(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (xml->getAttributeName (i), names[i]);
        EXPECT_EQ (xml->getAttributeValue (i), values[i]);
    }
    EXPECT_EQ (xml->getNumChildElements(), 32);
    for (auto* child : xml->getChildIterator())
        EXPECT_EQ (child->getTagName(), "PARAM");

    Processor other;
    // Moving this parameter away from where a fresh state has it shows that restore sets every
    // value rather than leaving current ones alone.
    TestSupport::setParam (other, "outputLevelDb", -40.0f);
    restore (other, block);
    expectSameParameters (fresh, other);
    EXPECT_EQ (ProcessorTestAccess::ltcOutputMask (other), 3u);
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (other), 0);
    EXPECT_TRUE (ProcessorTestAccess::routingPresetNames (other).isEmpty());
    // Saving right after restoring must give the same bytes, so nothing is added or reordered on
    // the way through.
    EXPECT_EQ (save (other), block);
}

TEST (StateRoundTrip, NonDefaultParametersAndSettingsSurviveTwoInstances)
{
    FakeMidiDevices devices;
    Processor first { devices };
    // These parameters are moved to chosen values so that a lost value would show up in
    // expectSameParameters on the second instance.
    TestSupport::setParam (first, "frameRate", 5.0f);
    TestSupport::setParam (first, "startHour", 10.0f);
    TestSupport::setParam (first, "outputLevelDb", -30.5f);
    TestSupport::setParam (first, "language", 0.0f);
    TestSupport::setParam (first, "jamSync", 1.0f);
    TestSupport::setParam (first, "sizeMtcTime", 2.5f);

    // Root settings are written into the saved XML and then restored, the way a project file
    // delivers them.
    auto xml = xmlOf (save (first));
    xml->setAttribute ("mtcInDev", "in-1");
    xml->setAttribute ("mtcOutDev", "out-2");
    xml->setAttribute ("ltcOutMask", "-9223372036854775805");
    xml->setAttribute ("ltcInCh", "17");
    xml->setAttribute ("routingPresets", juce::String::fromUTF8 (kTwoPresets));
    restore (first, blockOf (*xml));

    // The text -9223372036854775805 read as a signed 64-bit number keeps its bits: 2^64 -
    // 9223372036854775805 = 0x8000000000000003, which sets bits 0, 1 and 63.
    EXPECT_EQ (ProcessorTestAccess::ltcOutputMask (first), 0x8000000000000003ull);
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (first), 17);
    ASSERT_EQ (ProcessorTestAccess::routingPresetNames (first).size(), 2);
    EXPECT_EQ (ProcessorTestAccess::routingPresetNames (first)[0], juce::String::fromUTF8 ("\xe4\xb8\xbb\xe6\x97\xb6\xe9\x92\x9f"));
    EXPECT_EQ (ProcessorTestAccess::routingPresetNames (first)[1], "Stage B");
    EXPECT_EQ (ProcessorTestAccess::routingPresetMasks (first), (std::vector<uint64_t> { 0x8000000000000003ull, 12 }));
    EXPECT_EQ (ProcessorTestAccess::routingPresetInChannels (first), (std::vector<int> { 5, 63 }));

    const auto saved = save (first);
    // The preset text is written back exactly as it was read, including the non-ASCII name.
    EXPECT_EQ (xmlOf (saved)->getStringAttribute ("routingPresets"), juce::String::fromUTF8 (kTwoPresets));

    Processor second { devices };
    restore (second, saved);
    expectSameParameters (first, second);
    EXPECT_FLOAT_EQ (second.readParam ("outputLevelDb"), -30.5f);
    // A second instance restoring the saved block must save identical bytes, which closes the
    // round trip.
    EXPECT_EQ (save (second), saved);
}

TEST (StateRoundTrip, RootAttributesAreReadByTheirRules)
{
    struct Case { Attribute attribute; uint64_t mask; int channel; };
    // Each case first restores mask 255 and channel 9, then a state carrying one attribute. A
    // missing attribute (nullptr) goes back to the defaults of mask 3 and channel 0 and does not
    // keep 255 or 9. Channels clamp to 0..63, so 99 gives 63 and -5 gives 0. A mask written as
    // "abc" reads as 0, not as missing, and 99999999999999999999 saturates to 0x7FFFFFFFFFFFFFFF.
    const Case cases[] = {
        { { "ltcInCh", "17" }, 3, 17 },
        { { "ltcInCh", "99" }, 3, 63 },
        { { "ltcInCh", "-5" }, 3, 0 },
        { { "ltcInCh", "abc" }, 3, 0 },
        { { "ltcInCh", "99999999999999999999" }, 3, 63 },
        { { "ltcInCh", "-99999999999999999999" }, 3, 0 },
        { { "ltcInCh", nullptr }, 3, 0 },
        { { "ltcOutMask", "-9223372036854775805" }, 0x8000000000000003ull, 0 },
        { { "ltcOutMask", "99999999999999999999" }, 0x7FFFFFFFFFFFFFFFull, 0 },
        { { "ltcOutMask", "-99999999999999999999" }, 0x8000000000000000ull, 0 },
        { { "ltcOutMask", "abc" }, 0, 0 },
        { { "ltcOutMask", "0" }, 0, 0 },
        { { "ltcOutMask", nullptr }, 3, 0 },
    };

    Processor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.attribute.name << "=" << (c.attribute.value ? c.attribute.value : "(missing)"));
        restore (p, freshStateWith ({ { "ltcOutMask", "255" }, { "ltcInCh", "9" } })); // something else first
        restore (p, freshStateWith ({ c.attribute }));
        EXPECT_EQ (ProcessorTestAccess::ltcOutputMask (p), c.mask);
        EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), c.channel);
        // The next save writes the mask as a signed decimal, so 0x8000000000000003 comes out as
        // -9223372036854775805 again.
        EXPECT_EQ (settingOf (p, "ltcOutMask"), juce::String ((juce::int64) c.mask));
        EXPECT_EQ (settingOf (p, "ltcInCh"), juce::String (c.channel));
    }
}

TEST (StateRoundTrip, MissingPresetsClearThoseRestoredBefore)
{
    Processor p;
    restore (p, freshStateWith ({ { "routingPresets", kTwoPresets } }));
    ASSERT_EQ (ProcessorTestAccess::routingPresetNames (p).size(), 2);

    // Leaving the attribute out empties all three preset arrays and the saved setting, instead of
    // keeping the two presets restored just before.
    restore (p, freshStateWith ({ { "routingPresets", nullptr } }));
    EXPECT_TRUE (ProcessorTestAccess::routingPresetNames (p).isEmpty());
    EXPECT_TRUE (ProcessorTestAccess::routingPresetMasks (p).empty());
    EXPECT_TRUE (ProcessorTestAccess::routingPresetInChannels (p).empty());
    EXPECT_EQ (settingOf (p, "routingPresets"), "");
}

// A lower-case root is read, and the next save still writes "PARAMETERS".
TEST (StateRoundTrip, RootTagIsComparedWithoutLetterCase)
{
    Processor p;
    auto xml = xmlOf (freshStateWith ({ { "ltcInCh", "4" } }));
    // Only the letter case differs, so the block is accepted and its ltcInCh of 4 is read.
    xml->setTagName ("parameters");
    restore (p, blockOf (*xml));
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), 4);
    // The tree's type stays in upper case after the restore, which is what the next save writes as
    // its root.
    EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMETERS");
    EXPECT_EQ (xmlOf (save (p))->getTagName(), "PARAMETERS");

    // Parameters still follow the tree after the rename.
    TestSupport::setParam (p, "frameRate", 1.0f);
    EXPECT_EQ (xmlOf (save (p))->getChildByAttribute ("id", "frameRate")->getDoubleAttribute ("value"), 1.0);

    // Any other root changes nothing at all.
    const auto before = save (p);
    // PARAMETER differs from PARAMETERS by more than letter case, so the whole block is refused
    // and its ltcInCh of 9 never lands.
    xml->setTagName ("PARAMETER");
    xml->setAttribute ("ltcInCh", "9");
    restore (p, blockOf (*xml));
    EXPECT_EQ (save (p), before);
}

// A restored value that is not a finite number would reach the audio output
// through the raw parameter value: that parameter keeps its current value,
// while the rest of the state loads.
TEST (StateRoundTrip, NonFiniteParameterValuesLeaveTheParameterAlone)
{
    Processor p;
    // Each value is not a number, is infinite, or is too large for a float: 1e39 is above float's
    // maximum of about 3.4e38.
    for (const char* bad : { "nan", "NaN", "inf", "-inf", "1e39", "-1e300" })
    {
        SCOPED_TRACE (bad);
        // Each round starts from a fresh state at -20 dB, giving a known value that the refused
        // entry must leave in place.
        restore (p, freshStateWith ({}));
        TestSupport::setParam (p, "outputLevelDb", -20.0f);

        auto block = withParamValue (freshStateWith ({ { "ltcInCh", "6" } }), "outputLevelDb", bad);
        // frameRate and ltcInCh carry good values in the same block; they must still load, so only
        // the bad PARAM is skipped.
        block = withParamValue (block, "frameRate", "4");
        restore (p, block);

        EXPECT_TRUE (std::isfinite (p.readParam ("outputLevelDb")));
        EXPECT_FLOAT_EQ (p.readParam ("outputLevelDb"), -20.0f);
        EXPECT_FLOAT_EQ (p.readParam ("frameRate"), 4.0f);
        EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), 6);
        // The saved tree also holds -20 for this parameter, not the bad text.
        EXPECT_EQ (xmlOf (save (p))->getChildByAttribute ("id", "outputLevelDb")->getDoubleAttribute ("value"), -20.0);
    }
}

TEST (StateDeferredReopening, DevicesOpenOnTheMessageThreadAfterARestore)
{
    FakeMidiDevices devices;
    Processor p { devices };

    // Restore records the identifiers under deviceLock at once, but the devices are only opened
    // later.
    restore (p, freshStateWith ({ { "mtcInDev", "in-1" }, { "mtcOutDev", "out-2" } }));
    {
        const juce::ScopedLock sl (p.deviceLock);
        EXPECT_EQ (p.mtcInDev, "in-1");
        EXPECT_EQ (p.mtcOutDev, "out-2");
    }
    EXPECT_EQ (settingOf (p, "mtcInDev"), "in-1") << "a save right away writes the restored identifiers";
    EXPECT_TRUE (devices.inputOpenAttempts.empty()) << "no device opens on the restoring thread";
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));

    // Pumping messages lets the deferred open run, and each device is tried exactly once.
    TestSupport::pumpFor (30);
    EXPECT_TRUE (ProcessorTestAccess::hasMidiInput (p));
    EXPECT_TRUE (ProcessorTestAccess::hasMidiOutput (p));
    EXPECT_EQ (devices.inputOpenAttempts, (std::vector<juce::String> { "in-1" }));
    EXPECT_EQ (devices.outputOpenAttempts, (std::vector<juce::String> { "out-2" }));

    // A state without identifiers closes both devices.
    restore (p, freshStateWith ({ { "mtcInDev", nullptr }, { "mtcOutDev", nullptr } }));
    TestSupport::pumpFor (30);
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));
    EXPECT_FALSE (ProcessorTestAccess::hasMidiOutput (p));

    // A device that does not open keeps its identifier for the next save.
    restore (p, freshStateWith ({ { "mtcInDev", "unplugged" } }));
    TestSupport::pumpFor (30);
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));
    EXPECT_EQ (settingOf (p, "mtcInDev"), "unplugged");
}

TEST (StateDeferredReopening, DoesNothingOnceTheProcessorIsGone)
{
    FakeMidiDevices devices;
    {
        Processor p { devices };
        restore (p, freshStateWith ({ { "mtcInDev", "in-1" }, { "mtcOutDev", "out-1" } }));
    }
    // The processor is destroyed before any messages run, so the pending reopen must find it gone:
    // nothing is opened and no output stays counted open.
    TestSupport::pumpFor (30);
    EXPECT_TRUE (devices.inputOpenAttempts.empty());
    EXPECT_TRUE (devices.outputOpenAttempts.empty());
    EXPECT_EQ (devices.openOutputs, 0);
}
