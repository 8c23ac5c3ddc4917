#pragma once

// The headless user-interface harness: components built in-process need no
// display (JuceTestMain keeps the GUI initialiser alive), asynchronous clicks
// and commits run through TestSupport::pumpUntil, and snapshots become PNG
// files in <build>/screenshots/.

#include "support/MessageLoop.h"
#include "support/ProcessorHarness.h"
#include "support/UpdateTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <memory>

#ifndef TCT_SCREENSHOT_DIR
 #error "tests/CMakeLists.txt names the screenshot folder in TCT_SCREENSHOT_DIR"
#endif

namespace TestSupport
{

// HOME (and XDG_CONFIG_HOME) in a fresh temporary folder whose update-state
// file records a check made just now: an editor opened meanwhile starts no
// update request and shows no alert.
class ScopedQuietHome
{
public:
    ScopedQuietHome()
    {
        Ltc::UpdateState::writeState (juce::Time::currentTimeMillis(), {});
    }

    const juce::File& dir() const { return home.dir; }

private:
    TestSupport::ScopedUserHome home;
};

// Writes the image to <build>/screenshots/<name>.png and returns the file
// (which does not exist when writing failed).
inline juce::File saveImage (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (TCT_SCREENSHOT_DIR);
    folder.createDirectory();

    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);

    return file;
}

// Writes the component as it would paint itself to <build>/screenshots/<name>.png.
inline juce::File saveScreenshot (juce::Component& component, const juce::String& name, float scale = 1.0f)
{
    return saveImage (component.createComponentSnapshot (component.getLocalBounds(), true, scale), name);
}

// The usual UI test: a quiet home and a processor built directly; editors and
// windows made by the test must be gone before TearDown ends.
class UiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<ScopedQuietHome>();
        processor = makeProcessor();
    }

    void TearDown() override
    {
        flushMessages();
        processor.reset();
        home.reset();
    }

    // The processor's own editor, as a host would open it.
    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        return std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor());
    }

    std::unique_ptr<ScopedQuietHome> home;
    std::unique_ptr<TessmarLTCGeneratorAudioProcessor> processor;
};

} // namespace TestSupport
