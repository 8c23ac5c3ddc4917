#pragma once

// libltc, an independent LTC implementation, used through its public API as
// a test oracle: it decodes what our generator writes and encodes what our
// decoder must read, in the tests and the benchmarks. Depends on nothing of
// ours, so the test host can use it.
#include <ltc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Libltc
{

struct Time
{
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    bool dropFrame = false;

    bool operator== (const Time& o) const
    {
        return hours == o.hours && minutes == o.minutes && seconds == o.seconds && frames == o.frames && dropFrame == o.dropFrame;
    }

    std::string toString() const
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%02d:%02d:%02d%c%02d", hours, minutes, seconds, dropFrame ? ';' : ':', frames);
        return text;
    }
};

struct DecodedFrame
{
    Time time;
    long long offStart = 0; // first sample of the frame in the stream
    long long offEnd = 0;   // last sample of the frame
    bool reverse = false;
};

// libltc's notion of the TV standard decides where the polarity bit goes.
inline LTC_TV_STANDARD standardFor (int nominalFps)
{
    return nominalFps == 25 ? LTC_TV_625_50 : (nominalFps == 24 ? LTC_TV_FILM_24 : LTC_TV_525_60);
}

// The 80 bits libltc builds for a time, in sending order.
inline std::array<int, 80> frameBits (const Time& t, int nominalFps)
{
    LTCFrame frame;
    ltc_frame_reset (&frame);
    frame.dfbit = t.dropFrame ? 1 : 0;
    SMPTETimecode st {};
    st.hours = (unsigned char) t.hours;
    st.mins = (unsigned char) t.minutes;
    st.secs = (unsigned char) t.seconds;
    st.frame = (unsigned char) t.frames;
    ltc_time_to_frame (&frame, &st, standardFor (nominalFps), 0);

    std::array<int, 80> bits {};
    const auto* bytes = reinterpret_cast<const unsigned char*> (&frame);
    for (int k = 0; k < 80; ++k)
        bits[(size_t) k] = (bytes[k / 8] >> (k % 8)) & 1;
    return bits;
}

// Decodes float audio, fed in chunks as a host would.
inline std::vector<DecodedFrame> decode (const float* samples, size_t count, double sampleRate, double fps)
{
    std::unique_ptr<LTCDecoder, int (*) (LTCDecoder*)> decoder (ltc_decoder_create ((int) std::lround (sampleRate / fps), 64),
                                                                 ltc_decoder_free);
    std::vector<DecodedFrame> frames;
    std::vector<float> chunk;
    constexpr size_t chunkSize = 1024;

    for (size_t pos = 0; pos < count; pos += chunkSize)
    {
        const size_t n = std::min (chunkSize, count - pos);
        chunk.assign (samples + pos, samples + pos + n); // libltc takes a non-const buffer
        ltc_decoder_write_float (decoder.get(), chunk.data(), n, (ltc_off_t) pos);

        LTCFrameExt ext;
        while (ltc_decoder_read (decoder.get(), &ext))
        {
            SMPTETimecode st;
            ltc_frame_to_time (&st, &ext.ltc, 0);
            DecodedFrame f;
            f.time = Time { st.hours, st.mins, st.secs, st.frame, ext.ltc.dfbit != 0 };
            f.offStart = ext.off_start;
            f.offEnd = ext.off_end;
            f.reverse = ext.reverse != 0;
            frames.push_back (f);
        }
    }
    return frames;
}

inline std::vector<DecodedFrame> decode (const std::vector<float>& samples, double sampleRate, double fps)
{
    return decode (samples.data(), samples.size(), sampleRate, fps);
}

// Encodes `count` frames from the encoder's time on, handing every sample to
// sink as a float in -1..1 (libltc writes 8-bit unsigned samples around 128).
template <typename Sink>
void encodeFrames (LTCEncoder* encoder, int count, Sink&& sink)
{
    for (int i = 0; i < count; ++i)
    {
        ltc_encoder_encode_frame (encoder);
        ltcsnd_sample_t* buffer = nullptr;
        const int n = ltc_encoder_get_bufferptr (encoder, &buffer, 1);
        for (int k = 0; k < n; ++k)
            sink (((float) buffer[k] - 128.0f) / 127.0f);
        ltc_encoder_inc_timecode (encoder);
    }
}

struct EncodeOptions
{
    double sampleRate = 48000.0;
    double fps = 25.0;
    int nominalFps = 25;
    bool dropFrame = false;
    Time start;
    int frameCount = 50;
    double volumeDbfs = -3.0; // libltc's default level
    bool invert = false;
};

// LTC that libltc encodes, as float samples in -1..1 (libltc writes 8-bit
// unsigned samples around 128, with its default 40 us rise time).
inline std::vector<float> encode (const EncodeOptions& o)
{
    std::unique_ptr<LTCEncoder, void (*) (LTCEncoder*)> encoder (
        ltc_encoder_create (o.sampleRate, o.fps, standardFor (o.nominalFps), LTC_BGF_DONT_TOUCH), ltc_encoder_free);
    ltc_encoder_set_volume (encoder.get(), o.volumeDbfs);

    SMPTETimecode st {};
    st.hours = (unsigned char) o.start.hours;
    st.mins = (unsigned char) o.start.minutes;
    st.secs = (unsigned char) o.start.seconds;
    st.frame = (unsigned char) o.start.frames;
    ltc_encoder_set_timecode (encoder.get(), &st);

    // libltc marks 29.97 as drop-frame by itself; the flag is ours to choose.
    LTCFrame frame;
    ltc_encoder_get_frame (encoder.get(), &frame);
    frame.dfbit = o.dropFrame ? 1 : 0;
    ltc_frame_set_parity (&frame, standardFor (o.nominalFps));
    ltc_encoder_set_frame (encoder.get(), &frame);

    std::vector<float> out;
    const float sign = o.invert ? -1.0f : 1.0f;
    encodeFrames (encoder.get(), o.frameCount, [&out, sign] (float s) { out.push_back (sign * s); });
    return out;
}

} // namespace Libltc
