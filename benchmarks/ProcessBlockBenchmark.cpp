// processBlock per second of 48 kHz audio (100 blocks of 480 samples):
// generating LTC on 2 and on 64 output channels while decoding LTC from one
// input channel; and libltc encoding and decoding the same second of LTC; and
// the floor under 64 outputs, decoding and writing 64 silent channels.
// libltc's encoder runs without its edge filter: it then makes the same
// square wave as ours (the filter alone costs several times its encoding).
#include "benchmarks/BenchmarkRatios.h"
#include "engine/PluginProcessor.h"
#include "support/LibltcOracle.h"
#include "support/LtcTestSignal.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorTestAccess.h"

#include <benchmark/benchmark.h>
#include <ltc.h>

#include <memory>
#include <vector>

namespace
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kSecond = 48000;
    constexpr int kFramesPerSecond = 25;
    constexpr int kBlock = 480;

    // Our processor generating on `outputs` channels while decoding locked LTC
    // (or, without an input, only generating).
    struct ProcessBlockSecond
    {
        explicit ProcessBlockSecond (int outputs, bool decoding = true)
            : input (LtcTestSignal::libltcSecondAt25 (kSampleRate)), buffer (outputs, kBlock)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (decoding ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (outputs));
            p.setBusesLayout (layout);
            TestSupport::prepare (p, kSampleRate, kBlock);
            ProcessorTestAccess::routeLtcToOutputs (p, ~uint64_t { 0 });
            TestSupport::setParam (p, "running", 1.0f);
            run(); // settle the decoder's lock
        }

        void run()
        {
            for (int start = 0; start < kSecond; start += kBlock)
            {
                buffer.copyFrom (0, 0, input.data() + start, kBlock); // the input channel shares channel 0
                p.processBlock (buffer, midi);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (buffer.getNumChannels() - 1));
        }

        TestSupport::Processor p;
        std::vector<float> input;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    // libltc encoding a second of LTC (edge filter off) and decoding it again.
    struct LibltcSecond
    {
        LibltcSecond()
            : encoder (ltc_encoder_create (kSampleRate, kFramesPerSecond, LTC_TV_625_50, 0), ltc_encoder_free),
              decoder (ltc_decoder_create ((int) kSampleRate / kFramesPerSecond, 32), ltc_decoder_free),
              audio ((size_t) kSecond + 2048)
        {
            ltc_encoder_set_filter (encoder.get(), 0);
        }

        void run()
        {
            size_t written = 0;
            Libltc::encodeFrames (encoder.get(), kFramesPerSecond, [this, &written] (float s) { audio[written++] = s; });
            for (size_t start = 0; start < (size_t) kSecond; start += kBlock)
            {
                ltc_decoder_write_float (decoder.get(), audio.data() + start, (size_t) kBlock, 0);
                while (ltc_decoder_read (decoder.get(), &frame))
                    ++decoded;
            }
        }

        std::unique_ptr<LTCEncoder, void (*) (LTCEncoder*)> encoder;
        std::unique_ptr<LTCDecoder, int (*) (LTCDecoder*)> decoder;
        std::vector<float> audio;
        LTCFrameExt frame;
        long long decoded = 0;
    };

    void BM_ProcessBlockPerSecond (benchmark::State& state)
    {
        ProcessBlockSecond second ((int) state.range (0));
        if (! second.p.ltcLocked.load())
            state.SkipWithError ("the decoder did not lock");

        for (auto _ : state)
            second.run();
        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
    BENCHMARK (BM_ProcessBlockPerSecond)->Arg (2)->Arg (64)->Unit (benchmark::kMicrosecond);

    // The generator's share: the same without an input to decode.
    void BM_ProcessBlockGenerateOnlyPerSecond (benchmark::State& state)
    {
        ProcessBlockSecond second ((int) state.range (0), false);
        for (auto _ : state)
            second.run();
        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
    BENCHMARK (BM_ProcessBlockGenerateOnlyPerSecond)->Arg (2)->Arg (64)->Unit (benchmark::kMicrosecond);

    void BM_LibltcEncodeAndDecodePerSecond (benchmark::State& state)
    {
        LibltcSecond second;
        for (auto _ : state)
            second.run();
        if (second.decoded < (long long) state.iterations() * (kFramesPerSecond - 1))
            state.SkipWithError ("libltc did not decode its own LTC");
        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
    BENCHMARK (BM_LibltcEncodeAndDecodePerSecond)->Unit (benchmark::kMicrosecond);

    BenchmarkRatios::MakeWork ours (int outputs)
    {
        return [outputs]
        {
            auto second = std::make_shared<ProcessBlockSecond> (outputs);
            return BenchmarkRatios::Work ([second] { second->run(); });
        };
    }

    BenchmarkRatios::Work libltc()
    {
        auto second = std::make_shared<LibltcSecond>();
        return [second] { second->run(); };
    }

    const BenchmarkRatios::Register ratio2 ("processBlock, 2 outputs + decoding / libltc encode+decode",
                                            "BM_ProcessBlockPerSecond/2", "BM_LibltcEncodeAndDecodePerSecond",
                                            ours (2), libltc);
    const BenchmarkRatios::Register ratio64 ("processBlock, 64 outputs + decoding / libltc encode+decode",
                                             "BM_ProcessBlockPerSecond/64", "BM_LibltcEncodeAndDecodePerSecond",
                                             ours (64), libltc);
    const BenchmarkRatios::Register ratioWidth ("processBlock, 64 outputs / 2 outputs",
                                                "BM_ProcessBlockPerSecond/64", "BM_ProcessBlockPerSecond/2",
                                                ours (64), ours (2));

    // The floor under processBlock with 64 outputs: the same blocks decoded
    // as the processor decodes them (its default settings) and 64 channels
    // written with silence, with no generator and nothing else of the
    // processor. Storing 64 channels of samples is the cost no generator
    // avoids.
    struct ProcessBlockFloorSecond
    {
        explicit ProcessBlockFloorSecond (int outputs) : input (LtcTestSignal::libltcSecondAt25 (kSampleRate)), buffer (outputs, kBlock)
        {
            run(); // settle the decoder's lock
        }

        void run()
        {
            for (int start = 0; start < kSecond; start += kBlock)
            {
                buffer.copyFrom (0, 0, input.data() + start, kBlock);
                decoder.processSamples (buffer.getReadPointer (0), kBlock, kSampleRate, true, 2);
                buffer.clear();
            }
            benchmark::DoNotOptimize (decoder.decodedTime());
            benchmark::DoNotOptimize (buffer.getReadPointer (buffer.getNumChannels() - 1));
        }

        std::vector<float> input;
        juce::AudioBuffer<float> buffer;
        Ltc::Decoder decoder;
    };

    void BM_ProcessBlockFloorPerSecond (benchmark::State& state)
    {
        ProcessBlockFloorSecond second ((int) state.range (0));
        if (! second.decoder.isLocked())
            state.SkipWithError ("the decoder did not lock");

        for (auto _ : state)
            second.run();
        state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
    BENCHMARK (BM_ProcessBlockFloorPerSecond)->Arg (64)->Unit (benchmark::kMicrosecond);

    BenchmarkRatios::Work processBlockFloor64()
    {
        auto second = std::make_shared<ProcessBlockFloorSecond> (64);
        return [second] { second->run(); };
    }

    const BenchmarkRatios::Register ratioFloor ("decoding + 64 silent outputs (floor) / libltc encode+decode",
                                                "BM_ProcessBlockFloorPerSecond/64", "BM_LibltcEncodeAndDecodePerSecond",
                                                processBlockFloor64, libltc);
}
