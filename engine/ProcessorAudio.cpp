// The audio thread: LTC decoding, run modes, jam sync and the position of the
// LTC generator at each block (the LTC itself: ProcessorLtcWriter.cpp).
// Nothing here allocates, locks or calls the system; everything shared with
// other threads goes through atomics.
#include "engine/PluginProcessor.h"

#include "engine/HostTransport.h"
#include "engine/LtcFrame.h"

#include <cmath>

using Processor = TessmarLTCGeneratorAudioProcessor;

namespace
{
    // Beyond this many frames from the start a position cannot be turned into
    // a 64-bit frame count safely; such a position counts as 0.
    constexpr double kMaxFrameOffset = 1.0e15;

    // A measured speed this close to the table rate is the table rate: LTC at
    // table speed keeps its bit edges on the same samples as in Free Run
    // (the difference would move a frame edge by a thousandth of a sample).
    constexpr double kTableSpeedTolerance = 1.0e-6;

    // Jammed to LTC, a clock this many bits or less from the incoming frame
    // edge is drawn onto it rather than moved: a speed estimate a few tenths
    // of a percent off (just after a lock) or a fixed decoding rate with the
    // source 1 % off is made up within a frame, without a cut.
    constexpr double kLtcDrawBits = 2.0;

    bool isUsablePosition (double position, double samplesPerFrame) noexcept
    {
        return std::abs (position / samplesPerFrame) < kMaxFrameOffset; // false for NaN and infinity
    }

    // Distance in frames between a jam time and the generator's own frame at
    // the block start, the shorter way round the day. NaN when the clock is unusable.
    double framesApart (int64_t jamFrames, int64_t startFrames, double freeRunPosition, double samplesPerFrame,
                        const Ltc::FrameRateInfo& rate) noexcept
    {
        const double day = (double) Ltc::framesPerDay (rate);
        const double own = (double) startFrames + std::floor (freeRunPosition / samplesPerFrame);
        const double difference = std::remainder ((double) jamFrames - own, day);
        return std::abs (difference);
    }
}

// The parameters a block reads, each loaded once.
struct Processor::BlockSettings
{
    int rateRow;           // the frameRate parameter's row
    bool decodeAutoDetect;
    int decodeRow;
    bool running;
    bool followDaw;
    bool jamOn;
    int jamSource;
};

// The jam source's time in this block, when it is valid.
struct Processor::JamTime
{
    bool valid = false;
    Ltc::Timecode time { 0, 0, 0, 0, false };
    int row = Ltc::kDefaultRateIndex;
};

void Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    mtcOutSampleRate.store (sampleRate);
    mtcOutBlockSize.store (samplesPerBlock);
    freeRunPosition = 0.0;
    bitPhase = 0.0;
    bitIndex = 0;
    levelHigh = false;
    frameOffset = -1;
    holdFrame = false;
    hostFollower.stop();
    decoder.restartBlockClock();
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    const double sr = getSampleRate();
    if (outputs <= 0 || numSamples <= 0 || ! (sr > 0.0) || ! std::isfinite (sr))
    {
        // The input may share the outputs' memory: it must not go out unchanged.
        stopSending (buffer, outputs, juce::jmax (0, numSamples));
        return;
    }
    const auto settings = readBlockSettings();

    // 1. Decode first: input and output channels may share memory.
    decodeInput (buffer, settings, sr);

    // 2. The outputs are not cleared here: step 6 clears or writes each once.

    // 3. Run mode and jam source.
    const auto jam = takeJamSource (settings);

    // 4. Frame rate, and with it the block's timing.
    juce::Optional<juce::AudioPlayHead::PositionInfo> host;
    if (settings.followDaw)
        if (auto* hostPlayHead = getPlayHead())
            host = hostPlayHead->getPosition();
    auto timing = timingAt (rowInUse (settings, jam, host), sr, numSamples);

    // 5. Position: the host's in Follow DAW, else the Free Run clock.
    const bool sending = settings.followDaw ? followHost (timing, host) : runFreeClock (timing, settings, jam);
    if (! isUsablePosition (timing.position, timing.samplesPerFrame))
        timing.position = 0.0;
    frameOffset = (int64_t) std::floor (timing.position / timing.samplesPerFrame);
    currentFrame.store (timing.startFrames + frameOffset);

    // 6. Write LTC to the outputs of the mask, or silence while stopped.
    if (! sending)
    {
        stopSending (buffer, outputs, numSamples);
        return;
    }
    writeLtc (buffer, outputs, timing);
    if (! settings.followDaw)
        freeRunPosition += numSamples * timing.speed;
}

Processor::BlockSettings Processor::readBlockSettings() const noexcept
{
    BlockSettings s;
    s.rateRow = Ltc::clampRateIndex (Ltc::paramToInt (raw.frameRate->load()));
    s.decodeAutoDetect = Ltc::paramIsOn (raw.decodeAutoDetect->load());
    s.decodeRow = Ltc::clampRateIndex (Ltc::paramToInt (raw.decodeFrameRate->load()));
    s.running = Ltc::paramIsOn (raw.running->load());
    s.followDaw = Ltc::paramToInt (raw.runMode->load()) != Ltc::RunMode::freeRun;
    s.jamOn = Ltc::paramIsOn (raw.jamSync->load());
    s.jamSource = Ltc::paramToInt (raw.jamSyncSource->load());
    // Only the OSC bridge brings OSC timecode; without it (any plug-in
    // wrapper) the choice counts as LTC, as the editor shows it.
    if (s.jamSource == Ltc::JamSource::osc && oscManager == nullptr)
        s.jamSource = Ltc::JamSource::ltc;
    return s;
}

void Processor::decodeInput (const juce::AudioBuffer<float>& buffer, const BlockSettings& settings, double sampleRate) noexcept
{
    const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    if (inputs <= 0)
        return;

    const int channel = juce::jlimit (0, inputs - 1, ltcInCh.load());
    decoder.processSamples (buffer.getReadPointer (channel), buffer.getNumSamples(), sampleRate,
                            settings.decodeAutoDetect, settings.decodeRow);
    publishDecoder (settings.decodeAutoDetect);
    if (const auto edge = decoder.lastFrameEdge(); edge.exists()) // the frame read last, once per frame
        ltcNumbering.observe (decoder.decodedTime(), edge.sample, sampleRate / decoder.measuredFps());
}

void Processor::publishDecoder (bool decodeAutoDetect) noexcept
{
    ltcDecodedPacked.store (Ltc::packTimecode (decoder.decodedTime()));
    ltcLocked.store (decoder.isLocked());
    ltcSpeedStable.store (decoder.isSpeedStable());

    if (decoder.isLocked())
    {
        ltcEverLocked.store (true);
        if (decodeAutoDetect && decoder.isSpeedStable())
            ltcDetectedRateIndex.store (Ltc::snapFpsToIndex (decoder.measuredFps(), decoder.decodedTime().dropFrame));
    }
}

// The jam source's time (Free Run with jam sync on), published as valid or
// not; a change of source forgets the last jam time.
Processor::JamTime Processor::takeJamSource (const BlockSettings& settings) noexcept
{
    JamTime jam;
    if (! settings.followDaw && settings.jamOn)
        jam = readJamSource (settings);
    jamSourceValid.store (jam.valid);

    // Only a locked LTC source may lend its frame edge to the generator.
    if (! (settings.jamSource == Ltc::JamSource::ltc && ltcLocked.load()))
        decoder.forgetLastFrameEdge();

    if (settings.jamSource != lastJamSource)
    {
        lastJamSource = settings.jamSource;
        lastJamFrames = -1;
        lastJamRow = -1;
    }
    return jam;
}

Processor::JamTime Processor::readJamSource (const BlockSettings& settings) const noexcept
{
    JamTime jam;
    switch (settings.jamSource)
    {
        case Ltc::JamSource::ltc:
            if (ltcLocked.load())
            {
                const auto packed = ltcDecodedPacked.load();
                jam.valid = true;
                jam.time = Ltc::unpackTimecode (packed);
                // Numbered as the source's own labels count, off speed or not.
                jam.row = settings.decodeAutoDetect ? ltcNumbering.row (decoder.measuredFps(), (packed & 1u) != 0)
                                                    : settings.decodeRow;
            }
            break;

        case Ltc::JamSource::mtc:
            if (mtcInValid.load())
            {
                jam.valid = true;
                jam.time = Ltc::unpackTimecode (mtcInPacked.load());
                jam.row = Ltc::clampRateIndex (mtcInRateIndex.load());
            }
            break;

        case Ltc::JamSource::osc:
            if (oscValid.load())
            {
                jam.valid = true;
                jam.time = Ltc::unpackTimecode (oscPacked.load());
                jam.row = Ltc::clampRateIndex (oscRateIndex.load());
            }
            break;

        default:
            break;
    }
    return jam;
}

// Free Run: the jam source's row when it is valid. Follow DAW: the host's
// frame rate when it gives one. Else the frameRate parameter's row.
int Processor::rowInUse (const BlockSettings& settings, const JamTime& jam,
                         const juce::Optional<juce::AudioPlayHead::PositionInfo>& host) const
{
    if (! settings.followDaw && jam.valid)
        return jam.row;
    if (settings.followDaw && host.hasValue())
        if (const auto hostRate = host->getFrameRate())
            return Ltc::rowForHostFrameRate (*hostRate, settings.rateRow);
    return settings.rateRow;
}

// Publishes the row in use; every later step counts at it.
Processor::BlockTiming Processor::timingAt (int row, double sampleRate, int numSamples) noexcept
{
    currentRateIndex.store (row);

    BlockTiming t;
    t.sampleRate = sampleRate;
    t.numSamples = numSamples;
    t.row = row;
    t.rate = &Ltc::frameRateRow (row);
    t.startFrames = startFramesAt (*t.rate);
    t.samplesPerFrame = sampleRate / t.rate->fps;
    t.samplesPerBit = t.samplesPerFrame / Ltc::kLtcFrameBits;
    return t;
}

// The start time as an absolute frame number at a row.
int64_t Processor::startFramesAt (const Ltc::FrameRateInfo& rate) const noexcept
{
    return Ltc::timecodeToFrames (Ltc::paramToInt (raw.startHour->load()),
                                  Ltc::paramToInt (raw.startMinute->load()),
                                  Ltc::paramToInt (raw.startSecond->load()),
                                  juce::jmin (Ltc::paramToInt (raw.startFrame->load()), rate.nominalFps - 1),
                                  rate);
}

// Follow DAW: the position and speed come from the host, whose clock, not
// ours, is reset or moved: requests are dropped. True while the host plays.
bool Processor::followHost (BlockTiming& timing, const juce::Optional<juce::AudioPlayHead::PositionInfo>& host) noexcept
{
    resetRequested.exchange (false);
    jumpRequested.exchange (false);

    timing.position = host.hasValue() ? Ltc::hostPositionSamples (*host, timing.sampleRate) : 0.0;
    if (! isUsablePosition (timing.position, timing.samplesPerFrame))
        timing.position = 0.0;

    if (! (host.hasValue() && host->getIsPlaying()))
    {
        hostFollower.stop();
        return false;
    }

    const auto step = hostFollower.follow (timing.position, timing.numSamples,
                                           timing.startFrames * Ltc::kNumFrameRates + timing.row);
    timing.position = step.position;
    timing.speed = step.speed;
    timing.replaced = step.replaced;
    return true;
}

// Free Run: the clock placed by the jam source or the requests, at the speed
// of a locked LTC source it is jammed to. True while running.
bool Processor::runFreeClock (BlockTiming& timing, const BlockSettings& settings, const JamTime& jam) noexcept
{
    holdFrame = false;
    hostFollower.stop();

    // Jammed to a locked LTC source, a generated frame lasts as long as the
    // incoming one (the spacing of the incoming frames as the decoder measures
    // it, whether it detects the rate or reads a fixed one), so a source
    // running off speed is regenerated in whole frames, each starting on its
    // incoming edge. The clock still counts in samples of the table rate.
    timing.speed = (jam.valid && settings.jamSource == Ltc::JamSource::ltc) ? decoder.measuredFps() / timing.rate->fps : 1.0;
    if (! (std::abs (timing.speed - 1.0) > kTableSpeedTolerance))
        timing.speed = 1.0;

    placeFreeRunClock (timing, settings, jam);
    if (! isUsablePosition (freeRunPosition, timing.samplesPerFrame))
        freeRunPosition = 0.0;
    timing.position = freeRunPosition;

    if (jamTrimSamples > 0.0)
    {
        timing.speed += jamSpeedTrim * juce::jmin (1.0, jamTrimSamples / timing.numSamples);
        jamTrimSamples -= timing.numSamples;
    }
    return settings.running;
}

// The Free Run clock at the block start: placed by a changed jam time, or
// else by a pending reset or jump; requests are dropped while jammed.
void Processor::placeFreeRunClock (const BlockTiming& timing, const BlockSettings& settings, const JamTime& jam) noexcept
{
    const double samplesPerFrame = timing.samplesPerFrame;
    const int64_t startFrames = timing.startFrames;
    if (! jam.valid)
    {
        lastJamFrames = -1;
        lastJamRow = -1;
        jamSpeedTrim = jamTrimSamples = 0.0;
        if (resetRequested.exchange (false))
            freeRunPosition = 0.0; // a jump asked for at the same time waits for the next block
        else if (jumpRequested.exchange (false))
            freeRunPosition = juce::jmax (0.0, ((double) jumpTargetFrame.load() - (double) startFrames) * samplesPerFrame);
        return;
    }

    resetRequested.exchange (false);
    jumpRequested.exchange (false);

    if (lastJamRow >= 0 && lastJamRow != jam.row)
        keepLabelAcrossRows (Ltc::frameRateRow (lastJamRow), timing);
    lastJamRow = jam.row;

    const auto& t = jam.time;
    const int64_t jamFrames = Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, *timing.rate);
    if (jamFrames == lastJamFrames)
        return; // between changes of the jam time the clock runs on its own
    const bool following = lastJamFrames >= 0 && settings.running;
    lastJamFrames = jamFrames;
    jamSpeedTrim = jamTrimSamples = 0.0;

    // MTC and OSC carry no sub-frame timing and change at moments unrelated
    // to the blocks: re-placing the clock at each change would cut or repeat
    // part of every frame, so while sending keep our own clock as long as it
    // agrees to within a frame.
    if (settings.jamSource != Ltc::JamSource::ltc && settings.running
        && framesApart (jamFrames, startFrames, freeRunPosition, samplesPerFrame, *timing.rate) <= 1.0)
        return;

    double placed = (double) (jamFrames - startFrames) * samplesPerFrame;
    if (const auto edge = decoder.lastFrameEdge(); edge.exists())
    {
        // The next frame starts where the decoded one ended. A clock
        // already running within two bits of that edge is drawn onto it
        // over the next frame instead: moving it at the block start would
        // cut a bit of the frame still under way.
        const double offset = edge.offset;
        placed += samplesPerFrame - offset * timing.speed;
        const double behind = placed - freeRunPosition;
        if (following && std::abs (behind) <= kLtcDrawBits * samplesPerFrame / Ltc::kLtcFrameBits)
        {
            jamTrimSamples = offset + samplesPerFrame / timing.speed;
            jamSpeedTrim = behind / jamTrimSamples;
            return;
        }
    }
    freeRunPosition = placed;
}

// Moves the Free Run clock and the last jam time from one row to the block's
// keeping the label and the point within its frame: a change of the jam row
// alone (23.976 for 24 as the measured speed wanders) never moves the time sent.
void Processor::keepLabelAcrossRows (const Ltc::FrameRateInfo& from, const BlockTiming& timing) noexcept
{
    const auto& to = *timing.rate;
    auto relabel = [&] (int64_t frame)
    {
        const auto t = Ltc::framesToTimecode (frame, from);
        return Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, to);
    };

    const double fromSamplesPerFrame = timing.samplesPerFrame * to.fps / from.fps;
    if (isUsablePosition (freeRunPosition, fromSamplesPerFrame))
    {
        const double frames = std::floor (freeRunPosition / fromSamplesPerFrame);
        const double within = freeRunPosition / fromSamplesPerFrame - frames;
        const int64_t frame = relabel (startFramesAt (from) + (int64_t) frames);
        freeRunPosition = ((double) (frame - timing.startFrames) + within) * timing.samplesPerFrame;
    }
    if (lastJamFrames >= 0)
        lastJamFrames = relabel (lastJamFrames);
}

void Processor::stopSending (juce::AudioBuffer<float>& buffer, int outputs, int numSamples) noexcept
{
    for (int c = 0; c < outputs; ++c)
        buffer.clear (c, 0, numSamples);
    generating.store (false);
}
