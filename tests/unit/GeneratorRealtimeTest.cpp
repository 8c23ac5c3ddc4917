// The audio thread must not allocate, lock or call the system. This file
// replaces the global operator new (and, outside the sanitizer tree, malloc,
// calloc, realloc, memalign and pthread_mutex_lock/trylock) in the unit-test
// program with pass-throughs that count calls made on the current thread while
// a probe is watching, then runs processBlock through every path it has; and
// it runs processBlock in a child process under seccomp's strict mode, where
// any system call but read, write and exit kills the process.
#include "support/TestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/LtcTestSignal.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

// What the replacements below count on the current thread while a probe
// watches; local to this file.
namespace
{
    namespace RealtimeProbe
    {
        thread_local bool watching = false;
        thread_local int allocations = 0;
        thread_local int locks = 0;

        inline void countAllocation() noexcept
        {
            if (watching)
                ++allocations;
        }
    }
}

void* operator new (std::size_t size)
{
    RealtimeProbe::countAllocation();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    RealtimeProbe::countAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

#if ! defined(TCT_SANITIZE_BUILD)
// The C allocator and the mutex, passed through to glibc's own entry points.
// (The sanitizer runtime owns these in the sanitizer tree.)
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    int glibcMutexLock (pthread_mutex_t*);
    int glibcMutexTrylock (pthread_mutex_t*);
    __asm__ (".symver glibcMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__ (".symver glibcMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");

    void* malloc (size_t size)
    {
        RealtimeProbe::countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        RealtimeProbe::countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        RealtimeProbe::countAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        RealtimeProbe::countAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

    int posix_memalign (void** out, size_t alignment, size_t size)
    {
        void* p = memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }

    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        if (RealtimeProbe::watching)
            ++RealtimeProbe::locks;
        return glibcMutexLock (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        if (RealtimeProbe::watching)
            ++RealtimeProbe::locks;
        return glibcMutexTrylock (m);
    }
}
#endif

using namespace TestSupport;

namespace
{
    struct Watch
    {
        Watch() { RealtimeProbe::watching = true; }
        ~Watch() { RealtimeProbe::watching = false; }
    };

    // Runs processBlock over the input, counting only inside the call.
    void process (Processor& p, const std::vector<float>& input, int blockSize, const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + (size_t) blockSize <= input.size(); start += (size_t) blockSize)
        {
            for (int c = 0; c < p.getTotalNumInputChannels(); ++c)
                buffer.copyFrom (c, 0, input.data() + start, blockSize);
            if (beforeBlock)
                beforeBlock ((int) start);
            const Watch watch;
            p.processBlock (buffer, midi);
        }
    }
}

TEST (GeneratorRealtime, ProbeSeesAllocationsAndLocks)
{
    RealtimeProbe::allocations = RealtimeProbe::locks = 0;
    {
        const Watch watch;
        std::vector<int> v (10);
        juce::HeapBlock<float> block (100); // JUCE's own allocations go through malloc
        const juce::CriticalSection section;
        const juce::ScopedLock lock (section);
        (void) v;
    }
    EXPECT_GE (RealtimeProbe::allocations, TestSupport::kSanitizerBuild ? 1 : 2);
    if (! TestSupport::kSanitizerBuild)
    {
        EXPECT_GE (RealtimeProbe::locks, 1);
    }
}

TEST (GeneratorRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    LtcTestSignal::Options o;
    o.firstFrame = 90000;
    o.frameCount = 200;
    const auto ltc = LtcTestSignal::render (o);
    const auto noise = LtcTestSignal::bandLimitedNoise (48000, 48000.0, 500.0, 2500.0, 3);

    auto owner = TestSupport::makeStandaloneProcessor(); // jams to OSC too
    auto& p = *owner;
    juce::AudioProcessor::BusesLayout wide;
    wide.inputBuses.add (juce::AudioChannelSet::mono());
    wide.outputBuses.add (juce::AudioChannelSet::discreteChannels (64));
    ASSERT_TRUE (p.setBusesLayout (wide));
    prepare (p, 48000.0, 512);
    ProcessorTestAccess::routeLtcToOutputs (p, ~uint64_t { 0 });
    FakePlayHead head;
    p.setPlayHead (&head);
    RealtimeProbe::allocations = RealtimeProbe::locks = 0;

    // Free Run, decoding and locking, then jammed to LTC, MTC and OSC.
    setParam (p, "running", 1.0f);
    process (p, ltc, 512);
    ASSERT_TRUE (p.ltcLocked.load());
    setParam (p, "jamSync", 1.0f);
    process (p, ltc, 256);
    for (float source : { 1.0f, 2.0f })
    {
        setParam (p, "jamSyncSource", source);
        p.mtcInValid = p.oscValid = true;
        process (p, noise, 480, [&] (int start) { p.mtcInPacked = p.oscPacked = Ltc::packTimecode (1, 0, start / 1920, 0, false); });
    }

    // Requests, a pause, a decoder set-up (auto-detect off), Follow DAW at
    // varispeed and through a jump.
    setParam (p, "jamSync", 0.0f);
    p.jumpTargetFrame = 5000;
    p.jumpRequested = true;
    p.resetRequested = true;
    process (p, noise, 333);
    setParam (p, "running", 0.0f);
    setParam (p, "decodeAutoDetect", 0.0f);
    process (p, ltc, 1);
    setParam (p, "runMode", 1.0f);
    process (p, ltc, 4096, [&] (int start)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setTimeInSamples (start < 40000 ? start * 21 / 20 : start + 777); // varispeed, then a jump
        info.setIsPlaying (true);
        info.setFrameRate (juce::AudioPlayHead::FrameRate (juce::AudioPlayHead::fps2997drop));
        head.position = info;
    });
    EXPECT_TRUE (p.generating.load());

    EXPECT_EQ (RealtimeProbe::allocations, 0);
    EXPECT_EQ (RealtimeProbe::locks, 0);
}

TEST (GeneratorRealtime, ProcessBlockMakesNoSystemCall)
{
    LtcTestSignal::Options o;
    o.frameCount = 60;
    const auto ltc = LtcTestSignal::render (o);

    Processor p;
    prepare (p, 48000.0, 512);
    FakePlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (480000);
    info.setIsPlaying (true);
    info.setFrameRate (juce::AudioPlayHead::FrameRate().withBaseRate (24).withPullDown());
    head.position = info;
    p.setPlayHead (&head);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Parameters are set through their raw values, looked up here: the tree's
    // notifications and lookups may allocate.
    auto& runMode = *p.parameters.getRawParameterValue ("runMode");
    auto& running = *p.parameters.getRawParameterValue ("running");
    auto& jamSync = *p.parameters.getRawParameterValue ("jamSync");
    auto& jamSyncSource = *p.parameters.getRawParameterValue ("jamSyncSource");
    auto run = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const size_t start = (size_t) b * 512 % (ltc.size() - 512);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, ltc.data() + start, 512);
            p.processBlock (buffer, midi);
        }
    };
    auto allPaths = [&]
    {
        runMode.store (0.0f);
        jamSync.store (0.0f);
        jamSyncSource.store (0.0f);
        running.store (1.0f);
        run (200);                       // Free Run, decoding
        jamSync.store (1.0f);
        run (100);                       // jam to LTC
        p.mtcInValid = true;
        p.mtcInPacked = Ltc::packTimecode (2, 0, 0, 0, false);
        jamSyncSource.store (1.0f);
        run (100);                       // jam to MTC
        jamSync.store (0.0f);
        p.jumpTargetFrame = 777;
        p.jumpRequested = true;
        run (10);
        runMode.store (1.0f);
        run (100);                       // Follow DAW
        return p.ltcLocked.load() && p.generating.load() && p.currentRateIndex.load() == 0;
    };

    // Once outside strict mode: the undefined-behaviour sanitizer checks each
    // dynamic type once per process and probes memory with a pipe to do so.
    ASSERT_TRUE (allPaths());

    std::fflush (nullptr);
    const pid_t child = fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // From here on only read, write and exit are allowed.
        if (prctl (PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            syscall (SYS_exit, 2);
        syscall (SYS_exit, allPaths() ? 0 : 3);
    }

    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "processBlock was killed by signal " << WTERMSIG (status)
                                     << " (SIGKILL: a system call)";
    EXPECT_EQ (WEXITSTATUS (status), 0) << "2: strict mode refused, 3: the run did not reach its end state";
}
