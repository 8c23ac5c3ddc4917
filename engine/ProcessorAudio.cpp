// The audio thread: LTC decoding, run modes, jam sync and LTC generation.
// Nothing here allocates, locks or calls the system; everything shared with
// other threads goes through atomics.
#include "engine/PluginProcessor.h"

#include "engine/HostTransport.h"
#include "engine/LtcFrame.h"

#include <cmath>
#include <limits>

using Processor = TessmarLTCGeneratorAudioProcessor;

namespace
{
    // The "Output Level" parameter's default, used when its value is not a number.
    constexpr float kDefaultOutputLevelDb = -12.0f;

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

    struct JamTime
    {
        bool valid = false;
        Ltc::Timecode time { 0, 0, 0, 0, false };
        int row = Ltc::kDefaultRateIndex;
    };

    JamTime evaluateJamSource (const Processor& p, int source, bool decodeAutoDetect, int decodeRow) noexcept
    {
        JamTime jam;
        switch (source)
        {
            case Ltc::JamSource::ltc:
                if (p.ltcLocked.load())
                {
                    const auto packed = p.ltcDecodedPacked.load();
                    jam.valid = true;
                    jam.time = Ltc::unpackTimecode (packed);
                    // Numbered as the source's own labels count, off speed or not.
                    jam.row = decodeAutoDetect ? p.ltcNumbering.row (p.decoder.measuredFps(), (packed & 1u) != 0) : decodeRow;
                }
                break;

            case Ltc::JamSource::mtc:
                if (p.mtcInValid.load())
                {
                    jam.valid = true;
                    jam.time = Ltc::unpackTimecode (p.mtcInPacked.load());
                    jam.row = Ltc::clampRateIndex (p.mtcInRateIndex.load());
                }
                break;

            case Ltc::JamSource::osc:
                if (p.oscValid.load())
                {
                    jam.valid = true;
                    jam.time = Ltc::unpackTimecode (p.oscPacked.load());
                    jam.row = Ltc::clampRateIndex (p.oscRateIndex.load());
                }
                break;

            default:
                break;
        }
        return jam;
    }

    bool isUsablePosition (double position, double samplesPerFrame) noexcept
    {
        return std::abs (position / samplesPerFrame) < kMaxFrameOffset; // false for NaN and infinity
    }

    // The start time as an absolute frame number at a row.
    int64_t startFramesAt (const Processor& p, const Ltc::FrameRateInfo& rate) noexcept
    {
        return Ltc::timecodeToFrames (Ltc::paramToInt (p.raw.startHour->load()),
                                      Ltc::paramToInt (p.raw.startMinute->load()),
                                      Ltc::paramToInt (p.raw.startSecond->load()),
                                      juce::jmin (Ltc::paramToInt (p.raw.startFrame->load()), rate.nominalFps - 1),
                                      rate);
    }

    // Moves the Free Run clock and the last jam time from one row to another
    // keeping the label and the point within its frame: a change of the jam
    // row alone (23.976 for 24 as the measured speed wanders) never moves the
    // time sent.
    void keepLabelAcrossRows (Processor& p, const Ltc::FrameRateInfo& from, const Ltc::FrameRateInfo& to,
                              int64_t startFrames, double samplesPerFrame) noexcept
    {
        auto relabel = [&] (int64_t frame)
        {
            const auto t = Ltc::framesToTimecode (frame, from);
            return Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, to);
        };

        const double fromSamplesPerFrame = samplesPerFrame * to.fps / from.fps;
        if (isUsablePosition (p.freeRunPosition, fromSamplesPerFrame))
        {
            const double frames = std::floor (p.freeRunPosition / fromSamplesPerFrame);
            const double within = p.freeRunPosition / fromSamplesPerFrame - frames;
            const int64_t frame = relabel (startFramesAt (p, from) + (int64_t) frames);
            p.freeRunPosition = ((double) (frame - startFrames) + within) * samplesPerFrame;
        }
        if (p.lastJamFrames >= 0)
            p.lastJamFrames = relabel (p.lastJamFrames);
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

    // The Free Run clock at the block start: placed by a changed jam time, or
    // else by a pending reset or jump; requests are dropped while jammed.
    void advanceFreeRunClock (Processor& p, const JamTime& jam, int source, bool runningOn, int64_t startFrames,
                              double samplesPerFrame, double speed, const Ltc::FrameRateInfo& rate) noexcept
    {
        if (! jam.valid)
        {
            p.lastJamFrames = -1;
            p.lastJamRow = -1;
            p.jamSpeedTrim = p.jamTrimSamples = 0.0;
            if (p.resetRequested.exchange (false))
                p.freeRunPosition = 0.0; // a jump asked for at the same time waits for the next block
            else if (p.jumpRequested.exchange (false))
                p.freeRunPosition = juce::jmax (0.0, ((double) p.jumpTargetFrame.load() - (double) startFrames) * samplesPerFrame);
            return;
        }

        p.resetRequested.exchange (false);
        p.jumpRequested.exchange (false);

        if (p.lastJamRow >= 0 && p.lastJamRow != jam.row)
            keepLabelAcrossRows (p, Ltc::frameRateRow (p.lastJamRow), rate, startFrames, samplesPerFrame);
        p.lastJamRow = jam.row;

        const auto& t = jam.time;
        const int64_t jamFrames = Ltc::timecodeToFrames (t.hours, t.minutes, t.seconds, t.frames, rate);
        if (jamFrames == p.lastJamFrames)
            return; // between changes of the jam time the clock runs on its own
        const bool following = p.lastJamFrames >= 0 && runningOn;
        p.lastJamFrames = jamFrames;
        p.jamSpeedTrim = p.jamTrimSamples = 0.0;

        // MTC and OSC carry no sub-frame timing and change at moments unrelated
        // to the blocks: re-placing the clock at each change would cut or repeat
        // part of every frame, so while sending keep our own clock as long as it
        // agrees to within a frame.
        if (source != Ltc::JamSource::ltc && runningOn
            && framesApart (jamFrames, startFrames, p.freeRunPosition, samplesPerFrame, rate) <= 1.0)
            return;

        double placed = (double) (jamFrames - startFrames) * samplesPerFrame;
        if (p.decoder.lastFrameEndSample >= 0.0)
        {
            // The next frame starts where the decoded one ended. A clock
            // already running within two bits of that edge is drawn onto it
            // over the next frame instead: moving it at the block start would
            // cut a bit of the frame still under way.
            const double offset = p.decoder.lastFrameEndOffset;
            placed += samplesPerFrame - offset * speed;
            const double behind = placed - p.freeRunPosition;
            if (following && std::abs (behind) <= kLtcDrawBits * samplesPerFrame / Ltc::kLtcFrameBits)
            {
                p.jamTrimSamples = offset + samplesPerFrame / speed;
                p.jamSpeedTrim = behind / p.jamTrimSamples;
                return;
            }
        }
        p.freeRunPosition = placed;
    }

    void publishDecoder (Processor& p, bool decodeAutoDetect) noexcept
    {
        const auto& d = p.decoder;
        p.ltcDecodedPacked.store (Ltc::packTimecode (d.decoded));
        p.ltcLocked.store (d.locked);
        p.ltcSpeedStable.store (d.speedStable);

        if (d.locked)
        {
            p.ltcEverLocked.store (true);
            if (decodeAutoDetect && d.speedStable)
                p.ltcDetectedRateIndex.store (Ltc::snapFpsToIndex (d.measuredFps(), d.decoded.dropFrame));
        }
    }

    // Puts the bits of the given absolute frame into p.ltcBits.
    void buildFrameBits (Processor& p, int64_t frame, const Ltc::FrameRateInfo& rate) noexcept
    {
        if (frame == p.ltcBitsFrame && &rate == p.ltcBitsRate)
            return;
        Ltc::buildLtcFrame (Ltc::framesToTimecode (frame, rate), rate, p.ltcBits);
        p.ltcBitsFrame = frame;
        p.ltcBitsRate = &rate;
    }

    // Sets the bit state for a block starting at `position` (in samples of the
    // table rate) from the start time; bitPhase is in samples sent at `speed`.
    void startBlockAt (Processor& p, double position, int64_t startFrames, double samplesPerFrame,
                       double samplesPerBit, double speed, const Ltc::FrameRateInfo& rate) noexcept
    {
        const double r = position - (double) p.frameOffset * samplesPerFrame;
        // Rounding can put the very end of a frame at bit 80.
        const double bit = juce::jlimit (0.0, (double) (Ltc::kLtcFrameBits - 1), std::trunc (r / samplesPerBit));
        p.bitIndex = (int) bit;
        p.bitPhase = (r - p.bitIndex * samplesPerBit) / speed;

        buildFrameBits (p, startFrames + p.frameOffset, rate);

        // Every frame starts low; each 0 bit flips the level at its end.
        int zeros = 0;
        for (int k = 0; k < p.bitIndex; ++k)
            zeros += p.ltcBits[(size_t) k] == 0 ? 1 : 0;
        p.levelHigh = (zeros & 1) != 0;
    }

    constexpr double kIntLimit = 2147483648.0;

    // (int) std::ceil (x), without the rounding to a double in between.
    int ceilToInt (double x) noexcept
    {
        if (! (x > -kIntLimit - 1.0 && x <= kIntLimit - 1.0))
            return std::numeric_limits<int>::min(); // what x86 makes of a ceiling beyond the range (or NaN)
        const int t = (int) x;
        return (double) t < x ? t + 1 : t;
    }

    // Sets dest[from .. to) to value. Runs are written in order, so writing in
    // groups of four may run up to three samples past `to` (the next run
    // overwrites them), but never past `limit`, the end of the block.
    void fillRun (float* dest, int from, int to, int limit, float value) noexcept
    {
        int k = from;
        if (to + 3 <= limit)
            for (; k < to; k += 4)
            {
                dest[k] = value;
                dest[k + 1] = value;
                dest[k + 2] = value;
                dest[k + 3] = value;
            }
        else
            for (; k < to; ++k)
                dest[k] = value;
    }

    // Writes the biphase-mark square wave into dest[from .. numSamples) (dest
    // may be null when no output channel is selected) and advances the bit
    // state. The state lives in locals, and each bit is written as runs of
    // equal samples: the samples of a bit are those whose phase (phase,
    // phase + 1, ...) is below samplesPerBit, and in a 1 bit those from
    // samplesPerBit / 2 on are inverted. A held frame (held) is written at the
    // level every frame ends on, so the next one starts with its usual
    // transition; its run stops where the frame ends. Returns where it stopped.
    template <bool held>
    int renderLtc (Processor& p, float* dest, int from, int numSamples, float gain, int64_t startFrames,
                   double samplesPerBit, const Ltc::FrameRateInfo& rate) noexcept
    {
        const double halfBit = samplesPerBit * 0.5;
        // After the block's first bit a bit starts within a sample of its
        // boundary, so its length in samples is ceil (samplesPerBit - phase)
        // = top or top - 1: tested first, which keeps the library's rounding
        // off the chain from one bit to the next.
        const double top = std::ceil (samplesPerBit);
        double phase = p.bitPhase;
        int bitIndex = p.bitIndex;
        bool high = p.levelHigh;
        int j = from;

        while (j < numSamples)
        {
            const int b = p.ltcBits[(size_t) bitIndex];
            // At least one sample: a block may start on the very end of a bit.
            // (A length beyond the int range counts as one, as a conversion
            // of it to int would give.)
            const double x = samplesPerBit - phase;
            const double whole = (x <= top && x > top - 1.0) ? top
                               : (x <= top - 1.0 && x > top - 2.0) ? top - 1.0 : std::ceil (x);
            const double length = whole >= 1.0 && whole < kIntLimit ? whole : 1.0;
            const int inBit = (int) length;
            const int here = juce::jmin (inBit, numSamples - j);

            if (dest != nullptr)
            {
                if constexpr (held)
                {
                    fillRun (dest, j, j + here, numSamples, gain);
                }
                else
                {
                    const int firstHalf = b == 1 ? juce::jlimit (0, here, ceilToInt (halfBit - phase)) : here;
                    const float level = high ? gain : -gain;
                    fillRun (dest, j, j + firstHalf, numSamples, level);
                    fillRun (dest, j + firstHalf, j + here, numSamples, -level);
                }
            }
            j += here;

            if (here < inBit)
            {
                phase += here; // the block ends inside this bit
                break;
            }

            phase = (phase + length) - samplesPerBit;
            if (b == 0)
                high = ! high; // every bit boundary carries a transition
            if (++bitIndex >= Ltc::kLtcFrameBits)
            {
                bitIndex = 0;
                ++p.frameOffset;
                buildFrameBits (p, startFrames + p.frameOffset, rate);
                p.currentFrame.store (startFrames + p.frameOffset);
                if constexpr (held)
                {
                    p.holdFrame = false;
                    break;
                }
            }
        }

        p.bitPhase = phase;
        p.bitIndex = bitIndex;
        p.levelHigh = high;
        return j;
    }

    // Every selected channel carries the same signal, every other output is
    // silent; each channel is written once.
    void writeToMaskedOutputs (Processor& p, juce::AudioBuffer<float>& buffer, int outputs, int numSamples,
                               float gain, int64_t startFrames, double samplesPerBit, const Ltc::FrameRateInfo& rate) noexcept
    {
        const uint64_t mask = p.ltcOutMask.load();
        auto selected = [mask] (int channel) { return ((mask >> (channel % 64)) & 1u) != 0; };

        int first = 0;
        while (first < outputs && ! selected (first))
            ++first;

        float* dest = first < outputs ? buffer.getWritePointer (first) : nullptr;
        const int held = p.holdFrame ? renderLtc<true> (p, dest, 0, numSamples, gain, startFrames, samplesPerBit, rate) : 0;
        renderLtc<false> (p, dest, held, numSamples, gain, startFrames, samplesPerBit, rate);

        for (int c = 0; c < outputs; ++c)
        {
            if (c == first)
                continue;
            if (dest != nullptr && selected (c))
                buffer.copyFrom (c, 0, dest, numSamples);
            else
                buffer.clear (c, 0, numSamples);
        }
    }
}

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
    decoder.blockStartSample = 0.0;
    decoder.lastFrameEndSample = -1.0;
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
        for (int c = 0; c < outputs; ++c)
            buffer.clear (c, 0, juce::jmax (0, numSamples));
        generating.store (false);
        return;
    }

    const int rateRow = Ltc::clampRateIndex (Ltc::paramToInt (raw.frameRate->load()));
    const bool decodeAutoDetect = Ltc::paramIsOn (raw.decodeAutoDetect->load());
    const int decodeRow = Ltc::clampRateIndex (Ltc::paramToInt (raw.decodeFrameRate->load()));

    // Decode first: input and output channels may share memory.
    const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    if (inputs > 0)
    {
        const int channel = juce::jlimit (0, inputs - 1, ltcInCh.load());
        decoder.processSamples (buffer.getReadPointer (channel), numSamples, sr, decodeAutoDetect, decodeRow);
        publishDecoder (*this, decodeAutoDetect);
        if (decoder.lastFrameEndSample >= 0.0) // the frame read last, once per frame
            ltcNumbering.observe (decoder.decoded, decoder.lastFrameEndSample, sr / decoder.measuredFps());
    }

    // The outputs are cleared or written once, further down.
    const bool runningOn = Ltc::paramIsOn (raw.running->load());
    const bool followDaw = Ltc::paramToInt (raw.runMode->load()) != Ltc::RunMode::freeRun;
    const bool jamOn = Ltc::paramIsOn (raw.jamSync->load());
    int source = Ltc::paramToInt (raw.jamSyncSource->load());
    // Only the OSC bridge brings OSC timecode; without it (any plug-in
    // wrapper) the choice counts as LTC, as the editor shows it.
    if (source == Ltc::JamSource::osc && oscManager == nullptr)
        source = Ltc::JamSource::ltc;

    JamTime jam;
    if (! followDaw && jamOn)
        jam = evaluateJamSource (*this, source, decodeAutoDetect, decodeRow);
    jamSourceValid.store (jam.valid);

    // Only a locked LTC source may lend its frame edge to the generator.
    if (! (source == Ltc::JamSource::ltc && ltcLocked.load()))
        decoder.lastFrameEndSample = -1.0;

    if (source != lastJamSource)
    {
        lastJamSource = source;
        lastJamFrames = -1;
        lastJamRow = -1;
    }

    juce::Optional<juce::AudioPlayHead::PositionInfo> host;
    if (followDaw)
        if (auto* hostPlayHead = getPlayHead())
            host = hostPlayHead->getPosition();

    int row = rateRow;
    if (! followDaw && jam.valid)
        row = jam.row;
    else if (followDaw && host.hasValue())
        if (const auto hostRate = host->getFrameRate())
            row = Ltc::rowForHostFrameRate (*hostRate, rateRow);
    currentRateIndex.store (row);
    const auto& rate = Ltc::frameRateRow (row);

    float levelDb = raw.outputLevelDb->load();
    if (! std::isfinite (levelDb))
        levelDb = kDefaultOutputLevelDb;

    const int64_t startFrames = startFramesAt (*this, rate);
    const double samplesPerFrame = sr / rate.fps;
    const double samplesPerBit = samplesPerFrame / Ltc::kLtcFrameBits;

    // Jammed to a locked LTC source, a generated frame lasts as long as the
    // incoming one (the spacing of the incoming frames as the decoder measures
    // it, whether it detects the rate or reads a fixed one), so a source
    // running off speed is regenerated in whole frames, each starting on its
    // incoming edge. The clock still counts in samples of the table rate.
    double speed = (jam.valid && source == Ltc::JamSource::ltc) ? decoder.measuredFps() / rate.fps : 1.0;
    if (! (std::abs (speed - 1.0) > kTableSpeedTolerance))
        speed = 1.0;

    const bool hostPlaying = host.hasValue() && host->getIsPlaying();
    double position = 0.0;
    bool replaced = false;
    if (followDaw)
    {
        // The host's clock, not ours, is reset or moved: requests are dropped.
        resetRequested.exchange (false);
        jumpRequested.exchange (false);
        position = host.hasValue() ? Ltc::hostPositionSamples (*host, sr) : 0.0;
        if (! isUsablePosition (position, samplesPerFrame))
            position = 0.0;

        if (hostPlaying)
        {
            const auto step = hostFollower.follow (position, numSamples, startFrames * Ltc::kNumFrameRates + row);
            position = step.position;
            speed = step.speed;
            replaced = step.replaced;
        }
        else
        {
            hostFollower.stop();
        }
    }
    else
    {
        holdFrame = false;
        hostFollower.stop();
        advanceFreeRunClock (*this, jam, source, runningOn, startFrames, samplesPerFrame, speed, rate);
        if (! isUsablePosition (freeRunPosition, samplesPerFrame))
            freeRunPosition = 0.0;
        position = freeRunPosition;
        if (jamTrimSamples > 0.0)
        {
            speed += jamSpeedTrim * juce::jmin (1.0, jamTrimSamples / numSamples);
            jamTrimSamples -= numSamples;
        }
    }

    if (! isUsablePosition (position, samplesPerFrame))
        position = 0.0;

    frameOffset = (int64_t) std::floor (position / samplesPerFrame);
    currentFrame.store (startFrames + frameOffset);

    if (followDaw ? ! hostPlaying : ! runningOn)
    {
        for (int c = 0; c < outputs; ++c)
            buffer.clear (c, 0, numSamples);
        generating.store (false);
        return;
    }

    generating.store (true);
    const float gain = std::pow (10.0f, levelDb / 20.0f);

    startBlockAt (*this, position, startFrames, samplesPerFrame, samplesPerBit, speed, rate);

    // Placed afresh inside a frame (a jump, a loop, another rate, the start of
    // playback), the generator sends nothing of that frame: its first bits
    // would belong to the old time. The new time starts whole at the next frame.
    if (replaced)
        holdFrame = position - (double) frameOffset * samplesPerFrame >= 1.0;
    writeToMaskedOutputs (*this, buffer, outputs, numSamples, gain, startFrames, samplesPerBit / speed, rate);

    if (! followDaw)
        freeRunPosition += numSamples * speed;
}
