// MTC output for the generated time, driven by the processor's 4 ms timer:
// a full-frame message when output starts or the time jumps, then the eight
// quarter-frame pieces of each frame at eighths of the frame period. Every
// frame's eight pieces go out in order: a receiver needs all of them for a time.
#include "engine/MtcMessages.h"
#include "engine/PluginProcessor.h"

#include <cmath>

void TessmarLTCGeneratorAudioProcessor::timerCallback()
{
    const auto now = midiDevices.millisecondCounter();
    sendMtcOutput (now);
    expireMtcInput (now);
}

// How far the generated frame may move forward between two ticks and still be
// plain running: one host block longer than a frame (2048 samples at 48 kHz
// against a 30 fps frame) moves it by 2, which receivers must not see as a
// relocation. Without known block details only +1 is running.
int64_t TessmarLTCGeneratorAudioProcessor::largestRunningFrameStep (double fps) const
{
    // The host sets its own block details on another thread: read the copies.
    const double sampleRate = mtcOutSampleRate.load();
    const int hostBlockSize = mtcOutBlockSize.load();
    if (! (sampleRate > 0.0) || hostBlockSize <= 0 || ! (fps > 0.0))
        return 1;

    return 1 + (int64_t) std::ceil ((double) hostBlockSize * fps / sampleRate);
}

void TessmarLTCGeneratorAudioProcessor::sendMtcOutput (uint32_t now)
{
    if (! Ltc::paramIsOn (raw.mtcOutput->load()) || ! generating.load())
    {
        mtcOutLastFrame = -1;
        mtcOutStarted = false;
        return;
    }

    const int64_t frame = currentFrame.load();
    const int row = Ltc::clampRateIndex (currentRateIndex.load());
    const auto& rate = Ltc::frameRateRow (row);
    const int code = Ltc::Mtc::codeForRow (row);

    // A forward step, taken in unsigned arithmetic so that no pair of 64-bit
    // frame numbers overflows.
    const bool running = frame >= mtcOutLastFrame
                      && (uint64_t) frame - (uint64_t) mtcOutLastFrame <= (uint64_t) largestRunningFrameStep (rate.fps);
    const bool jump = mtcOutStarted && ! running;

    if (midiOutput == nullptr)
        return;

    if (! mtcOutStarted || frame != mtcOutLastFrame)
    {
        const auto t = Ltc::framesToTimecode (frame, rate);
        if (! mtcOutStarted || jump)
        {
            const auto message = Ltc::Mtc::fullFrame (t, code);
            midiOutput->send (message.data(), (int) message.size());
        }
        else
        {
            // The timer's ticks do not line up with the frames: the last pieces
            // of the frame just ended may still be unsent. They go out first,
            // or that time would never be complete at the receiver.
            sendMtcPiecesBefore (8);
        }

        mtcOutLastFrame = frame;
        mtcOutStarted = true;
        mtcOutNextPiece = 0;
        mtcOutFrameStartMs = now;
        mtcOutTime = t;
        mtcOutCode = code;
    }

    const double eighthMs = 1000.0 / rate.fps * 0.125;
    const auto elapsedMs = (uint32_t) (now - mtcOutFrameStartMs);
    const int due = (int) juce::jlimit (0.0, 7.0, std::floor ((double) elapsedMs / eighthMs));
    sendMtcPiecesBefore (due + 1);
}

// Sends the registered frame's pieces from the next unsent one up to, not
// including, endPiece.
void TessmarLTCGeneratorAudioProcessor::sendMtcPiecesBefore (int endPiece)
{
    for (; mtcOutNextPiece < endPiece; ++mtcOutNextPiece)
    {
        const uint8_t message[2] = { Ltc::Mtc::kQuarterFrameStatus,
                                     Ltc::Mtc::quarterFrameData (mtcOutTime, mtcOutCode, mtcOutNextPiece) };
        midiOutput->send (message, 2);
    }
}

void TessmarLTCGeneratorAudioProcessor::setMtcOutputDevice (const juce::String& identifier)
{
    midiOutput.reset();

    {
        const juce::ScopedLock sl (deviceLock);
        mtcOutDev = identifier;
    }

    // The next active tick begins with a full-frame message.
    mtcOutLastFrame = -1;
    mtcOutStarted = false;

    if (identifier.isNotEmpty())
        midiOutput = midiDevices.openOutput (identifier);
}
