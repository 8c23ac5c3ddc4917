#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>
#include <memory>

namespace Ltc
{

// An open MIDI input device that delivers its messages to the callback it was
// opened with. Destroying it closes the device: no callback arrives afterwards.
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
};

// An open MIDI output device.
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    // Sends one complete message at once.
    virtual void send (const uint8_t* bytes, int numBytes) = 0;
};

// Where the processor lists and opens its MIDI devices and reads the
// millisecond counter, given to its constructor. The default goes to the
// framework's MIDI devices; tests give their own to record what is sent and to
// deliver messages.
class MidiDevices
{
public:
    virtual ~MidiDevices() = default;

    // The opened input is already started; nullptr when nothing opens.
    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                      juce::MidiInputCallback& callback) = 0;

    // nullptr when nothing opens.
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;

    // Milliseconds since some start; wraps at 32 bits.
    virtual uint32_t millisecondCounter() = 0;

    // The devices present now (name and identifier), in the order the system
    // lists them. The framework's own lists by default.
    virtual juce::Array<juce::MidiDeviceInfo> availableInputs();
    virtual juce::Array<juce::MidiDeviceInfo> availableOutputs();
};

// The framework-backed devices (ALSA on Linux, CoreMIDI on macOS): a single
// stateless instance shared by every processor.
MidiDevices& systemMidiDevices();

} // namespace Ltc
