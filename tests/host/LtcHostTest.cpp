// LTC end to end through the built VST3 bundle, read back by libltc, an
// independent decoder, and by the plug-in's own decoder (through jam sync:
// the only place where a host can see what the plug-in decodes).
#include "host/PluginHost.h"
#include "support/LibltcOracle.h"

#include <functional>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    constexpr float kMinus12Db = 0.25118864f;

    void setStartTime (juce::AudioPluginInstance& plugin, int h, int m, int s, int f)
    {
        TestHost::setParameterValue (plugin, "Start Hour", (float) h / 23.0f);
        TestHost::setParameterValue (plugin, "Start Minute", (float) m / 59.0f);
        TestHost::setParameterValue (plugin, "Start Second", (float) s / 59.0f);
        TestHost::setParameterValue (plugin, "Start Frame", (float) f / 59.0f);
    }

    std::unique_ptr<juce::AudioPluginInstance> runningInstance (int h, int m, int s, int f)
    {
        auto plugin = TestHost::loadPlugin (kRate, kBlock);
        if (plugin != nullptr)
        {
            setStartTime (*plugin, h, m, s, f);
            TestHost::setParameterValue (*plugin, "Running", 1.0f);
            plugin->prepareToPlay (kRate, kBlock);
        }
        return plugin;
    }

    // One block through the instance: `input` (if any) on both input channels
    // in, both output channels appended to `left` and `right`.
    void processBlock (juce::AudioPluginInstance& plugin, const float* input, std::vector<float>& left, std::vector<float>& right)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (c, i, input != nullptr ? input[i] : 0.0f);
        plugin.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + kBlock);
    }

    int64_t frameNumber (const Libltc::Time& t, int fps) { return ((t.hours * 60 + t.minutes) * 60 + t.seconds) * (int64_t) fps + t.frames; }

    float peak (const std::vector<float>& v)
    {
        float m = 0.0f;
        for (float s : v)
            m = std::max (m, std::abs (s));
        return m;
    }
}

TEST (HostedLtc, FreeRunSendsLtcOnBothOutputs)
{
    auto plugin = runningInstance (1, 2, 3, 4);
    ASSERT_NE (plugin, nullptr);
    std::vector<float> left, right;
    for (int block = 0; block < 2 * (int) kRate / kBlock; ++block)
        processBlock (*plugin, nullptr, left, right);

    EXPECT_EQ (left, right);
    EXPECT_EQ (peak (left), kMinus12Db);
    const auto frames = Libltc::decode (left, kRate, 25.0);
    ASSERT_GE (frames.size(), 48u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ (frameNumber (frames[i].time, 25), frameNumber ({ 1, 2, 3, 4 }, 25) + (int64_t) i) << frames[i].time.toString();
        EXPECT_FALSE (frames[i].time.dropFrame);
        EXPECT_NEAR ((double) frames[i].offEnd + 1.0, 1920.0 * (double) (i + 1), 3.0);
    }
    plugin->releaseResources();
}

// The LTC one instance sends, looped into the input of a second instance that
// jam-syncs to LTC: the second one's decoder must lock on it, and its output
// then carries the first one's times, frame edge on frame edge (half a bit
// early, where the sync word is recognised).
TEST (HostedLtc, LoopedOutputLocksTheDecoderOfAJammedInstance)
{
    auto source = runningInstance (7, 0, 0, 0);
    auto jammed = runningInstance (0, 0, 0, 0);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (jammed, nullptr);
    TestHost::setParameterValue (*jammed, "Jam Sync", 1.0f);

    std::vector<float> sent, sentRight, received, receivedRight;
    for (int block = 0; block < 3 * (int) kRate / kBlock; ++block)
    {
        processBlock (*source, nullptr, sent, sentRight);
        processBlock (*jammed, sent.data() + sent.size() - kBlock, received, receivedRight);
    }

    const auto sentFrames = Libltc::decode (sent, kRate, 25.0);
    const auto receivedFrames = Libltc::decode (received, kRate, 25.0);
    int matched = 0;
    for (const auto& r : receivedFrames)
    {
        if (r.offStart < (long long) kRate) // the first second: locking and jamming
            continue;
        EXPECT_EQ (r.time.hours, 7);
        for (const auto& s : sentFrames)
            if (s.time == r.time)
            {
                EXPECT_NEAR ((double) (s.offEnd - r.offEnd), 12.0, 3.0) << r.time.toString();
                ++matched;
            }
    }
    EXPECT_GE (matched, 45);
}

// LTC from another implementation (libltc, 30 fps, inverted, at -18 dBFS)
// into a jammed instance running at 25 fps from midnight: the decoder locks,
// detects 30 fps, and the output follows the incoming time at its rate.
TEST (HostedLtc, JamsToLibltcSignalAtAnotherTimeAndRate)
{
    Libltc::EncodeOptions o;
    o.fps = 30.0;
    o.nominalFps = 30;
    o.start = { 12, 34, 56, 0, false };
    o.frameCount = 90;
    o.volumeDbfs = -18.0;
    o.invert = true;
    const auto input = Libltc::encode (o);

    auto plugin = runningInstance (0, 0, 0, 0);
    ASSERT_NE (plugin, nullptr);
    TestHost::setParameterValue (*plugin, "Jam Sync", 1.0f);
    std::vector<float> out, right;
    for (size_t pos = 0; pos + kBlock <= input.size(); pos += kBlock)
        processBlock (*plugin, input.data() + pos, out, right);

    const auto frames = Libltc::decode (out, kRate, 30.0);
    int following = 0;
    for (const auto& f : frames)
    {
        if (f.offStart < (long long) kRate / 2)
            continue;
        // Input frame n ends at sample 1600 (n + 1); ours half a bit (10 samples) earlier.
        const auto n = frameNumber (f.time, 30) - frameNumber (o.start, 30);
        EXPECT_NEAR ((double) f.offEnd + 1.0 + 10.0, 1600.0 * (double) (n + 1), 4.0) << f.time.toString();
        ++following;
    }
    EXPECT_GE (following, 70);
}

TEST (HostedLtc, FollowDawSendsTheHostTimeline)
{
    struct HostTransport : juce::AudioPlayHead
    {
        int64_t samples = 480000; // 10 s
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (samples);
            info.setIsPlaying (true);
            info.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (25));
            return info;
        }
    } transport;

    auto plugin = runningInstance (1, 0, 0, 0);
    ASSERT_NE (plugin, nullptr);
    TestHost::setParameterValue (*plugin, "Running", 0.0f); // Follow DAW ignores it
    TestHost::setParameterValue (*plugin, "Run Mode", 1.0f);
    plugin->setPlayHead (&transport);

    std::vector<float> out, right;
    for (int block = 0; block < 100; ++block)
    {
        processBlock (*plugin, nullptr, out, right);
        transport.samples += kBlock;
    }
    const auto frames = Libltc::decode (out, kRate, 25.0);
    ASSERT_GE (frames.size(), 24u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frameNumber (frames[i].time, 25), frameNumber ({ 1, 0, 10, 0 }, 25) + (int64_t) i);
    plugin->setPlayHead (nullptr);
}
