// The real update alert on a display, in both languages: its title, message
// and buttons drawn through its own look-and-feel calls, none of them as the
// box a face draws for a character it lacks. Also its screenshots.

#include "support/GlyphRecorder.h"
#include "support/MessageLoop.h"
#include "support/UiTestSupport.h"
#include "support/VirtualDisplay.h"
#include "update/UpdatePlatform.h"

#include <gtest/gtest.h>

TEST (UiUpdateAlertGlyphs, TitleMessageAndButtonsInBothLanguages)
{
    TestSupport::ignoreXErrors();
    auto u8 = [] (const char* text) { return juce::String::fromUTF8 (text); };

    struct Case { const char* name; Ltc::UpdateAlertContent content; };
    const Case cases[] = {
        { "zh", { u8 ("发现新版本"), u8 ("新版本 2.7 已发布（当前 2.6.21）。\n\n• 修复解码\n\n是否前往官网下载？"), u8 ("前往下载"), u8 ("稍后") } },
        { "en", { "Update Available", u8 ("A new version 2.7 is available (current 2.6.21).\n\n• Decoder fixes\n\nDownload from the website?"), "Download", "Later" } },
    };

    auto desktop = Ltc::createDesktopUpdatePlatform();
    TestSupport::GlyphRecorder recorder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        desktop->showAlert (c.content, [] (int) {});
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (alert, nullptr);

        const auto count = recorder.paintComponent (*alert);
        EXPECT_GT (count.glyphs, 30);
        EXPECT_EQ (count.boxes, 0) << count.boxes << " of " << count.glyphs << " glyphs are boxes: " << count.boxed.joinIntoString (", ");
        EXPECT_TRUE (TestSupport::saveScreenshot (*alert, juce::String ("update-alert-") + c.name).existsAsFile());

        static_cast<juce::Component*> (alert)->userTriedToCloseWindow();
        EXPECT_TRUE (TestSupport::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }, 5000));
    }
}
