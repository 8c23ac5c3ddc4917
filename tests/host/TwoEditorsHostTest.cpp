// Two instances of the bundle in one host process, each showing its editor on
// a virtual X display (CTest runs this test under xvfb-run). The host gives
// both editors one run loop, as JUCE's own host does. Closing one editor must
// leave the other alive: its read-out keeps following the generator and it
// keeps taking clicks, whichever of the two is closed first.

#include "HostDisplay.h"
#include "PluginHost.h"
#include "QuietHome.h"
#include "support/MessageLoop.h"
#include "support/VirtualDisplay.h"

#include <array>

namespace
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kBlockSize = 512;

    struct HostedInstance
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        int left = 0;
        juce::AudioBuffer<float> buffer { 2, kBlockSize };
        juce::MidiBuffer midi;

        // The generator runs only while the host hands the plug-in audio:
        // about a second of it per call.
        void runAudio()
        {
            for (int block = 0; block < 100; ++block)
                plugin->processBlock (buffer, midi);
        }

        void openEditorAt (int x)
        {
            left = x;
            editor.reset (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setTopLeftPosition (left, 0);
            editor->setVisible (true);
            ASSERT_TRUE (TestSupport::pumpUntil ([this] { return editor->getWidth() == 560 && editor->getHeight() == 708; }));
        }

        // The generated time's read-out, (12, 70, 536, 60) in the editor.
        juce::int64 readout() const { return HostDisplay::checksumOfScreen (left + 12, 70, 536, 60); }
    };

    // The editor redraws its read-out as the generated time moves on.
    bool readoutFollowsTheGenerator (HostedInstance& h)
    {
        const auto before = h.readout();
        return TestSupport::pumpUntil ([&h, before]
        {
            h.runAudio();
            TestSupport::pumpFor (20);
            return h.readout() != before;
        }, 3000);
    }

    // A click on the theme button ("☾", 500, 12, 48, 46 in the editor) reaches
    // the plug-in, which tells the host that "Dark Theme" changed.
    bool themeButtonTakesAClick (HostedInstance& h)
    {
        auto* theme = TestHost::findParameter (*h.plugin, "Dark Theme");
        const auto before = theme->getValue();
        return HostDisplay::clickUntil (h.left + 500 + 24, 12 + 23, [theme, before] { return theme->getValue() != before; });
    }
}

TEST (HostedTwoEditors, ClosingOneEditorLeavesTheOtherRefreshingAndTakingClicks)
{
    ASSERT_TRUE (HostDisplay::available()) << "needs an X display with XTEST: CTest runs this under xvfb-run";
    TestSupport::ignoreXErrors();
    const TestHost::QuietHome home;

    std::array<HostedInstance, 2> instances;

    for (auto& h : instances)
    {
        h.plugin = TestHost::loadPlugin (kSampleRate, kBlockSize);
        ASSERT_NE (h.plugin, nullptr);
        h.plugin->prepareToPlay (kSampleRate, kBlockSize);
        TestHost::setParameterValue (*h.plugin, "Running", 1.0f);
    }

    for (const int closedFirst : { 0, 1 })
    {
        SCOPED_TRACE ("instance " + juce::String (closedFirst) + " closed first");
        auto& closed = instances[(size_t) closedFirst];
        auto& kept = instances[(size_t) (1 - closedFirst)];

        instances[0].openEditorAt (0);
        instances[1].openEditorAt (620);
        TestSupport::pumpFor (300);
        ASSERT_TRUE (readoutFollowsTheGenerator (kept)) << "with both editors open";

        closed.editor.reset();
        TestSupport::pumpFor (300);

        EXPECT_TRUE (readoutFollowsTheGenerator (kept)) << "the read-out stopped after the other editor closed";
        EXPECT_TRUE (themeButtonTakesAClick (kept)) << "a click went unseen after the other editor closed";

        kept.editor.reset();
        TestSupport::pumpFor (100);
    }

    for (auto& h : instances)
    {
        h.plugin->releaseResources();
        h.plugin.reset();
    }

    TestSupport::flushMessages();
}
