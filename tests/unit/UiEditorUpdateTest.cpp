// Opening the editor runs the daily update check, in the editor's language.

#include "support/ProcessorSupport.h"
#include "support/UpdateTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using UiEditorUpdateCheck = UpdateTestSupport::UpdateCheckFixture;
}

TEST_F (UiEditorUpdateCheck, AChineseEditorOffersANewerVersionInChinese)
{
    server->answer (juce::String::fromUTF8 (R"({"latest_version": "2.7", "notes": ["更快"], "notes_en": ["Faster"]})"));

    auto processor = TestSupport::makeProcessor();
    TestSupport::setParam (*processor, "language", 1);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_TRUE (UpdateTestSupport::settleWorkers());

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
