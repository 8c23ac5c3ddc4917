// MTC input: assembling quarter frames and full frames from the chosen MIDI
// input device, the rate check, publishing, the reset and the time-out.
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

    if (bytes[0] == Ltc::Mtc::kQuarterFrameStatus)
    {
        if (size < 2)
            return;

        const int d = bytes[1];
        if ((d & 0x80) == 0)
        {
            const int piece = d >> 4;
            const int value = d & 0x0F;

            if (piece < 7)
            {
                mtcPieces[(size_t) piece] = value;
                mtcPieceMask |= 1 << piece;
            }
            else
            {
                mtcPieces[7] = value & 1;
                mtcRateCode = (value >> 1) & 3;
                mtcPieceMask |= 1 << 7;

                // A time is complete once all eight pieces have arrived since the
                // last complete time, in any order. Starting afresh after each one
                // keeps a lost piece from completing a time out of two times' pieces.
                if (mtcPieceMask == 0xFF)
                {
                    mtcPieceMask = 0;
                    auto field = [this] (int low, int limit)
                    {
                        return juce::jmin (16 * mtcPieces[(size_t) low + 1] + mtcPieces[(size_t) low], limit);
                    };
                    mtcTime = { field (6, 23), field (4, 59), field (2, 59), field (0, 29), mtcRateCode == 2 };
                    checkMtcRate (autoDetect, expectedCode);
                }
            }
        }

        publishMtcInput();
        return;
    }

    if (bytes[0] == 0xF0)
    {
        // Full frame: F0 7F <any device> 01 01 hr mn sc fr F7.
        if (size < Ltc::Mtc::kFullFrameSize || bytes[1] != 0x7F || bytes[3] != 0x01 || bytes[4] != 0x01)
            return;

        mtcRateCode = (bytes[5] >> 5) & 3;
        mtcTime = { juce::jmin (bytes[5] & 0x1F, 23), juce::jmin ((int) bytes[6], 59),
                    juce::jmin ((int) bytes[7], 59), juce::jmin ((int) bytes[8], 29), mtcRateCode == 2 };
        checkMtcRate (autoDetect, expectedCode);
        publishMtcInput();
    }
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
