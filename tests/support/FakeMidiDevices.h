#pragma once

// MIDI devices for tests: a settable millisecond clock, a set of identifiers
// that open, the device lists the system would give, a record of every message sent, and delivery of incoming
// messages to the open input's callback.
#include "engine/MidiDevices.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <vector>

namespace TestSupport
{

class FakeMidiDevices final : public Ltc::MidiDevices
{
public:
    struct Sent
    {
        uint32_t atMs;
        std::vector<uint8_t> bytes;
    };

    std::set<juce::String> existing { "in-1", "in-2", "out-1", "out-2" };
    juce::Array<juce::MidiDeviceInfo> inputs, outputs; // what a listing returns
    std::atomic<uint32_t> nowMs { 1000 }; // read on the MIDI thread too
    std::vector<Sent> sent;
    std::vector<juce::String> inputOpenAttempts, outputOpenAttempts;
    juce::MidiInputCallback* openCallback = nullptr;
    int openOutputs = 0;

    std::unique_ptr<Ltc::MidiInputPort> openInput (const juce::String& identifier,
                                                   juce::MidiInputCallback& callback) override
    {
        inputOpenAttempts.push_back (identifier);
        if (existing.count (identifier) == 0)
            return nullptr;
        openCallback = &callback;
        return std::make_unique<Input> (*this);
    }

    std::unique_ptr<Ltc::MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        outputOpenAttempts.push_back (identifier);
        if (existing.count (identifier) == 0)
            return nullptr;
        return std::make_unique<Output> (*this);
    }

    uint32_t millisecondCounter() override { return nowMs; }

    juce::Array<juce::MidiDeviceInfo> availableInputs() override { return inputs; }
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override { return outputs; }

    // Hands a message to the open input's callback, as the MIDI thread would.
    void deliver (std::vector<uint8_t> bytes)
    {
        if (openCallback != nullptr)
            openCallback->handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.data(), (int) bytes.size()));
    }

    std::vector<std::vector<uint8_t>> takeSent()
    {
        std::vector<std::vector<uint8_t>> bytes;
        for (auto& s : sent)
            bytes.push_back (s.bytes);
        sent.clear();
        return bytes;
    }

private:
    struct Input final : Ltc::MidiInputPort
    {
        explicit Input (FakeMidiDevices& o) : owner (o) {}
        ~Input() override { owner.openCallback = nullptr; }
        FakeMidiDevices& owner;
    };

    struct Output final : Ltc::MidiOutputPort
    {
        explicit Output (FakeMidiDevices& o) : owner (o) { ++owner.openOutputs; }
        ~Output() override { --owner.openOutputs; }
        void send (const uint8_t* bytes, int numBytes) override
        {
            owner.sent.push_back ({ owner.nowMs.load(), std::vector<uint8_t> (bytes, bytes + numBytes) });
        }
        FakeMidiDevices& owner;
    };
};

} // namespace TestSupport
