// A long scripted render through every path of the generator (each rate,
// several sample rates and block sizes, level changes, pause, reset, jumps,
// Follow DAW with a moving and jumping host, jam to LTC, MTC and OSC, one to
// 64 output channels and their mask), compared with a recording of the output
// made when this behaviour was settled. Each scenario is recorded as a 64-bit
// hash of every output sample of every block plus the values published after
// it, so a single wrong sample anywhere fails; and as a 16-bit hash of each
// block alone, so that a failure names the first block that differs.
//
// After an intended change of the output, re-record with
//   TCT_PRINT_GOLDEN=1 ./build/tests/unit_tests --gtest_filter='GeneratorGolden.*' |
//       sed -n 's/^golden //p' > tests/data/generator-golden.txt
// and say in the commit why the output changed.
//
// The LTC sources are clean square waves at rates whose half bit is a whole
// number of samples, so the decoder's lock and speed estimate are exact.
#include "support/ProcessorHarness.h"
#include "support/LtcTestSignal.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace TestSupport;

namespace
{
    struct Fnv1a
    {
        uint64_t hash = 14695981039346656037ull;

        void bytes (const void* data, size_t size)
        {
            const auto* b = static_cast<const unsigned char*> (data);
            for (size_t i = 0; i < size; ++i)
                hash = (hash ^ b[i]) * 1099511628211ull;
        }

        template <typename T>
        void value (T v) { bytes (&v, sizeof (v)); }
    };

    // What the host tells the play head before the next block.
    struct Host
    {
        bool hasPosition = true;
        bool playing = true;
        int64_t samples = 0;
        bool giveSamples = true;
        bool giveSeconds = true;
        juce::Optional<juce::AudioPlayHead::FrameRate> rate;
    };

    struct Block
    {
        Processor& p;
        Host& host;
        int64_t start; // first sample of the block in the run
        int size;
        double sampleRate;

        // True for the one block that holds the given time of the run.
        bool at (double seconds) const
        {
            const auto s = (int64_t) std::floor (seconds * sampleRate);
            return start <= s && s < start + size;
        }
        bool within (double from, double to) const
        {
            const double t = (double) start / sampleRate;
            return from <= t && t < to;
        }
        void set (const char* id, float value) const { setParam (p, id, value); }
    };

    struct Scenario
    {
        std::string name;
        double sampleRate = 48000.0;
        int inputs = 2;
        int outputs = 2;
        double seconds = 2.0;
        std::vector<int> blocks { 480 }; // block sizes, used in turn
        std::vector<float> input;        // channel 0; silence when empty
        std::function<void (const Block&)> script;
        // Only the standalone application's processor jams to OSC.
        juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined;
    };

    // What a scenario's render is compared by.
    struct Render
    {
        uint64_t hash = 0;                // of every block, in turn
        std::vector<uint16_t> blockHashes; // of each block alone, folded to 16 bits
        std::vector<int64_t> blockStarts; // first sample of each block
    };

    Render render (const Scenario& s)
    {
        auto owner = TestSupport::makeProcessor (s.wrapper);
        auto& p = *owner;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (s.inputs == 0 ? juce::AudioChannelSet::disabled()
                                             : juce::AudioChannelSet::canonicalChannelSet (s.inputs));
        layout.outputBuses.add (s.outputs <= 2 ? juce::AudioChannelSet::canonicalChannelSet (s.outputs)
                                               : juce::AudioChannelSet::discreteChannels (s.outputs));
        if (! p.setBusesLayout (layout))
            ADD_FAILURE() << s.name << ": layout refused";

        FakePlayHead head;
        p.setPlayHead (&head);
        int largest = 1;
        for (int b : s.blocks)
            largest = juce::jmax (largest, b);
        prepare (p, s.sampleRate, largest);

        juce::AudioBuffer<float> buffer (juce::jmax (s.inputs, s.outputs), largest);
        juce::MidiBuffer midi;
        Host host;
        Fnv1a hash;
        Render result;
        const auto total = (int64_t) std::llround (s.seconds * s.sampleRate);

        size_t turn = 0;
        for (int64_t start = 0; start < total; )
        {
            const int n = (int) juce::jmin ((int64_t) s.blocks[turn++ % s.blocks.size()], total - start);
            buffer.setSize (buffer.getNumChannels(), n, false, false, true);

            // Leftovers in every channel but the input: each output must be written or cleared.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.77f, n);
            for (int i = 0; i < n && s.inputs > 0; ++i)
                buffer.setSample (0, i, (size_t) (start + i) < s.input.size() ? s.input[(size_t) (start + i)] : 0.0f);

            if (s.script)
                s.script (Block { p, host, start, n, s.sampleRate });

            if (host.hasPosition)
            {
                juce::AudioPlayHead::PositionInfo info;
                if (host.giveSamples)
                    info.setTimeInSamples (host.samples);
                if (host.giveSeconds)
                    info.setTimeInSeconds ((double) host.samples / s.sampleRate);
                info.setFrameRate (host.rate);
                info.setIsPlaying (host.playing);
                head.position = info;
            }
            else
            {
                head.position = {};
            }

            p.processBlock (buffer, midi);

            Fnv1a block;
            const auto add = [&hash, &block] (const void* data, size_t size)
            {
                hash.bytes (data, size);
                block.bytes (data, size);
            };
            const auto addValue = [&add] (auto v) { add (&v, sizeof (v)); };
            for (int c = 0; c < s.outputs; ++c)
                add (buffer.getReadPointer (c), sizeof (float) * (size_t) n);
            addValue (p.currentFrame.load());
            addValue (p.currentRateIndex.load());
            addValue (p.generating.load());
            addValue (p.jamSourceValid.load());
            addValue (std::llround (ProcessorTestAccess::freeRunClock (p) * 1024.0)); // the clock, to a thousandth of a sample
            result.blockHashes.push_back ((uint16_t) (block.hash ^ (block.hash >> 16) ^ (block.hash >> 32) ^ (block.hash >> 48)));
            result.blockStarts.push_back (start);

            if (host.playing)
                host.samples += n;
            start += n;
        }
        p.setPlayHead (nullptr);
        result.hash = hash.hash;
        return result;
    }

    Ltc::PackedTimecode packedFrame (int64_t frame, int row)
    {
        return Ltc::packTimecode (Ltc::framesToTimecode (frame, Ltc::frameRateRow (row)));
    }

    // Clean LTC from frame `first`, whose labels jump by `jump` frames from
    // frame index `jumpAt` on (as at an edit in a recording).
    std::vector<float> ltcInput (double sampleRate, int row, int64_t first, double seconds, int jumpAt, int64_t jump)
    {
        LtcTestSignal::Options o;
        o.sampleRate = sampleRate;
        o.rateRow = row;
        o.firstFrame = first;
        o.frameCount = (int) std::ceil (seconds * Ltc::frameRateRow (row).fps) + 2;
        o.amplitude = 0.4f;
        o.editFrame = [=] (int i, Ltc::LtcBits& bits)
        {
            if (i >= jumpAt)
                Ltc::buildLtcFrame (Ltc::framesToTimecode (first + i + jump, Ltc::frameRateRow (row)), Ltc::frameRateRow (row), bits);
        };
        return LtcTestSignal::render (o);
    }

    std::vector<Scenario> scenarios()
    {
        std::vector<Scenario> list;
        const std::vector<std::vector<int>> blockSets { { 480 }, { 37, 512, 1, 4096, 100 }, { 4096 }, { 64, 63 } };
        const double rates[] = { 44100.0, 48000.0, 96000.0 };

        // Free Run at every rate and three sample rates, across midnight or a
        // drop-frame minute, with level changes.
        int index = 0;
        for (int row = 0; row < 6; ++row)
            for (const double sr : rates)
            {
                Scenario s;
                s.name = "freerun/row" + std::to_string (row) + "/" + std::to_string ((int) sr);
                s.sampleRate = sr;
                s.blocks = blockSets[(size_t) (index % 4)];
                const bool midnight = index++ % 2 == 0;
                s.script = [row, midnight] (const Block& b)
                {
                    if (b.start == 0)
                    {
                        b.set ("frameRate", (float) row);
                        b.set ("running", 1.0f);
                        setStartTime (b.p, midnight ? 23 : 0, midnight ? 59 : 0, 59, 0);
                    }
                    if (b.at (0.5))
                        b.set ("outputLevelDb", 0.0f);
                    if (b.at (1.2))
                        b.set ("outputLevelDb", -47.3f);
                };
                list.push_back (s);
            }

        // Free Run requests and changes at 25 fps and 29.97 DF.
        for (const int row : { 2, 3 })
        {
            Scenario s;
            s.name = "freerun/events/row" + std::to_string (row);
            s.sampleRate = row == 2 ? 48000.0 : 44100.0;
            s.seconds = 4.0;
            s.blocks = row == 2 ? std::vector<int> { 480, 1, 333, 4096 } : std::vector<int> { 256, 17, 1024 };
            s.script = [row] (const Block& b)
            {
                auto& p = b.p;
                if (b.start == 0)
                {
                    b.set ("frameRate", (float) row);
                    b.set ("running", 1.0f);
                    setStartTime (p, 1, 0, 0, 0);
                }
                if (b.at (0.5)) b.set ("running", 0.0f);
                if (b.at (0.8)) b.set ("running", 1.0f);
                if (b.at (1.0)) { p.jumpTargetFrame = 95000; p.jumpRequested = true; }
                if (b.at (1.5)) { p.jumpTargetFrame = 96000; p.jumpRequested = true; p.resetRequested = true; }
                if (b.at (2.0)) { p.jumpTargetFrame = 10; p.jumpRequested = true; } // before the start: lands on it
                if (b.at (2.2)) b.set ("running", 0.0f);
                if (b.at (2.3)) setStartTime (p, 2, 30, 15, 7);
                if (b.at (2.5)) b.set ("running", 1.0f);
                if (b.at (3.0)) b.set ("frameRate", 5.0f);
                if (b.at (3.5)) p.prepareToPlay (b.sampleRate, 4096);
                if (b.at (3.7)) b.set ("outputLevelDb", -6.0f);
            };
            list.push_back (s);
        }

        // Output channels and the mask.
        {
            Scenario s;
            s.name = "outputs/mono";
            s.inputs = 1;
            s.outputs = 1;
            s.blocks = { 128, 1000 };
            s.script = [] (const Block& b)
            {
                if (b.start == 0) { b.set ("frameRate", 5.0f); b.set ("running", 1.0f); }
                if (b.at (1.0)) ProcessorTestAccess::routeLtcToOutputs (b.p, 2); // only a channel we do not have
                if (b.at (1.5)) ProcessorTestAccess::routeLtcToOutputs (b.p, 1);
            };
            list.push_back (s);
        }
        {
            Scenario s;
            s.name = "outputs/8";
            s.sampleRate = 96000.0;
            s.inputs = 1;
            s.outputs = 8;
            s.blocks = { 512, 77 };
            s.script = [] (const Block& b)
            {
                if (b.start == 0) { b.set ("frameRate", 1.0f); b.set ("running", 1.0f); ProcessorTestAccess::routeLtcToOutputs (b.p, 0xb5); }
                if (b.at (0.5)) ProcessorTestAccess::routeLtcToOutputs (b.p, 0);
                if (b.at (1.0)) ProcessorTestAccess::routeLtcToOutputs (b.p, ~uint64_t { 0 });
                if (b.at (1.5)) ProcessorTestAccess::routeLtcToOutputs (b.p, uint64_t { 1 } << 7);
            };
            list.push_back (s);
        }
        {
            Scenario s;
            s.name = "outputs/64";
            s.inputs = 1;
            s.outputs = 64;
            s.script = [] (const Block& b)
            {
                if (b.start == 0)
                {
                    b.set ("frameRate", 4.0f);
                    b.set ("running", 1.0f);
                    ProcessorTestAccess::routeLtcToOutputs (b.p, (uint64_t { 1 } << 63) | (uint64_t { 1 } << 31) | 5);
                }
                if (b.at (1.0)) ProcessorTestAccess::routeLtcToOutputs (b.p, ~uint64_t { 0 });
            };
            list.push_back (s);
        }

        // Follow DAW: pre-roll, a seek, stop, the host's rates, seconds only, no position.
        {
            Scenario s;
            s.name = "daw/transport";
            s.seconds = 3.0;
            s.blocks = { 512, 64, 1, 2000 };
            s.script = [] (const Block& b)
            {
                auto& h = b.host;
                if (b.start == 0)
                {
                    b.set ("runMode", 1.0f);
                    b.set ("jamSync", 1.0f); // never jams in Follow DAW
                    setStartTime (b.p, 10, 0, 0, 0);
                    h.samples = -4800; // pre-roll
                }
                if (b.at (0.6)) h.samples = 48000LL * 600; // seek
                if (b.at (0.7)) { b.p.jumpTargetFrame = 3; b.p.jumpRequested = true; b.p.resetRequested = true; }
                if (b.at (1.0)) h.rate = juce::AudioPlayHead::FrameRate().withBaseRate (30).withPullDown().withDrop();
                if (b.at (1.3)) h.playing = false;
                if (b.at (1.6)) h.playing = true;
                if (b.at (1.8)) h.giveSamples = false;
                if (b.at (2.2)) h.hasPosition = false;
                if (b.at (2.4)) { h.hasPosition = true; h.giveSamples = true; h.rate = {}; }
                if (b.at (2.6)) b.set ("frameRate", 0.0f);
            };
            list.push_back (s);
        }
        {
            Scenario s;
            s.name = "daw/rates-and-loop";
            s.sampleRate = 44100.0;
            s.seconds = 3.0;
            s.blocks = { 441, 1024 };
            s.script = [] (const Block& b)
            {
                using FR = juce::AudioPlayHead::FrameRate;
                auto& h = b.host;
                if (b.start == 0)
                    b.set ("runMode", 1.0f);
                const FR hostRates[] = { FR().withBaseRate (24).withPullDown(), FR().withBaseRate (24), FR().withBaseRate (25),
                                         FR().withBaseRate (30), FR().withBaseRate (30).withPullDown(), FR().withBaseRate (60).withPullDown(),
                                         FR().withBaseRate (48) };
                for (int k = 0; k < 7; ++k)
                    if (b.at (0.4 * k))
                        h.rate = hostRates[k];
                if (b.at (1.0) || b.at (2.0)) // a loop in the host
                    h.samples -= 22050;
            };
            list.push_back (s);
        }

        // Jam to MTC and OSC: a steady source, a far jump, the source lost and back, paused.
        for (const int source : { 1, 2 })
        {
            Scenario s;
            s.name = source == 1 ? "jam/mtc" : "jam/osc";
            if (source == 2)
                s.wrapper = juce::AudioProcessor::wrapperType_Standalone;
            s.sampleRate = source == 1 ? 48000.0 : 44100.0;
            s.inputs = source == 1 ? 0 : 2;
            s.seconds = 3.0;
            s.blocks = source == 1 ? std::vector<int> { 512 } : std::vector<int> { 2048, 100 };
            const int row = source == 1 ? 2 : 5;
            s.script = [source, row] (const Block& b)
            {
                auto& p = b.p;
                if (b.start == 0)
                {
                    b.set ("running", 1.0f);
                    b.set ("jamSync", 1.0f);
                    b.set ("jamSyncSource", (float) source);
                }
                const double spf = b.sampleRate / Ltc::frameRateRow (row).fps;
                int64_t now = 90000 + (int64_t) std::floor (((double) b.start + 700.0) / spf);
                if (b.within (1.5, 3.0))
                    now += 4000;
                const bool valid = ! b.within (2.0, 2.3);
                if (b.at (2.5)) b.set ("running", 0.0f);
                if (b.at (2.7)) b.set ("running", 1.0f);
                if (source == 1)
                {
                    p.mtcInPacked = packedFrame (now, row);
                    p.mtcInRateIndex = row;
                    p.mtcInValid = valid;
                }
                else
                {
                    p.oscPacked = packedFrame (now, row);
                    p.oscRateIndex = row;
                    p.oscValid = valid;
                }
            };
            list.push_back (s);
        }

        // Jam to clean LTC: lock, an edit in the source's times, jam off and on,
        // a switch to another source and back; auto-detect and a fixed rate.
        struct LtcCase { const char* name; double sr; int row; std::vector<int> blocks; bool autoDetect; };
        for (const auto& c : { LtcCase { "jam/ltc/25-48k", 48000.0, 2, { 64 }, true },
                               LtcCase { "jam/ltc/30-48k", 48000.0, 5, { 480, 1 }, true },
                               LtcCase { "jam/ltc/25-96k", 96000.0, 2, { 4096, 300 }, true },
                               LtcCase { "jam/ltc/25-48k-fixed", 48000.0, 2, { 256 }, false } })
        {
            Scenario s;
            s.name = c.name;
            s.sampleRate = c.sr;
            s.seconds = 4.0;
            s.blocks = c.blocks;
            s.input = ltcInput (c.sr, c.row, 180000 + 7, s.seconds, 40, 100);
            const int row = c.row;
            const bool autoDetect = c.autoDetect;
            s.script = [row, autoDetect] (const Block& b)
            {
                if (b.start == 0)
                {
                    b.set ("running", 1.0f);
                    b.set ("jamSync", 1.0f);
                    b.set ("decodeAutoDetect", autoDetect ? 1.0f : 0.0f);
                    b.set ("decodeFrameRate", (float) row);
                }
                if (b.at (2.0)) b.set ("jamSync", 0.0f);
                if (b.at (2.4)) b.set ("jamSync", 1.0f);
                if (b.at (3.0)) b.set ("jamSyncSource", 1.0f); // no MTC: Free Run
                if (b.at (3.3)) b.set ("jamSyncSource", 0.0f);
            };
            list.push_back (s);
        }
        return list;
    }

    // A scenario as recorded: the hash of its whole output, and the hashes of
    // its blocks, four hexadecimal digits each.
    struct Recording
    {
        std::string hash;
        std::string blockHashes;
    };

    // Lines "<scenario> <hash>" and "<scenario> blocks <block hashes>".
    std::map<std::string, Recording> recorded()
    {
        std::map<std::string, Recording> recordings;
        std::ifstream file (std::string (TCT_TEST_DATA_DIR) + "/generator-golden.txt");
        std::string line;
        while (std::getline (file, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields (line);
            std::string name, hash, blocks;
            if (! (fields >> name >> hash))
                continue;
            if (hash == "blocks" && fields >> blocks)
                recordings[name].blockHashes = blocks;
            else
                recordings[name].hash = hash;
        }
        return recordings;
    }

    std::string hex (uint64_t v)
    {
        char text[17];
        std::snprintf (text, sizeof (text), "%016llx", (unsigned long long) v);
        return text;
    }

    std::string blockHex (const std::vector<uint16_t>& hashes)
    {
        std::string text;
        char digits[5];
        for (auto h : hashes)
        {
            std::snprintf (digits, sizeof (digits), "%04x", (unsigned) h);
            text += digits;
        }
        return text;
    }

    // Where a render that differs from its recording first differs: the first
    // block whose own hash differs (a differing block's 16-bit hash matches
    // its recording once in 65536 cases, and then a later block is named).
    std::string firstDifference (const Scenario& s, const Render& r, const std::string& recordedBlocks)
    {
        const auto rendered = blockHex (r.blockHashes);
        size_t block = 0;
        while (block < r.blockHashes.size() && rendered.compare (block * 4, 4, recordedBlocks, block * 4, 4) == 0)
            ++block;

        std::ostringstream text;
        if (block == r.blockHashes.size())
        {
            if (recordedBlocks.size() != rendered.size())
                text << "its " << r.blockHashes.size() << " blocks, " << recordedBlocks.size() / 4 << " recorded";
            else
                text << "no block's own hash differs";
            return text.str();
        }
        const auto start = r.blockStarts[block];
        const auto end = block + 1 < r.blockStarts.size() ? r.blockStarts[block + 1]
                                                           : (int64_t) std::llround (s.seconds * s.sampleRate);
        text << "first in block " << block << " (samples " << start << " to " << end - 1 << ", at "
             << (double) start / s.sampleRate << " s)";
        return text.str();
    }
}

TEST (GeneratorGolden, OutputEqualsTheRecordingSampleForSample)
{
    const auto expected = recorded();
    const bool print = std::getenv ("TCT_PRINT_GOLDEN") != nullptr;
    ASSERT_TRUE (print || ! expected.empty()) << "tests/data/generator-golden.txt is missing";
    if (print)
        std::cout << "golden # scenario and hash of its output, then the hashes of its blocks; how to re-record: "
                     "tests/unit/GeneratorGoldenTest.cpp\n";

    for (const auto& s : scenarios())
    {
        const auto r = render (s);
        const auto hash = hex (r.hash);
        if (print)
            std::cout << "golden " << s.name << ' ' << hash << '\n' << "golden " << s.name << " blocks " << blockHex (r.blockHashes) << '\n';
        const auto found = expected.find (s.name);
        if (found == expected.end() || found->second.hash.empty())
            ADD_FAILURE() << s.name << ": not recorded";
        else
            EXPECT_EQ (hash, found->second.hash) << s.name << ": output differs from the recording, "
                                                 << firstDifference (s, r, found->second.blockHashes);
    }
}
