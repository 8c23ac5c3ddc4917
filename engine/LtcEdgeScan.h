#pragma once

// The LTC decoder's two loops over raw samples, each in a portable form and,
// where the compiler targets SSE2, a vector form with exactly the same result.
// Comparisons are ordered, so a NaN sample is never at or above a threshold,
// and never a new peak.
#if defined(__SSE2__)
 #include <emmintrin.h>
 #define TCT_LTC_SCAN_SSE2 1
#endif

namespace Ltc::EdgeScan
{

inline bool levelAfter (float sample, bool high, float rising, float falling) noexcept
{
    return high ? sample >= falling : sample >= rising;
}

// Index of the first sample in [from, to) whose level differs from `high`, or `to`.
inline int firstLevelChangePortable (const float* s, int from, int to, bool high, float rising, float falling) noexcept
{
    const float threshold = high ? falling : rising;
    // Four at a time with one branch, then the one that changed.
    int i = from;
    for (; i + 4 <= to; i += 4)
    {
        const bool any = high ? ! ((s[i] >= threshold) & (s[i + 1] >= threshold) & (s[i + 2] >= threshold) & (s[i + 3] >= threshold))
                              : ((s[i] >= threshold) | (s[i + 1] >= threshold) | (s[i + 2] >= threshold) | (s[i + 3] >= threshold));
        if (any)
            break;
    }
    for (; i < to; ++i)
        if ((s[i] >= threshold) != high)
            return i;
    return to;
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
inline int firstLevelChangeSse2 (const float* s, int from, int to, bool high, float rising, float falling) noexcept
{
    const __m128 threshold = _mm_set1_ps (high ? falling : rising);
    const int same = high ? 0xF : 0x0; // lanes that keep the level
    int i = from;
    for (; i + 4 <= to; i += 4)
    {
        const int mask = _mm_movemask_ps (_mm_cmpge_ps (_mm_loadu_ps (s + i), threshold));
        if (mask != same)
            return i + __builtin_ctz ((unsigned) (mask ^ same));
    }
    return firstLevelChangePortable (s, i, to, high, rising, falling);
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
