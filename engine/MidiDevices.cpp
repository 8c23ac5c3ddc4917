/*
 * Adapts the framework's MIDI inputs and outputs to the MidiInputPort and MidiOutputPort
 * interfaces. openInput and openOutput wrap a device that opened and return nullptr when none
 * does. systemMidiDevices hands out one shared instance. An input runs from its wrapper's
 * construction until its destruction.
 */
#include "engine/MidiDevices.h"

namespace Ltc
{
namespace
{
    class SystemMidiInput final : public MidiInputPort
    {
    public:
        // Starting the device here is what lets openInput promise an already-started input, and
        // the destructor stops it before the device is released.
        explicit SystemMidiInput (std::unique_ptr<juce::MidiInput> d) : device (std::move (d)) { device->start(); }
        ~SystemMidiInput() override { device->stop(); }

    private:
        std::unique_ptr<juce::MidiInput> device;
    };

    class SystemMidiOutput final : public MidiOutputPort
    {
    public:
        explicit SystemMidiOutput (std::unique_ptr<juce::MidiOutput> d) : device (std::move (d)) {}

        void send (const uint8_t* bytes, int numBytes) override
        {
            // The message goes out immediately and is not queued against a time stamp.
            device->sendMessageNow (juce::MidiMessage (bytes, numBytes));
        }

    private:
        std::unique_ptr<juce::MidiOutput> device;
    };

    class SystemMidiDevices final : public MidiDevices
    {
    public:
        std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                  juce::MidiInputCallback& callback) override
        {
            if (auto device = juce::MidiInput::openDevice (identifier, &callback))
                return std::make_unique<SystemMidiInput> (std::move (device));
            return nullptr;
        }

        std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
        {
            if (auto device = juce::MidiOutput::openDevice (identifier))
                return std::make_unique<SystemMidiOutput> (std::move (device));
            return nullptr;
        }

        uint32_t millisecondCounter() override { return juce::Time::getMillisecondCounter(); }
    };
}

juce::Array<juce::MidiDeviceInfo> MidiDevices::availableInputs()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> MidiDevices::availableOutputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

MidiDevices& systemMidiDevices()
{
    // A function-local static is built on the first call, and C++ makes that construction happen
    // once even when threads race to it.
    static SystemMidiDevices devices;
    return devices;
}

} // namespace Ltc
