#include "engine/LtcFrame.h"

#include <cstdint>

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

    // The digits, the drop flag and the polarity bits lie among the data
    // bits, none on another.
    constexpr bool placesAreApart()
    {
        uint64_t used = 0;
        auto take = [&used] (int firstBit, int width)
        {
            const uint64_t place = ((uint64_t { 1 } << width) - 1) << firstBit;
            const bool free = firstBit + width <= kLtcSyncWordFirstBit && (used & place) == 0;
            used |= place;
            return free;
        };
        bool apart = take (kLtcDropFrameBit, 1) && take (ltcPolarityBit (25), 1) && take (ltcPolarityBit (30), 1);
        for (const auto& digit : kLtcDigits)
            apart = apart && take (digit.firstBit, digit.width);
        return apart;
    }
    static_assert (placesAreApart());
}

void buildLtcFrame (const Timecode& timecode, const FrameRateInfo& rate, LtcBits& bits) noexcept
{
    bits.fill (0);

    // Unrolled, the places are constants: as quick as the fields written out.
#pragma GCC unroll 8
    for (const auto& digit : kLtcDigits)
    {
        const int value = timecode.*digit.field;
        writeField (bits, digit.firstBit, digit.width, digit.tens ? value / 10 : value % 10);
    }
    bits[(size_t) kLtcDropFrameBit] = timecode.dropFrame ? 1 : 0;

    for (size_t k = 0; k < kLtcSyncWord.size(); ++k)
        bits[(size_t) kLtcSyncWordFirstBit + k] = kLtcSyncWord[k];

    // The sync word holds 13 ones, so an even count of data ones needs one more.
    int dataOnes = 0;
    for (int k = 0; k < kLtcSyncWordFirstBit; ++k)
        dataOnes += bits[(size_t) k];

    bits[(size_t) ltcPolarityBit (rate.nominalFps)] = (dataOnes % 2 == 0) ? 1 : 0;
}

} // namespace Ltc
