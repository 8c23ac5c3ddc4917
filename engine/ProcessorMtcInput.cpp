// MTC input: quarter frames and full frames from the chosen MIDI input device
// (read by the functions beside their builders in MtcMessages.h) assembled
// into times, the rate check, publishing, the reset and the time-out.
#include "engine/MtcMessages.h"
#include "engine/PluginProcessor.h"

namespace
{
    constexpr int kStableAfterTimes = 24;
    constexpr uint32_t kInputTimeoutMs = 250;
}

void TessmarLTCGeneratorAudioProcessor::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (mtcLock);

    const bool autoDetect = Ltc::paramIsOn (raw.mtcAutoDetect->load());
    const int expectedCode = Ltc::Mtc::codeForRow (Ltc::clampRateIndex (Ltc::paramToInt (raw.mtcFrameRate->load())));

    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();
    if (bytes == nullptr || size < 1)
        return;

    namespace Mtc = Ltc::Mtc;
    if (bytes[0] == Mtc::kQuarterFrameStatus)
    {
        if (size < 2)
            return;

        if (Mtc::isPieceData (bytes[1]) && takePiece (Mtc::pieceNumberOf (bytes[1]), Mtc::pieceValueOf (bytes[1])))
        {
            mtcTime = Mtc::timeFromPieces (mtcPieces, mtcRateCode);
            checkMtcRate (autoDetect, expectedCode);
        }

        publishMtcInput();
        return;
    }

    if (const auto full = Mtc::readFullFrame (bytes, size))
    {
        mtcRateCode = full->code;
        mtcTime = full->time;
        checkMtcRate (autoDetect, expectedCode);
        publishMtcInput();
    }
}

// Stores one quarter-frame piece; true when it completes a time. A time is
// complete once all eight pieces have arrived since the last complete time, in
// any order. Starting afresh after each one keeps a lost piece from completing
// a time out of two times' pieces.
bool TessmarLTCGeneratorAudioProcessor::takePiece (int piece, int value)
{
    constexpr int kLastPiece = Ltc::Mtc::kNumPieces - 1;
    constexpr int kAllPieces = (1 << Ltc::Mtc::kNumPieces) - 1;

    mtcPieceMask |= 1 << piece;
    if (piece < kLastPiece)
    {
        mtcPieces[(size_t) piece] = value;
        return false;
    }

    mtcPieces[kLastPiece] = Ltc::Mtc::hoursBitOfLastPiece (value);
    mtcRateCode = Ltc::Mtc::rateCodeOfLastPiece (value);
    if (mtcPieceMask != kAllPieces)
        return false;

    mtcPieceMask = 0;
    return true;
}

void TessmarLTCGeneratorAudioProcessor::checkMtcRate (bool autoDetect, int expectedCode)
{
    mtcRateAccepted = autoDetect || mtcRateCode == expectedCode;

    if (! mtcRateAccepted)
    {
        mtcStableCount = 0;
        mtcLastCode = -1;
        mtcStable = false;
        return;
    }

    if (mtcRateCode != mtcLastCode)
    {
        mtcLastCode = mtcRateCode;
        mtcStableCount = 1;
        mtcStable = false;
        return;
    }

    ++mtcStableCount;
    if (mtcStableCount >= kStableAfterTimes)
        mtcStable = true;
}

void TessmarLTCGeneratorAudioProcessor::publishMtcInput()
{
    mtcLastMessageMs = midiDevices.millisecondCounter();
    mtcInPacked.store (Ltc::packTimecode (mtcTime));
    mtcInValid.store (mtcRateAccepted);
    mtcInRateStable.store (mtcStable);
    mtcInRateIndex.store (Ltc::Mtc::rowForCode (mtcRateCode));
}

// Caller holds mtcLock. The activity time is kept.
void TessmarLTCGeneratorAudioProcessor::resetMtcInput()
{
    mtcPieces.fill (0);
    mtcRateCode = 3;
    mtcRateAccepted = false;
    mtcStable = false;
    mtcStableCount = 0;
    mtcLastCode = -1;
    mtcTime = { 0, 0, 0, 0, false };
    mtcPieceMask = 0;

    mtcInPacked.store (0);
    mtcInValid.store (false);
    mtcInRateStable.store (false);
    mtcInRateIndex.store (Ltc::Mtc::rowForCode (3));
}

// Accepted MTC that has stopped arriving for more than 250 ms is cleared;
// rejected MTC stays published until something else changes it.
void TessmarLTCGeneratorAudioProcessor::expireMtcInput (uint32_t now)
{
    const juce::ScopedLock sl (mtcLock);
    if (mtcRateAccepted && (uint32_t) (now - mtcLastMessageMs) > kInputTimeoutMs)
        resetMtcInput();
}

void TessmarLTCGeneratorAudioProcessor::setMtcInputDevice (const juce::String& identifier)
{
    // Closed first, so no message of the old device is handled after the reset.
    midiInput.reset();

    {
        const juce::ScopedLock sl (deviceLock);
        mtcInDev = identifier;
    }

    {
        const juce::ScopedLock sl (mtcLock);
        resetMtcInput();
    }

    if (identifier.isNotEmpty())
        midiInput = midiDevices.openInput (identifier, *this);
}
