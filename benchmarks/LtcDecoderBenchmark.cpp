// The LTC decoder alone, per second of 48 kHz audio in blocks of 480 samples:
// reading libltc's 25 fps LTC (locked), reading band-limited noise (no lock),
// and libltc's own decoder on the same LTC.
#include "benchmarks/BenchmarkRatios.h"
#include "engine/LtcDecoder.h"
#include "support/LtcTestSignal.h"

#include <benchmark/benchmark.h>
#include <ltc.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
    // These match the figures LibltcSignal uses: 48 kHz, and 25 fps LTC at 1920 samples per frame.
    constexpr double kSampleRate = 48000.0;
    constexpr int kSecond = 48000;
    constexpr int kFramesPerSecond = 25;
    // 480 samples is 10 ms at 48 kHz, and 48000 is a whole 100 blocks, so each loop below covers
    // exactly one second with no partial block.
    constexpr int kBlock = 480;

    // Noise low-passed at 4 kHz: edges at about LTC's pace, never a frame.
    std::vector<float> secondOfNoise()
    {
        // A fixed seed makes every run read the same noise, so the "no lock" check and the timings
        // repeat.
        std::mt19937 random (5);
        std::normal_distribution<float> gauss (0.0f, 0.3f);
        // One-pole low-pass coefficient for a 4 kHz corner: 1 - exp(-2π·4000/48000) = 1 -
        // exp(-0.524), about 0.41.
        const float a = (float) (1.0 - std::exp (-2.0 * M_PI * 4000.0 / kSampleRate));
        std::vector<float> audio (kSecond);
        float y = 0.0f;
        // Each sample moves y that fraction of the way to a fresh Gaussian value, starting from
        // silence.
        for (auto& s : audio)
            s = (y += a * (gauss (random) - y));
        return audio;
    }

    // One second of input through our decoder, in host-sized blocks.
    struct DecoderSecond
    {
        // The constructor walks one second at once, so the lock is settled before timing and the
        // benchmark can check it.
        explicit DecoderSecond (bool ltc) : input (ltc ? LtcTestSignal::libltcSecondAt25 (kSampleRate) : secondOfNoise()) { run(); }

        void run()
        {
            for (int start = 0; start < kSecond; start += kBlock)
                decoder.processSamples (input.data() + start, kBlock, kSampleRate, true, 2);
            // Reading the result keeps the decoding from being optimised away.
            benchmark::DoNotOptimize (decoder.decodedTime());
        }

        std::vector<float> input;
        Ltc::Decoder decoder;
    };

    struct LibltcDecoderSecond
    {
        void run()
        {
            for (int start = 0; start < kSecond; start += kBlock)
            {
                ltc_decoder_write_float (decoder.get(), input.data() + start, (size_t) kBlock, 0);
                // Drain every frame libltc has queued after each block, so its queue of 32 never
                // fills.
                while (ltc_decoder_read (decoder.get(), &frame))
                    benchmark::DoNotOptimize (frame);
            }
        }

        std::vector<float> input = LtcTestSignal::libltcSecondAt25 (kSampleRate);
        std::unique_ptr<LTCDecoder, int (*) (LTCDecoder*)> decoder {
            ltc_decoder_create ((int) kSampleRate / kFramesPerSecond, 32), ltc_decoder_free };
        LTCFrameExt frame {};
    };

    void BM_LtcDecoderPerSecond (benchmark::State& state)
    {
        // Argument 0 reads LTC and must lock; argument 1 reads noise and must not.
        const bool ltc = state.range (0) == 0;
        DecoderSecond second (ltc);
        // An error run is left out of the console set the ratio reporter keeps, so the ratio below
        // is not measured on a failed setup.
        if (second.decoder.isLocked() != ltc)
            state.SkipWithError (ltc ? "the decoder did not lock" : "the decoder locked on noise");

        for (auto _ : state)
            second.run();
        state.SetLabel (ltc ? "LTC" : "noise");
    }
    BENCHMARK (BM_LtcDecoderPerSecond)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

    void BM_LibltcDecodePerSecond (benchmark::State& state)
    {
        LibltcDecoderSecond second;
        for (auto _ : state)
            second.run();
    }
    BENCHMARK (BM_LibltcDecodePerSecond)->Unit (benchmark::kMicrosecond);

    // The names must match the reported run names ("/0" is the LTC argument). Each factory builds
    // fresh state, already locked by its constructor, and shares it with the Work through a
    // shared_ptr.
    const BenchmarkRatios::Register ratioDecoder (
        "LTC decoder / libltc decoder, one second of LTC",
        "BM_LtcDecoderPerSecond/0", "BM_LibltcDecodePerSecond",
        [] { auto s = std::make_shared<DecoderSecond> (true); return BenchmarkRatios::Work ([s] { s->run(); }); },
        [] { auto s = std::make_shared<LibltcDecoderSecond>(); return BenchmarkRatios::Work ([s] { s->run(); }); });
}
