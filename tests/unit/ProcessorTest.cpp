/*
 * Checks the processor as hosts and wrappers see it. The test compares a fresh instance's 32
 * parameters against a default table in creation order, along with its other starting state. It
 * also covers the fixed answers to the host, which bus layouts are accepted, how the timecode
 * string limits the rate row, and how OSC timecode is packed and stamped. Finally it checks that
 * only the standalone wrapper gets an OSC bridge.
 */
#include "engine/PluginProcessor.h"
#include "osc/OscManager.h"
#include "ui/PluginEditor.h"
#include "support/UiTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

using Processor = TessmarLTCGeneratorAudioProcessor;

namespace
{
    // One parameter id with its expected raw default.
    struct ParamDefault { const char* id; float value; };

    // Defaults as raw (denormalised) values, in creation order.
    const ParamDefault kDefaults[] = {
        { "frameRate", 2 }, { "startHour", 0 }, { "startMinute", 0 }, { "startSecond", 0 }, { "startFrame", 0 },
        { "runMode", 0 }, { "running", 0 }, { "outputLevelDb", -12 }, { "language", 1 }, { "darkTheme", 1 },
        { "timecodeColour", 0 }, { "decodeAutoDetect", 1 }, { "decodeFrameRate", 2 }, { "decodeTimeColour", 6 },
        { "keepDecodedTime", 1 }, { "mtcOutput", 1 }, { "mtcAutoDetect", 1 }, { "mtcFrameRate", 2 }, { "jamSync", 0 },
        { "jamSyncSource", 0 }, { "showGenTime", 1 }, { "showLtcTime", 1 }, { "showMtcTime", 0 }, { "showLocalTime", 0 },
        { "sizeGenTime", 1 }, { "sizeLtcTime", 1 }, { "sizeMtcTime", 1 }, { "sizeLocalTime", 1 },
        { "genTimeColour", 0 }, { "ltcTimeColour", 6 }, { "mtcTimeColour", 6 }, { "localTimeColour", 2 },
    };

    // Builds a layout with one discrete input bus and one discrete output bus. A count of 0 still
    // adds the bus, just with no channels, while the two flags leave a bus out altogether.
    juce::AudioProcessor::BusesLayout layout (int ins, int outs, bool withInputBus = true, bool withOutputBus = true)
    {
        juce::AudioProcessor::BusesLayout l;
        if (withInputBus)
            l.inputBuses.add (juce::AudioChannelSet::discreteChannels (ins));
        if (withOutputBus)
            l.outputBuses.add (juce::AudioChannelSet::discreteChannels (outs));
        return l;
    }
}

TEST (Processor, FreshInstanceState)
{
    Processor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 32);
    // Entry i of the table must match parameter i, so reordering parameter creation breaks this
    // loop.
    for (int i = 0; i < 32; ++i)
    {
        // The cast gives access to paramID; every parameter must carry an id.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, kDefaults[i].id);
        EXPECT_FLOAT_EQ (p.readParam (kDefaults[i].id), kDefaults[i].value) << kDefaults[i].id;
    }

    EXPECT_EQ (p.currentFrame.load(), 0);
    EXPECT_EQ (p.currentRateIndex.load(), 2);
    EXPECT_EQ (p.ltcDetectedRateIndex.load(), 2);
    EXPECT_EQ (p.mtcInRateIndex.load(), 5);
    EXPECT_EQ (p.oscRateIndex.load(), 2);
    EXPECT_EQ (ProcessorTestAccess::ltcOutputMask (p), 3u);
    EXPECT_EQ (ProcessorTestAccess::ltcInputChannel (p), 0);
    EXPECT_FALSE (ProcessorTestAccess::hasMidiInput (p));
    EXPECT_FALSE (ProcessorTestAccess::hasMidiOutput (p));
    EXPECT_TRUE (ProcessorTestAccess::routingPresetNames (p).isEmpty());
    EXPECT_EQ (ProcessorTestAccess::oscBridge (p), nullptr); // not the standalone wrapper
    EXPECT_EQ (p.getCurrentTimecodeString(), "00:00:00:00");
    EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMETERS");
}

TEST (Processor, FixedAnswersToTheHost)
{
    Processor p;
    EXPECT_EQ (p.getName(), "Tessmar Timecode Tool");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Program changes and renames are ignored: the single unnamed program stays current.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "x");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    // An invalid index such as -7 also gets an empty name.
    EXPECT_EQ (p.getProgramName (-7), "");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");

    // The editor starts the daily update check: none is due in this home.
    const TestSupport::ScopedQuietHome quietHome;
    // createEditor hands over a raw pointer. Holding it in a unique_ptr declared after p means the
    // editor is destroyed before the processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (dynamic_cast<TessmarLTCGeneratorAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 708);
}

TEST (Processor, BusLayouts)
{
    Processor p;
    struct Case { juce::AudioProcessor::BusesLayout layout; bool ok; const char* what; };
    // Up to 64 channels are accepted on each side. At least one output channel and an output bus
    // are required, but zero inputs or no input bus at all are fine.
    const Case cases[] = {
        { layout (2, 1), true, "mono out" },
        { layout (2, 2), true, "stereo" },
        { layout (64, 64), true, "64 in 64 out" },
        { layout (0, 2), true, "disabled input" },
        { layout (0, 2, false), true, "no input bus" },
        { layout (2, 0), false, "no output channels" },
        { layout (2, 65), false, "65 outputs" },
        { layout (65, 2), false, "65 inputs" },
        { layout (2, 2, true, false), false, "no output bus" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (c.layout), c.ok) << c.what;

    // Only the channel count matters, not the kind of set.
    juce::AudioProcessor::BusesLayout surround;
    // 5.1 in and 7.1 out are six and eight channels, both inside the limits.
    surround.inputBuses.add (juce::AudioChannelSet::create5point1());
    surround.outputBuses.add (juce::AudioChannelSet::create7point1());
    EXPECT_TRUE (p.isBusesLayoutSupported (surround));
}

TEST (Processor, CurrentTimecodeStringClampsRow)
{
    Processor p;
    // At row 2, 25 frames a second, 90250 frames are 3610 seconds: 01:00:10:00.
    p.currentFrame = 90250;
    EXPECT_EQ (p.getCurrentTimecodeString(), "01:00:10:00");
    p.currentRateIndex = 99; // clamped to row 5 ("30")
    // At 30 a second the same count is 3008 seconds and 10 frames, hence 00:50:08:10.
    EXPECT_EQ (p.getCurrentTimecodeString(), "00:50:08:10");
    p.currentRateIndex = -4; // clamped to row 0
    p.currentFrame = 24;
    // Row 0 counts 24 a second, so 24 frames make exactly one second.
    EXPECT_EQ (p.getCurrentTimecodeString(), "00:00:01:00");
    p.currentRateIndex = 3;
    p.currentFrame = 1800;
    // Row 3 prints a semicolon before the frames. In its drop-frame count a new minute starts at
    // frame 02 because 00 and 01 are skipped.
    EXPECT_EQ (p.getCurrentTimecodeString(), "00:01:00;02");
}

TEST (Processor, OscPublishTimecodePacksWithoutDrop)
{
    Processor p;
    // The call is bracketed by two counter reads so the stamp can be checked to lie between them.
    const auto before = juce::Time::getMillisecondCounter();
    p.oscPublishTimecode (1, 2, 3, 4);
    const auto after = juce::Time::getMillisecondCounter();
    EXPECT_EQ (p.oscPacked.load(), 270536u);
    EXPECT_TRUE (p.oscValid.load());
    // Stamped with the millisecond counter of the call (the differences stay
    // right across the counter's wrap).
    EXPECT_LE (p.oscLastMs.load() - before, after - before)
        << "stamped " << p.oscLastMs.load() << ", called between " << before << " and " << after;
    // A frame value of 33 is stored rather than rejected, and it reads back as 1.
    p.oscPublishTimecode (0, 0, 0, 33);
    EXPECT_EQ (Ltc::unpackTimecode (p.oscPacked.load()).frames, 1);
}

TEST (Processor, OscBridgeOnlyUnderStandaloneWrapper)
{
    auto standalone = TestSupport::makeStandaloneProcessor();
    ASSERT_NE (ProcessorTestAccess::oscBridge (*standalone), nullptr);
    EXPECT_FALSE (ProcessorTestAccess::oscBridge (*standalone)->getConfig().enabled);
    // The standalone instance is destroyed before the VST3 one is made, so the two never exist
    // together.
    standalone.reset();

    auto vst3 = TestSupport::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (ProcessorTestAccess::oscBridge (*vst3), nullptr);
}
