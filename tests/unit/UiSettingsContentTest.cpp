// The settings window's content as a plain component: its rows, the device
// lists through fake MIDI devices, what each control writes and when the
// editor's callback runs, and how it follows the language and the theme.

#include "support/UiTestAccess.h"
#include "support/UiTestSupport.h"
#include "ui/Palette.h"
#include "ui/SettingsContent.h"
#include "ui/SettingsLAF.h"
#include "support/FakeMidiDevices.h"

#include <gtest/gtest.h>

using TestSupport::FakeMidiDevices;

namespace
{
    namespace Ids = Ltc::ParamIds;

    // Builds a device entry from a name and an identifier; the tests pass an empty name to get a
    // nameless device.
    juce::MidiDeviceInfo device (const char* name, const char* identifier) { return { name, identifier }; }

    // Joins each item's text and id as "text#id", for example "Desk A#2", so one comparison checks
    // both the captions and the ids, in order.
    juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));
        return texts;
    }

    class UiSettingsContent : public TestSupport::UiFixture
    {
    protected:
        void SetUp() override
        {
            UiFixture::SetUp();
            // Replaces the base fixture's processor with one built over the fake devices, so
            // whatever a test puts in devices.inputs and devices.outputs before open() is what the
            // lists show.
            processor = TestSupport::makeProcessor (juce::AudioProcessor::wrapperType_Undefined, devices);
            laf = std::make_unique<SettingsLAF>();
        }

        void TearDown() override
        {
            // The content is destroyed before the look-and-feel because it was built holding a
            // reference to *laf; the stored MIDI devices are cleared before the base fixture tears
            // down.
            content.reset();
            laf.reset();
            processor->setMtcInputDevice ({});
            processor->setMtcOutputDevice ({});
            UiFixture::TearDown();
        }

        // Builds fresh content from the current darkTheme parameter, the shared look-and-feel and
        // a callback that only counts its calls; a second open() replaces the first content, as
        // the Screenshots test relies on.
        SettingsContent& open()
        {
            content = std::make_unique<SettingsContent> (*processor, Ltc::paramIsOn (processor->readParam (Ids::darkTheme)),
                                                         *laf, [this] { ++callbacks; });
            content->setSize (620, 720);
            return *content;
        }

        FakeMidiDevices devices;
        std::unique_ptr<SettingsLAF> laf;
        std::unique_ptr<SettingsContent> content;
        // Number of times the content called the editor back; the tests check which controls do
        // and which never do.
        int callbacks = 0;
    };
}

TEST_F (UiSettingsContent, RowsOfTheLayout)
{
    SettingsContentTestAccess c (open());
    // The checked bounds are 620 wide and 272 high, even though open() sized the window 620 by
    // 720.
    EXPECT_EQ (c.content.getBounds(), juce::Rectangle<int> (0, 0, 620, 272));

    // Labels sit at x 6 and are 180 wide; controls start at x 192 and are 420 wide, ending at 612.
    // Full-width rows are 608 wide. Rows are 30 high at a 38-pixel pitch from y 34 (34, 72, 110,
    // 148, 186, 224), under a 24-high version line.
    const struct { juce::Component* child; juce::Rectangle<int> bounds; } rows[] = {
        { &c.versionLabel(), { 6, 6, 608, 24 } },
        { &c.languageLabel(), { 6, 34, 180, 30 } },        { &c.languageBox(), { 192, 34, 420, 30 } },
        { &c.timecodeColourLabel(), { 6, 72, 180, 30 } },  { &c.timecodeColourBox(), { 192, 72, 420, 30 } },
        { &c.decodeColourLabel(), { 6, 110, 180, 30 } },   { &c.decodeColourBox(), { 192, 110, 420, 30 } },
        { &c.keepDecodedToggle(), { 6, 148, 608, 30 } },
        { &c.midiInLabel(), { 6, 186, 180, 30 } },         { &c.midiInBox(), { 192, 186, 420, 30 } },
        { &c.midiOutLabel(), { 6, 224, 180, 30 } },        { &c.midiOutBox(), { 192, 224, 420, 30 } },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.child->getBounds(), row.bounds) << row.bounds.toString();
        EXPECT_TRUE (row.child->isVisible());
    }

    // Chinese by default; the controls start from the parameters.
    EXPECT_EQ (c.versionLabel().getText(), juce::String::fromUTF8 ("当前版本：2.6.21"));
    EXPECT_EQ (c.midiOutLabel().getText(), juce::String::fromUTF8 ("MIDI 输出设备"));
    // Id 2 is the Chinese item; the switch test shows the list as "English#1" then the Chinese
    // item with id 2.
    EXPECT_EQ (c.languageBox().getSelectedId(), 2);
    EXPECT_EQ (c.timecodeColourBox().getSelectedItemIndex(), 0);
    // The decode colour starts at palette index 6; the time display test uses the same index as
    // the LTC read-out's default colour.
    EXPECT_EQ (c.decodeColourBox().getSelectedItemIndex(), 6);
    EXPECT_EQ (c.decodeColourBox().getText(), juce::String::fromUTF8 ("青色"));
    EXPECT_TRUE (c.keepDecodedToggle().getToggleState());
}

TEST_F (UiSettingsContent, DeviceListsFromTheSystemsDevices)
{
    // No devices: only the none item, selected.
    {
        SettingsContentTestAccess c (open());
        // With no fake devices, each list holds only the none item, with id 1.
        EXPECT_EQ (itemTexts (c.midiInBox()), juce::StringArray (juce::String::fromUTF8 ("无#1")));
        EXPECT_EQ (itemTexts (c.midiOutBox()), juce::StringArray (juce::String::fromUTF8 ("无#1")));
        EXPECT_EQ (c.midiInBox().getSelectedId(), 1);
        EXPECT_EQ (c.midiOutBox().getSelectedId(), 1);
    }

    // A stored input that is not present shows "none" and stays stored; a
    // nameless device gets no item, and the ids after it keep their positions.
    devices.inputs = { device ("Desk A", "in-1"), device ("", "in-x"), device ("Desk C", "in-2") };
    devices.outputs = { device ("Out 1", "out-1"), device ("Out 2", "out-2") };
    processor->setMtcInputDevice ("unplugged");
    processor->setMtcOutputDevice ("out-2");

    SettingsContentTestAccess c (open());
    // An item's id is its device position plus 2: in-1 gets 2, the nameless in-x would be 3 and
    // gets no item, and in-2 gets 4. midiInIds keeps all three identifiers, so an id still maps
    // back to its identifier by position.
    EXPECT_EQ (itemTexts (c.midiInBox()), juce::StringArray (juce::String::fromUTF8 ("无#1"), "Desk A#2", "Desk C#4"));
    EXPECT_EQ (c.midiInIds(), juce::StringArray ("in-1", "in-x", "in-2"));
    // "unplugged" matches no listed identifier, so "none" is selected, yet the processor keeps the
    // stored value.
    EXPECT_EQ (c.midiInBox().getSelectedId(), 1);
    EXPECT_EQ (processor->getMtcInputDeviceId(), "unplugged");
    // out-2 is the second output, so its id is 2 + 1 = 3.
    EXPECT_EQ (c.midiOutBox().getSelectedId(), 3);

    // Picking an item chooses its identifier, "none" chooses no device.
    struct Pick { juce::ComboBox* box; int id; bool input; const char* chosen; };
    // Each entry picks an id, then checks which identifier the processor stores; id 1 (none)
    // stores an empty identifier.
    const Pick picks[] = {
        { &c.midiInBox(), 4, true, "in-2" },
        { &c.midiInBox(), 2, true, "in-1" },
        { &c.midiInBox(), 1, true, "" },
        { &c.midiOutBox(), 2, false, "out-1" },
        { &c.midiOutBox(), 1, false, "" },
    };

    for (const auto& pick : picks)
    {
        // Synchronous notification runs the box's change handler before the following check.
        pick.box->setSelectedId (pick.id, juce::sendNotificationSync);
        EXPECT_EQ (pick.input ? processor->getMtcInputDeviceId() : processor->getMtcOutputDeviceId(), pick.chosen);
    }

    // The last open attempt is still in-1: choosing none after it adds no attempt to open a
    // device.
    EXPECT_EQ (devices.inputOpenAttempts.back(), "in-1");
    // Device picks never call the editor back.
    EXPECT_EQ (callbacks, 0);
}

TEST_F (UiSettingsContent, WhatEachControlWritesAndWhenTheEditorIsCalledBack)
{
    SettingsContentTestAccess c (open());

    c.timecodeColourBox().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (Ltc::paramToInt (processor->readParam (Ids::timecodeColour)), 3);
    // Each colour pick writes its parameter as the chosen index and calls the editor back once.
    EXPECT_EQ (callbacks, 1);

    c.decodeColourBox().setSelectedItemIndex (9, juce::sendNotificationSync);
    EXPECT_EQ (Ltc::paramToInt (processor->readParam (Ids::decodeTimeColour)), 9);
    EXPECT_EQ (callbacks, 2);

    c.keepDecodedToggle().triggerClick();
    // triggerClick posts the click to the message loop, so the write shows up only after pumping.
    ASSERT_TRUE (TestSupport::pumpUntil ([this] { return ! Ltc::paramIsOn (processor->readParam (Ids::keepDecodedTime)); }));
    EXPECT_FLOAT_EQ (processor->readParam (Ids::keepDecodedTime), 0.0f);
    // The toggle writes its parameter but does not call the editor back.
    EXPECT_EQ (callbacks, 2);

    // Changes made elsewhere do not move the controls.
    TestSupport::setParam (*processor, Ids::timecodeColour, 5.0f);
    TestSupport::setParam (*processor, Ids::keepDecodedTime, 1.0f);
    // 250 ms of pumping gives any timer time to run, yet the controls keep the values the user
    // set.
    TestSupport::pumpFor (250);
    EXPECT_EQ (c.timecodeColourBox().getSelectedItemIndex(), 3);
    EXPECT_FALSE (c.keepDecodedToggle().getToggleState());
}

TEST_F (UiSettingsContent, ALanguageSwitchRecaptionsAndRefillsButKeepsColoursAndTheVersionLine)
{
    devices.inputs = { device ("Desk A", "in-1") };
    processor->setMtcInputDevice ("in-1");
    TestSupport::setParam (*processor, Ids::timecodeColour, 3.0f);
    SettingsContentTestAccess c (open());
    const auto version = c.versionLabel().getText();

    // Index 0 is English.
    c.languageBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (Ltc::paramToInt (processor->readParam (Ids::language)), 0);
    EXPECT_EQ (callbacks, 1);

    EXPECT_EQ (c.languageLabel().getText(), "Language");
    EXPECT_EQ (c.timecodeColourLabel().getText(), "Generate Colour");
    EXPECT_EQ (c.decodeColourLabel().getText(), "Decode Colour");
    EXPECT_EQ (c.keepDecodedToggle().getButtonText(), "Keep Last Decoded Time");
    EXPECT_EQ (c.midiInLabel().getText(), "MIDI Input Device");
    EXPECT_EQ (c.midiOutLabel().getText(), "MIDI Output Device");
    EXPECT_EQ (c.timecodeColourBox().getText(), "Blue");
    // The decode colour keeps index 6 and only changes its caption to the English name.
    EXPECT_EQ (c.decodeColourBox().getText(), Ltc::Palette::names (false)[6]);
    EXPECT_EQ (itemTexts (c.midiInBox()), juce::StringArray ("None#1", "Desk A#2"));
    // The list is refilled with the English "None", and Desk A stays selected because in-1 is
    // still stored.
    EXPECT_EQ (c.midiInBox().getSelectedId(), 2);
    EXPECT_EQ (itemTexts (c.languageBox()), juce::StringArray ("English#1", juce::String::fromUTF8 ("简体中文#2")));
    // The version line does not depend on the language.
    EXPECT_EQ (c.versionLabel().getText(), version);
    // Nothing else was written.
    EXPECT_EQ (Ltc::paramToInt (processor->readParam (Ids::timecodeColour)), 3);
    EXPECT_EQ (processor->getMtcInputDeviceId(), "in-1");

    // Back to Chinese from elsewhere (the editor): re-captioned by the timer,
    // without calling back.
    TestSupport::setParam (*processor, Ids::language, 1.0f);
    // The content is not told about the change, so this waits for its timer to re-caption it.
    ASSERT_TRUE (TestSupport::pumpUntil ([&c] { return c.languageLabel().getText() == juce::String::fromUTF8 ("语言"); }));
    EXPECT_EQ (itemTexts (c.midiInBox())[0], juce::String::fromUTF8 ("无#1"));
    EXPECT_EQ (c.timecodeColourBox().getText(), juce::String::fromUTF8 ("蓝色"));
    EXPECT_EQ (c.languageBox().getSelectedId(), 1); // moved by the user only
    // A language change made elsewhere does not call the editor back.
    EXPECT_EQ (callbacks, 1);
}

TEST_F (UiSettingsContent, FollowsTheThemeWithinATimerPeriod)
{
    SettingsContentTestAccess c (open());
    // Dark is the default theme, so label text starts white.
    EXPECT_EQ (c.midiInLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffffff));

    TestSupport::setParam (*processor, Ids::darkTheme, 0.0f);
    [[maybe_unused]] const auto start = juce::Time::getMillisecondCounter(); // unused in the sanitizer trees
    ASSERT_TRUE (TestSupport::pumpUntil ([&c] { return c.midiInLabel().findColour (juce::Label::textColourId) == juce::Colour (0xff000000); }));
#ifndef TCT_SANITIZE_BUILD
    // A switch must land within 300 ms; the bound is skipped in sanitizer builds, which run
    // slower.
    EXPECT_LE (juce::Time::getMillisecondCounter() - start, 300u);
#endif

    EXPECT_EQ (c.keepDecodedToggle().findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff000000));
    EXPECT_EQ (c.midiOutBox().findColour (juce::ComboBox::textColourId), juce::Colour (0xff000000));
    // The shared look-and-feel switches too, so lists and scroll bars drawn through it follow the
    // theme.
    EXPECT_EQ (laf->findColour (juce::ListBox::backgroundColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (laf->findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff909090));
    EXPECT_EQ (laf->getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground),
               juce::Colour (0xffd8d8d8));
}

TEST_F (UiSettingsContent, Screenshots)
{
    devices.inputs = { device ("USB MIDI Interface", "in-1") };
    devices.outputs = { device ("Network Session 1", "out-1") };
    processor->setMtcOutputDevice ("out-1");

    // The parameters are set before each open(), because the content takes its language and theme
    // when it is built.
    TestSupport::setParam (*processor, Ids::language, 0.0f);
    EXPECT_TRUE (TestSupport::saveScreenshot (open(), "settings-en-dark").existsAsFile());

    TestSupport::setParam (*processor, Ids::language, 1.0f);
    TestSupport::setParam (*processor, Ids::darkTheme, 0.0f);
    EXPECT_TRUE (TestSupport::saveScreenshot (open(), "settings-zh-light").existsAsFile());
}

// The tree behind the parameters copies their values in only now and then: a
// write through its value object that equals the tree's stale copy would be
// dropped. Right after the host changed the parameters (no message loop run
// since), picking the old values again must still write them.
TEST_F (UiSettingsContent, PicksRightAfterAChangeElsewhereStillWrite)
{
    // Each value is set away from its default with no message loop run in between. The picks that
    // follow go back to the defaults (language index 1 Chinese, colour 0, keep on), which are the
    // values a stale copy would still hold.
    TestSupport::setParam (*processor, Ids::language, 0.0f);
    TestSupport::setParam (*processor, Ids::timecodeColour, 3.0f);
    TestSupport::setParam (*processor, Ids::keepDecodedTime, 0.0f);
    SettingsContentTestAccess c (open());

    c.languageBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    c.timecodeColourBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    c.keepDecodedToggle().setToggleState (true, juce::sendNotificationSync);

    EXPECT_EQ (Ltc::paramToInt (processor->readParam (Ids::language)), 1);
    EXPECT_EQ (Ltc::paramToInt (processor->readParam (Ids::timecodeColour)), 0);
    EXPECT_FLOAT_EQ (processor->readParam (Ids::keepDecodedTime), 1.0f);
}
