// Opening the editor runs the daily update check, in the editor's language.
// The editor makes the check in the test's environment in place of the
// plug-in's own (the hosted bundle's own is tested in UpdateHostTest).

#include "support/ProcessorHarness.h"
#include "support/UpdateTestSupport.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
    using UiEditorUpdateCheck = TestSupport::UpdateCheckFixture;
}

TEST_F (UiEditorUpdateCheck, AChineseEditorOffersANewerVersionInChinese)
{
    server->answer (juce::String::fromUTF8 (R"({"latest_version": "2.7", "notes": ["更快"], "notes_en": ["Faster"]})"));

    auto processor = TestSupport::makeProcessor();
    TestSupport::setParam (*processor, "language", 1);
    auto editor = std::make_unique<TessmarLTCGeneratorAudioProcessorEditor> (*processor, [this] (bool chinese) { check (chinese); });
    ASSERT_TRUE (TestSupport::settleWorkers());

    ASSERT_EQ (server->requests().size(), 1u);
    ASSERT_EQ (platform->alerts.size(), 1u);
    const auto& alert = platform->alerts[0].content;
    EXPECT_EQ (alert.title, juce::String::fromUTF8 ("发现新版本"));
    EXPECT_EQ (alert.downloadButton, juce::String::fromUTF8 ("前往下载"));
    EXPECT_EQ (alert.laterButton, juce::String::fromUTF8 ("稍后"));
    EXPECT_TRUE (alert.message.contains ("2.7")) << alert.message;
    EXPECT_TRUE (alert.message.contains (juce::String::fromUTF8 ("更快"))) << alert.message;
    EXPECT_FALSE (alert.message.contains ("Faster")) << alert.message;

    editor.reset();
}
