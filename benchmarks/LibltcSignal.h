#pragma once

// One second of 25 fps LTC as libltc sends it (48 kHz, the last frame's tail
// padded with silence), for the decoders to lock on.
#include <ltc.h>

#include <memory>
#include <vector>

namespace LibltcSignal
{

constexpr double kSampleRate = 48000.0;
constexpr int kSecond = 48000;
constexpr int kFramesPerSecond = 25;

inline std::vector<float> oneSecondOfLtc()
{
    std::unique_ptr<LTCEncoder, void (*) (LTCEncoder*)> encoder (
        ltc_encoder_create (kSampleRate, kFramesPerSecond, LTC_TV_625_50, 0), ltc_encoder_free);
    std::vector<float> audio;
    for (int f = 0; f < kFramesPerSecond; ++f)
    {
        ltc_encoder_encode_frame (encoder.get());
        ltcsnd_sample_t* buffer = nullptr;
        const int n = ltc_encoder_get_bufferptr (encoder.get(), &buffer, 1);
        for (int i = 0; i < n; ++i)
            audio.push_back (((float) buffer[i] - 128.0f) / 127.0f);
        ltc_encoder_inc_timecode (encoder.get());
    }
    audio.resize (kSecond, 0.0f);
    return audio;
}

} // namespace LibltcSignal
