#pragma once

// The LTC decoder's two passes over raw samples, each in a portable form and,
// where the compiler targets SSE2, a vector form with exactly the same result.
// Comparisons are ordered, so a NaN sample is never at or above a threshold,
// and never a new peak.
#if defined(__SSE2__)
 #include <emmintrin.h>
 #define TCT_LTC_SCAN_SSE2 1
#endif

#include <cstdint>

namespace Ltc::EdgeScan
{

// Index of the lowest set bit of a non-zero mask.
inline int lowestSetBit (uint32_t mask) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz (mask);
#else
    int k = 0;
    while ((mask & 1u) == 0)
    {
        mask >>= 1;
        ++k;
    }
    return k;
#endif
}

// Bit k of atOrAboveRising / atOrAboveFalling: sample from + k is at or above
// that threshold, for the `count` (at most 32) samples from `from`. With both,
// every level change of a stretch with fixed thresholds is found by bit tests.
inline void levelMasksPortable (const float* s, int from, int count, float rising, float falling,
                                uint32_t& atOrAboveRising, uint32_t& atOrAboveFalling) noexcept
{
    uint32_t r = 0, f = 0;
    for (int k = 0; k < count; ++k)
    {
        r |= (uint32_t) (s[from + k] >= rising) << k;
        f |= (uint32_t) (s[from + k] >= falling) << k;
    }
    atOrAboveRising = r;
    atOrAboveFalling = f;
}

inline bool levelAfter (float sample, bool high, float rising, float falling) noexcept
{
    return high ? sample >= falling : sample >= rising;
}

// Widens [low, high] to take in samples [from, to).
inline void extendPeaksPortable (const float* s, int from, int to, float& high, float& low) noexcept
{
    for (int i = from; i < to; ++i)
    {
        high = s[i] > high ? s[i] : high;
        low = s[i] < low ? s[i] : low;
    }
}

#if TCT_LTC_SCAN_SSE2
inline void levelMasksSse2 (const float* s, int from, int count, float rising, float falling,
                            uint32_t& atOrAboveRising, uint32_t& atOrAboveFalling) noexcept
{
    const __m128 r = _mm_set1_ps (rising), f = _mm_set1_ps (falling);
    uint32_t rm = 0, fm = 0;
    auto four = [&] (int k)
    {
        const __m128 x = _mm_loadu_ps (s + from + k);
        rm |= (uint32_t) _mm_movemask_ps (_mm_cmpge_ps (x, r)) << k;
        fm |= (uint32_t) _mm_movemask_ps (_mm_cmpge_ps (x, f)) << k;
    };
    int k = 0;
    if (count == 32)
    {
        // A whole window, the usual case: shifts known at compile time.
        four (0); four (4); four (8); four (12); four (16); four (20); four (24); four (28);
        k = 32;
    }
    for (; k + 4 <= count; k += 4)
        four (k);
    if (k < count)
    {
        uint32_t rt, ft;
        levelMasksPortable (s, from + k, count - k, rising, falling, rt, ft);
        rm |= rt << k;
        fm |= ft << k;
    }
    atOrAboveRising = rm;
    atOrAboveFalling = fm;
}

// A whole window (32 samples from `from`) in one pass: the level masks as
// levelMasksSse2 gives them, and the peaks widened as extendPeaksSse2 does.
// No lane of the running peaks is ever NaN (maxps/minps keep the running
// value against a NaN sample) and the high lanes never fall below +0, the low
// ones never rise above it, so folding the lanes in any order gives the same.
inline void scanWindowSse2 (const float* s, int from, float rising, float falling,
                            uint32_t& atOrAboveRising, uint32_t& atOrAboveFalling, float& high, float& low) noexcept
{
    const __m128 r = _mm_set1_ps (rising), f = _mm_set1_ps (falling);
    __m128 h = _mm_set1_ps (high), l = _mm_set1_ps (low);
    uint32_t rm = 0, fm = 0;
    auto four = [&] (int k)
    {
        const __m128 x = _mm_loadu_ps (s + from + k);
        rm |= (uint32_t) _mm_movemask_ps (_mm_cmpge_ps (x, r)) << k;
        fm |= (uint32_t) _mm_movemask_ps (_mm_cmpge_ps (x, f)) << k;
        h = _mm_max_ps (x, h);
        l = _mm_min_ps (x, l);
    };
    four (0); four (4); four (8); four (12); four (16); four (20); four (24); four (28);
    h = _mm_max_ps (h, _mm_shuffle_ps (h, h, _MM_SHUFFLE (1, 0, 3, 2)));
    h = _mm_max_ps (h, _mm_shuffle_ps (h, h, _MM_SHUFFLE (2, 3, 0, 1)));
    l = _mm_min_ps (l, _mm_shuffle_ps (l, l, _MM_SHUFFLE (1, 0, 3, 2)));
    l = _mm_min_ps (l, _mm_shuffle_ps (l, l, _MM_SHUFFLE (2, 3, 0, 1)));
    high = _mm_cvtss_f32 (h);
    low = _mm_cvtss_f32 (l);
    atOrAboveRising = rm;
    atOrAboveFalling = fm;
}

inline void extendPeaksSse2 (const float* s, int from, int to, float& high, float& low) noexcept
{
    int i = from;
    if (to - from >= 8)
    {
        // maxps/minps return their second operand when the first is NaN.
        __m128 h = _mm_set1_ps (high), l = _mm_set1_ps (low);
        for (; i + 4 <= to; i += 4)
        {
            const __m128 x = _mm_loadu_ps (s + i);
            h = _mm_max_ps (x, h);
            l = _mm_min_ps (x, l);
        }
        alignas (16) float hs[4], ls[4];
        _mm_store_ps (hs, h);
        _mm_store_ps (ls, l);
        for (int k = 0; k < 4; ++k)
        {
            high = hs[k] > high ? hs[k] : high;
            low = ls[k] < low ? ls[k] : low;
        }
    }
    extendPeaksPortable (s, i, to, high, low);
}
#endif

} // namespace Ltc::EdgeScan
