#include "update/UpdateState.h"

#include "update/BoundedJson.h"
#include "update/RegularFileRead.h"

#include <cmath>

namespace Ltc
{
namespace
{
    // juce::var::isObject holds for arrays too.
    bool isJsonObject (const juce::var& v) { return v.getDynamicObject() != nullptr; }

    // Truncates toward zero; a value that does not fit a signed 64-bit count
    // (or is not a number at all) reads as no check, so the next one is due.
    juce::int64 toWholeMilliseconds (double value)
    {
        constexpr double twoToThe63 = 9223372036854775808.0;

        if (! std::isfinite (value) || value >= twoToThe63 || value < -twoToThe63)
            return 0;

        return (juce::int64) value;
    }
}

std::mutex UpdateState::unsavedLock;
std::optional<UpdateState::Unsaved> UpdateState::unsaved;

juce::File UpdateState::stateFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Tessmar Timecode Tool")
               .getChildFile ("update-check.json");
}

// Runs on the message thread when an editor opens, so it must not wait on
// whatever stands at the path: only a regular file is read, and ours is a few
// dozen bytes, so anything far larger is not read whole.
juce::var UpdateState::readState()
{
    const auto content = readSmallRegularFile (stateFile(), (size_t) kMaxJsonBytes);

    if (! content.has_value())
        return {};

    auto parsed = parseBoundedJson (juce::String::createStringFromData (content->getData(), (int) content->getSize()));
    return isJsonObject (parsed) ? parsed : juce::var();
}

juce::int64 UpdateState::readLastCheckMs()
{
    if (const auto kept = readUnsaved())
        return kept->lastCheckMs;

    return toWholeMilliseconds ((double) readState().getProperty ("lastCheckMs", {}));
}

juce::String UpdateState::readIgnoredVersion()
{
    if (const auto kept = readUnsaved())
        return kept->ignoredVersion;

    const auto stored = readState().getProperty ("ignoredVersion", {});
    return stored.isString() ? stored.toString() : juce::String();
}

void UpdateState::writeState (juce::int64 lastCheckMs, const juce::String& ignoredVersion)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty ("lastCheckMs", (double) lastCheckMs);
    object->setProperty ("ignoredVersion", ignoredVersion);

    const auto file = stateFile();
    const bool saved = file.getParentDirectory().createDirectory().wasOk()
                        && file.replaceWithText (juce::JSON::toString (juce::var (object.get())), false, false, "\r\n");

    if (saved)
        keepUnsaved ({});
    else
        keepUnsaved (Unsaved { lastCheckMs, ignoredVersion });
}

std::optional<UpdateState::Unsaved> UpdateState::readUnsaved()
{
    const std::lock_guard<std::mutex> l (unsavedLock);
    return unsaved;
}

void UpdateState::keepUnsaved (std::optional<Unsaved> state)
{
    const std::lock_guard<std::mutex> l (unsavedLock);
    unsaved = std::move (state);
}

} // namespace Ltc
