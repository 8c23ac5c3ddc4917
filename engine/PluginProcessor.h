#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include "engine/HostTransport.h"
#include "engine/LtcDecoder.h"
#include "engine/LtcNumbering.h"
#include "engine/MidiDevices.h"
#include "engine/ParameterLayout.h"
#include "engine/Readouts.h"
#include "engine/Timecode.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Ltc { class OscManager; }

static_assert (std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
               "the audio thread shares 64-bit values through lock-free atomics only");

// The plug-in's processor: owns all timecode state. The audio thread shares
// values with the other threads only through the atomics below and the
// parameter tree's raw values; it takes no lock.
class TessmarLTCGeneratorAudioProcessor : public juce::AudioProcessor,
                                          private juce::MidiInputCallback,
                                          private juce::Timer
{
public:
    // Opens its MIDI devices and reads the millisecond counter through the
    // system's MIDI devices, or through the given ones (which must outlive it).
    TessmarLTCGeneratorAudioProcessor();
    explicit TessmarLTCGeneratorAudioProcessor (Ltc::MidiDevices& devices);
    ~TessmarLTCGeneratorAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The generated time as text, read without a lock on the message thread.
    juce::String getCurrentTimecodeString() const;

    // MTC devices by identifier; empty means none. Message thread only.
    void setMtcInputDevice (const juce::String& identifier);
    void setMtcOutputDevice (const juce::String& identifier);

    // Raw (denormalised) value of one of the 32 parameters.
    float readParam (const char* id) const noexcept { return parameters.getRawParameterValue (id)->load(); }

    //==============================================================================
    // What the editor, its windows and the OSC bridge ask of the processor
    // (message thread). The audio thread takes each request flag with an exchange.
    void requestReset() noexcept;
    // The target is stored before the flag, so the flag is never seen without it.
    void requestJump (int64_t targetFrame) noexcept;
    // The read-outs as the audio, MIDI and timer threads last published them.
    Ltc::Readouts readReadouts() const noexcept;
    // Timecode received over OSC, handed over for jam sync by the bridge: the
    // time, its frame-rate row (read back to limit the frames of the next
    // time), and its withdrawal once the bridge's timer finds it stale.
    void oscPublishTimecode (int hours, int minutes, int seconds, int frames);
    void oscPublishRateIndex (int rowIndex) noexcept;
    int oscPublishedRateIndex() const noexcept;
    void oscExpireTimecode (uint32_t nowMs) noexcept;
    // The chosen MTC device identifiers, copied under deviceLock.
    juce::String getMtcInputDeviceId() const;
    juce::String getMtcOutputDeviceId() const;
    // The MIDI devices present now, in the system's order, listed where the
    // processor opens them.
    juce::Array<juce::MidiDeviceInfo> listMidiInputDevices() const;
    juce::Array<juce::MidiDeviceInfo> listMidiOutputDevices() const;
    //==============================================================================

    juce::AudioProcessorValueTreeState parameters;

    //==============================================================================
    // Values shared with the other subsystems. Each has one writing thread
    // (the request flags are set on the message thread and taken with an
    // exchange on the audio thread); readers load them without a lock.

    // The generated time: an absolute frame number at a frame-rate row.
    std::atomic<int64_t> currentFrame { 0 };
    std::atomic<int> currentRateIndex { Ltc::kDefaultRateIndex };
    std::atomic<bool> generating { false };
    std::atomic<bool> jamSourceValid { false };

    // Requests to the audio thread: store the target before the flag.
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> jumpRequested { false };
    std::atomic<int64_t> jumpTargetFrame { 0 };

    // Published by the LTC decoder once per block.
    std::atomic<Ltc::PackedTimecode> ltcDecodedPacked { 0 };
    std::atomic<bool> ltcLocked { false };
    std::atomic<bool> ltcSpeedStable { false };
    std::atomic<bool> ltcEverLocked { false };
    std::atomic<int> ltcDetectedRateIndex { Ltc::kDefaultRateIndex };

    // Published MTC input.
    std::atomic<Ltc::PackedTimecode> mtcInPacked { 0 };
    std::atomic<bool> mtcInValid { false };
    std::atomic<bool> mtcInRateStable { false };
    std::atomic<int> mtcInRateIndex { 5 };

    // Latest timecode received over OSC (drop bit always 0).
    std::atomic<Ltc::PackedTimecode> oscPacked { 0 };
    std::atomic<bool> oscValid { false };
    std::atomic<int> oscRateIndex { Ltc::kDefaultRateIndex };
    std::atomic<uint32_t> oscLastMs { 0 };

    // Chosen device identifiers: guarded by deviceLock.
    juce::String mtcInDev;
    juce::String mtcOutDev;
    juce::CriticalSection deviceLock;

private:
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void timerCallback() override;

    //==============================================================================
    // The audio thread's steps (ProcessorAudio.cpp) and the LTC it writes
    // (ProcessorLtcWriter.cpp).
    struct BlockSettings;
    struct JamTime;

    // The block's timing, shared by the steps of processBlock: the frame rate
    // and start time worked out once, then the position and speed.
    struct BlockTiming
    {
        double sampleRate = 0.0;
        int numSamples = 0;
        int row = Ltc::kDefaultRateIndex;         // the frame-rate row in use
        const Ltc::FrameRateInfo* rate = nullptr; // its row of the table
        int64_t startFrames = 0;                  // the start time as an absolute frame number at the row
        double samplesPerFrame = 0.0;             // at the table rate
        double samplesPerBit = 0.0;
        double position = 0.0;                    // table-rate samples since the start time, at the block start
        double speed = 1.0;                       // table-rate samples per output sample
        bool replaced = false;                    // the host placed the generator afresh
    };

    inline BlockSettings readBlockSettings() const noexcept;
    inline void decodeInput (const juce::AudioBuffer<float>& buffer, const BlockSettings& settings, double sampleRate) noexcept;
    inline void publishDecoder (bool decodeAutoDetect) noexcept;
    inline JamTime takeJamSource (const BlockSettings& settings) noexcept;
    inline JamTime readJamSource (const BlockSettings& settings) const noexcept;
    inline int rowInUse (const BlockSettings& settings, const JamTime& jam,
                  const juce::Optional<juce::AudioPlayHead::PositionInfo>& host) const;
    inline BlockTiming timingAt (int row, double sampleRate, int numSamples) noexcept;
    inline int64_t startFramesAt (const Ltc::FrameRateInfo& rate) const noexcept;
    inline bool followHost (BlockTiming& timing, const juce::Optional<juce::AudioPlayHead::PositionInfo>& host) noexcept;
    inline bool runFreeClock (BlockTiming& timing, const BlockSettings& settings, const JamTime& jam) noexcept;
    inline void placeFreeRunClock (const BlockTiming& timing, const BlockSettings& settings, const JamTime& jam) noexcept;
    inline void keepLabelAcrossRows (const Ltc::FrameRateInfo& from, const BlockTiming& timing) noexcept;
    inline void stopSending (juce::AudioBuffer<float>& buffer, int outputs, int numSamples) noexcept;

    void writeLtc (juce::AudioBuffer<float>& buffer, int outputs, const BlockTiming& timing) noexcept;
    inline void startBlockAt (const BlockTiming& timing) noexcept;
    inline void buildFrameBits (int64_t frame, const Ltc::FrameRateInfo& rate) noexcept;
    template <bool held>
    int renderLtc (float* dest, int from, float gain, double samplesPerBit, const BlockTiming& timing) noexcept;

    //==============================================================================
    // MTC input (ProcessorMtcInput.cpp) and output (ProcessorMtcOutput.cpp).
    bool takePiece (int piece, int value);
    void checkMtcRate (bool autoDetect, int expectedCode);
    void publishMtcInput();
    void resetMtcInput();
    void expireMtcInput (uint32_t now);
    void sendMtcOutput (uint32_t now);
    void sendMtcPiecesBefore (int endPiece);
    int64_t largestRunningFrameStep (double fps) const;

    //==============================================================================
    // Raw values of the parameters the processor itself reads, looked up once
    // at construction so the audio and MIDI threads only load atomics.
    struct RawParameters
    {
        explicit RawParameters (const juce::AudioProcessorValueTreeState& tree);

        std::atomic<float>* frameRate;
        std::atomic<float>* startHour;
        std::atomic<float>* startMinute;
        std::atomic<float>* startSecond;
        std::atomic<float>* startFrame;
        std::atomic<float>* runMode;
        std::atomic<float>* running;
        std::atomic<float>* outputLevelDb;
        std::atomic<float>* decodeAutoDetect;
        std::atomic<float>* decodeFrameRate;
        std::atomic<float>* mtcOutput;
        std::atomic<float>* mtcAutoDetect;
        std::atomic<float>* mtcFrameRate;
        std::atomic<float>* jamSync;
        std::atomic<float>* jamSyncSource;
    };
    const RawParameters raw;

    // LTC generator: audio thread only.
    double freeRunPosition = 0.0;
    double bitPhase = 0.0;
    int bitIndex = 0;
    bool levelHigh = false;
    int64_t frameOffset = -1;
    std::array<int, 80> ltcBits {};
    // The frame ltcBits holds (absolute frame number and rate row), so a
    // block starting inside it does not build it again.
    int64_t ltcBitsFrame = std::numeric_limits<int64_t>::min();
    const Ltc::FrameRateInfo* ltcBitsRate = nullptr;
    // The frame being sent is not put on the wire: the level stays up until it
    // ends, so a frame never carries two labels' bits (Follow DAW, after a jump).
    bool holdFrame = false;
    Ltc::HostFollower hostFollower;

    Ltc::Decoder decoder;
    Ltc::LtcNumbering ltcNumbering; // audio thread only

    // Jam-sync memory: audio thread only.
    int64_t lastJamFrames = -1;
    int lastJamSource = -1;
    int lastJamRow = -1; // the row lastJamFrames and the clock count in
    // Jammed to LTC: added to the speed for the next jamTrimSamples output
    // samples (about a frame), drawing the clock onto the incoming frame edge.
    double jamSpeedTrim = 0.0;
    double jamTrimSamples = 0.0;

    // MTC input working state: guarded by mtcLock.
    std::array<int, 8> mtcPieces {};
    int mtcRateCode = 3;
    Ltc::Timecode mtcTime { 0, 0, 0, 0, false };
    bool mtcRateAccepted = false;
    int mtcPieceMask = 0;
    bool mtcStable = false;
    int mtcStableCount = 0;
    int mtcLastCode = -1;

    juce::CriticalSection mtcLock;
    uint32_t mtcLastMessageMs = 0;

    // MTC output: message thread only.
    int64_t mtcOutLastFrame = -1;
    bool mtcOutStarted = false;
    int mtcOutNextPiece = 0;
    uint32_t mtcOutFrameStartMs = 0;
    Ltc::Timecode mtcOutTime { 0, 0, 0, 0, false }; // the registered frame's time and rate code,
    int mtcOutCode = 3;                              // which all eight of its pieces carry

    // The host's block details for the MTC output timer, set in prepareToPlay.
    std::atomic<double> mtcOutSampleRate { 0.0 };
    std::atomic<int> mtcOutBlockSize { 0 };

    // Where MIDI devices open and the millisecond counter is read.
    Ltc::MidiDevices& midiDevices;
    std::unique_ptr<Ltc::MidiInputPort> midiInput;
    std::unique_ptr<Ltc::MidiOutputPort> midiOutput;

    // Output channel c carries LTC when bit (c mod 64) is set; the input
    // channel the decoder reads. Set by a restored state.
    std::atomic<uint64_t> ltcOutMask { 3 };
    std::atomic<int> ltcInCh { 0 };

    std::unique_ptr<Ltc::OscManager> oscManager;

    // Routing presets: only saved and restored, never applied.
    juce::StringArray routingPresetNames;
    std::vector<uint64_t> routingPresetMasks;
    std::vector<int> routingPresetInChannels;

    // Tests reach private state through this one struct (tests/support).
    friend struct ProcessorTestAccess;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TessmarLTCGeneratorAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessmarLTCGeneratorAudioProcessor)
};
