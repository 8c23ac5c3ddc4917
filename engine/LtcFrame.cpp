#include "engine/LtcFrame.h"

namespace Ltc
{

namespace
{
    // Writes the low `width` bits of value at firstBit, least significant first.
    void writeField (LtcBits& bits, int firstBit, int width, int value) noexcept
    {
        for (int i = 0; i < width; ++i)
            bits[(size_t) (firstBit + i)] = (value >> i) & 1;
    }
}

void buildLtcFrame (const Timecode& timecode, const FrameRateInfo& rate, LtcBits& bits) noexcept
{
    bits.fill (0);

    writeField (bits, 0, 4, timecode.frames % 10);
    writeField (bits, 8, 2, timecode.frames / 10);
    bits[10] = timecode.dropFrame ? 1 : 0;
    writeField (bits, 16, 4, timecode.seconds % 10);
    writeField (bits, 24, 3, timecode.seconds / 10);
    writeField (bits, 32, 4, timecode.minutes % 10);
    writeField (bits, 40, 3, timecode.minutes / 10);
    writeField (bits, 48, 4, timecode.hours % 10);
    writeField (bits, 56, 2, timecode.hours / 10);

    for (size_t k = 0; k < kLtcSyncWord.size(); ++k)
        bits[64 + k] = kLtcSyncWord[k];

    // The sync word holds 13 ones, so an even count of data ones needs one more.
    int dataOnes = 0;
    for (int k = 0; k < 64; ++k)
        dataOnes += bits[(size_t) k];

    const size_t polarityBit = rate.nominalFps == 25 ? 59 : 27;
    bits[polarityBit] = (dataOnes % 2 == 0) ? 1 : 0;
}

} // namespace Ltc
