/*
 * Tests EditorLookAndFeel on its own, with no editor. It covers which UiFonts font it returns for
 * labels, combo boxes, popup menus and text buttons at a given scale, and where it draws toggle
 * text and tick boxes, icon glyphs and group frames. Drawing tests paint a component into an image
 * with snapshot and find its text and frame pixels with pixelBounds or maxAlpha, telling the two
 * colours apart with isInk and isFrame. RecordingLookAndFeel keeps the tick box a toggle asked
 * for, so it can be compared with where pixels land. Toggle and Group attach their look-and-feel
 * on construction and detach it on destruction, so each test declares the look-and-feel first.
 */
#include "support/UiTestSupport.h"
#include "ui/EditorLookAndFeel.h"
#include "ui/UiFonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The editor's look-and-feel: fonts by component name and scale, and what its
// toggles, icon buttons and group frames draw. Drawings are checked on
// snapshots drawn in pure colours against a transparent background; expected
// text widths come from the same fonts the look-and-feel draws with.

namespace
{
    namespace UiFonts = Ltc::UiFonts;

    // Pure green and pure red, so that every drawn pixel can be classed as text or frame by
    // comparing two channels.
    const juce::Colour kInk (0xff00ff00);   // texts
    const juce::Colour kFrame (0xffff0000); // tick boxes and group frames

    // The icon buttons' glyphs as UTF-8 bytes. The icon font tests key their size factor on them.
    const juce::String kSun (juce::CharPointer_UTF8 ("\xe2\x98\x80"));
    const juce::String kMoon (juce::CharPointer_UTF8 ("\xe2\x98\xbe"));
    const juce::String kGear (juce::CharPointer_UTF8 ("\xe2\x9a\x99"));
    const juce::String kWindow (juce::CharPointer_UTF8 ("\xe2\xa7\x89"));

    // Width of the glyphs' bounding box, including whitespace, when the text is laid out in this
    // font. The tests use it as the expected ink width and to find the caption gap in a group
    // frame.
    float stringWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, glyphs.getNumGlyphs(), true).getWidth();
    }

    juce::Image snapshot (juce::Component& c)
    {
        // The true argument clears the image, so unpainted pixels have alpha 0 and match neither
        // isInk nor isFrame.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    // These compare ratios rather than exact values. Anti-aliased edges of one colour still match,
    // while a pixel that blends ink with frame fails both tests.
    bool isInk (juce::Colour c) { return c.getAlpha() > 0 && c.getGreen() > 2 * c.getRed(); }
    bool isFrame (juce::Colour c) { return c.getAlpha() > 0 && c.getRed() > 2 * c.getGreen(); }

    // The smallest rectangle holding every pixel that matches.
    template <typename Match>
    std::optional<juce::Rectangle<int>> pixelBounds (const juce::Image& image, Match match)
    {
        // The edges start past the image, with right at -1, so an image with no match leaves right
        // below zero.
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (match (image.getPixelAt (x, y)))
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }

        if (right < 0)
            return std::nullopt;

        // right and bottom hold the last matching pixel. The +1 makes them exclusive edges, so a
        // single match at (5, 7) gives a 1 x 1 rectangle.
        return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }

    // Highest alpha among matching pixels, or 0 when none match. The disabled-state test reads
    // opacity from it.
    int maxAlpha (const juce::Image& image, bool (*match) (juce::Colour))
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); match (c))
                    alpha = std::max (alpha, (int) c.getAlpha());
        return alpha;
    }

    // Records where the toggles ask for their tick box.
    struct RecordingLookAndFeel : EditorLookAndFeel
    {
        // Stores the requested box and the enabled flag, then draws through the base class, so the
        // snapshot is the same as without recording.
        void drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h,
                          bool ticked, bool enabled, bool highlighted, bool down) override
        {
            tickBox = { x, y, w, h };
            tickEnabled = enabled;
            EditorLookAndFeel::drawTickBox (g, c, x, y, w, h, ticked, enabled, highlighted, down);
        }

        // Holds a default rectangle until a toggle paints, so it is only read after snapshot.
        juce::Rectangle<float> tickBox;
        bool tickEnabled = true;
    };

    struct Toggle
    {
        explicit Toggle (juce::LookAndFeel& lookAndFeel, const juce::String& name, const juce::String& text, int w, int h)
        {
            button.setName (name);
            button.setButtonText (text);
            button.setSize (w, h);
            // Text in kInk and tick box in kFrame, so pixelBounds can find each one separately.
            button.setColour (juce::ToggleButton::textColourId, kInk);
            button.setColour (juce::ToggleButton::tickDisabledColourId, kFrame);
            button.setLookAndFeel (&lookAndFeel);
        }

        // Detaches before the button goes, so the look-and-feel is not left referenced by it.
        ~Toggle() { button.setLookAndFeel (nullptr); }

        juce::ToggleButton button;
    };

    struct Group
    {
        Group (juce::LookAndFeel& lookAndFeel, const juce::String& text, int w, int h)
        {
            group.setText (text);
            group.setSize (w, h);
            group.setColour (juce::GroupComponent::outlineColourId, kFrame);
            group.setColour (juce::GroupComponent::textColourId, kInk);
            group.setLookAndFeel (&lookAndFeel);
        }

        ~Group() { group.setLookAndFeel (nullptr); }

        juce::GroupComponent group;
    };
}

TEST (UiEditorLookAndFeel, FontsByComponentNameGrowWithScale)
{
    EditorLookAndFeel lookAndFeel;
    const auto sans = juce::Font::getDefaultSansSerifFontName();

    struct LabelCase { const char* name; float height; bool bold; };
    // Only these exact names get bold, larger fonts. "Timecode" differs from "timecode" only in
    // case and gets the plain 20, like the empty name and "status".
    const LabelCase labels[] = {
        { "name", 26.0f, true }, { "timecode", 48.0f, true }, { "decoded", 30.0f, true }, { "mtc", 30.0f, true },
        { "", 20.0f, false }, { "status", 20.0f, false }, { "Timecode", 20.0f, false },
    };

    // Each height is multiplied by the scale. For example, timecode's 48 at 1.25 is 60.
    for (const auto scale : { 1.0f, 2.0f, 1.25f })
    {
        lookAndFeel.scale = scale;

        for (const auto& c : labels)
        {
            juce::Label label (c.name);
            const auto font = lookAndFeel.getLabelFont (label);
            EXPECT_FLOAT_EQ (font.getHeight(), c.height * scale) << c.name << " at " << scale;
            EXPECT_EQ (font.isBold(), c.bold) << c.name;
            EXPECT_EQ (font.getTypefaceName(), sans) << c.name;
        }

        juce::ComboBox box;
        EXPECT_EQ (lookAndFeel.getComboBoxFont (box), UiFonts::font (20.0f * scale));
        EXPECT_EQ (lookAndFeel.getPopupMenuFont(), UiFonts::font (20.0f * scale));

        // A button showing kSun with no name, and one named "iconic", both get the plain 20 font.
        // The icon face in the next test comes with the name "icon".
        for (const auto& [name, text] : { std::pair<const char*, juce::String> { "", "Run" }, { "", kSun }, { "iconic", kGear } })
        {
            juce::TextButton button (text);
            button.setName (name);
            // The height of 30 passed here does not change the plain button font.
            EXPECT_EQ (lookAndFeel.getTextButtonFont (button, 30), UiFonts::font (20.0f * scale)) << name;
        }
    }
}

TEST (UiEditorLookAndFeel, IconGlyphsInTheIconFaceSizedByTheButtonHeight)
{
    EditorLookAndFeel lookAndFeel;

    struct Case { juce::String glyph; float factor; };
    // Factor times button height gives the icon font size. For example, kSun on a 46 px button is
    // 0.6 x 46 = 27.6, and the same button at scale 2 gives the same size.
    const Case cases[] = { { kMoon, 0.85f }, { kGear, 0.85f }, { kSun, 0.6f }, { kWindow, 0.35f } };

    for (const auto scale : { 1.0f, 2.0f })
    {
        lookAndFeel.scale = scale; // the icons follow the button, not the scale

        for (const auto& c : cases)
            for (const auto height : { 46, 92 })
            {
                juce::TextButton button (c.glyph);
                button.setName ("icon");
                const auto font = lookAndFeel.getTextButtonFont (button, height);
                EXPECT_EQ (font, UiFonts::iconFont (c.factor * (float) height)) << c.glyph << " at " << height;
                // The icon typeface must actually contain the glyph, checked on its first
                // character.
                EXPECT_TRUE (UiFonts::hasRealGlyph (*font.getTypefacePtr(), c.glyph[0])) << c.glyph;
            }
    }
}

TEST (UiEditorLookAndFeel, WindowGlyphCentredOnItsInkAndSlightlyLow)
{
    EditorLookAndFeel lookAndFeel;

    for (const auto& [w, h] : { std::pair { 48, 46 }, std::pair { 96, 92 }, std::pair { 60, 58 } })
    {
        juce::TextButton button (kWindow);
        button.setName ("icon");
        button.setSize (w, h);
        // A transparent fill and outline leave only the glyph's pixels in the image.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOffId, kInk);
        button.setColour (juce::TextButton::textColourOnId, kFrame);
        button.setToggleState (true, juce::dontSendNotification); // the "off" colour still draws it
        button.setLookAndFeel (&lookAndFeel);

        const auto image = snapshot (button);
        button.setLookAndFeel (nullptr);

        const auto ink = pixelBounds (image, isInk);
        ASSERT_TRUE (ink.has_value()) << w << "x" << h;
        // No kFrame pixels means the toggled-on button did not draw its text in the "on" colour.
        EXPECT_FALSE (pixelBounds (image, isFrame).has_value());

        // At height 46 the glyph size is 16.1, so the ink height must lie between 8.05 and 17.71.
        const auto glyphHeight = 0.35f * (float) h;
        EXPECT_GT ((float) ink->getHeight(), glyphHeight * 0.5f) << "drawn at 0.35 of the height";
        EXPECT_LT ((float) ink->getHeight(), glyphHeight * 1.1f);

        EXPECT_NEAR (ink->toFloat().getCentreX(), (float) w * 0.5f, 1.0f) << w << "x" << h;
        // The ink's centre is 4 % of the height below the middle: 23 + 1.84 = 24.84 at height 46.
        EXPECT_NEAR (ink->toFloat().getCentreY(), (float) h * 0.5f + (float) h * 0.04f, 1.0f) << w << "x" << h;
    }
}

TEST (UiEditorLookAndFeel, OtherButtonTextsAreTheFrameworksCentredText)
{
    EditorLookAndFeel lookAndFeel;
    juce::TextButton button ("Run");
    button.setSize (60, 30);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, kInk);
    button.setLookAndFeel (&lookAndFeel);
    const auto image = snapshot (button);
    button.setLookAndFeel (nullptr);

    const auto ink = pixelBounds (image, isInk);
    ASSERT_TRUE (ink.has_value());
    EXPECT_NEAR (ink->toFloat().getCentreX(), 30.0f, 1.5f);
    // Ink width within 3 px of "Run" measured in the 20 px plain font, the same font
    // getTextButtonFont gave at scale 1.
    EXPECT_NEAR ((float) ink->getWidth(), stringWidth (UiFonts::font (20.0f), "Run"), 3.0f);
}

TEST (UiEditorLookAndFeel, MtcOutputToggleTextFlushRightTickBoxTenPixelsBefore)
{
    const auto text = juce::String ("MTC Output");
    const auto chinese = juce::String (juce::CharPointer_UTF8 ("MTC \xe8\xbe\x93\xe5\x87\xba"));

    for (const auto scale : { 1.0f, 2.0f })
        for (const auto& caption : { text, chinese })
        {
            RecordingLookAndFeel lookAndFeel;
            lookAndFeel.scale = scale;
            // At scale 1 the toggle is 192 x 30 with a 20 px font and a 22 px tick box. At scale 2
            // it is 384 x 60, with 40 and 44.
            const auto w = juce::roundToInt (192 * scale), h = juce::roundToInt (30 * scale);
            Toggle toggle (lookAndFeel, "mtcOutput", caption, w, h);
            const auto image = snapshot (toggle.button);

            const auto fontSize = 20.0f * scale;
            const auto tickWidth = 1.1f * fontSize;
            // The measured width is rounded up. The expected tick right edge is w minus this width
            // minus the 10 px gap.
            const auto textWidth = std::ceil (stringWidth (UiFonts::font (fontSize), caption));
            const auto tick = lookAndFeel.tickBox;

            EXPECT_FLOAT_EQ (tick.getWidth(), tickWidth);
            EXPECT_FLOAT_EQ (tick.getHeight(), tickWidth);
            EXPECT_FLOAT_EQ (tick.getRight(), (float) w - textWidth - 10.0f) << caption;
            // Vertically centred: (30 - 22) / 2 = 4 at scale 1.
            EXPECT_FLOAT_EQ (tick.getY(), ((float) h - tickWidth) * 0.5f);

            const auto ink = pixelBounds (image, isInk);
            const auto box = pixelBounds (image, isFrame);
            ASSERT_TRUE (ink.has_value() && box.has_value());

            // The text's ink ends at the right edge (less the glyph's own side bearing)
            // and starts after the gap; the box drawn is where it was asked for.
            EXPECT_GE (ink->getRight(), w - juce::roundToInt (0.15f * fontSize)) << caption;
            // The ink starts at least 10 px past the box's right edge. It may start up to 11 px
            // plus a tenth of the font size past it, which is 13 px at scale 1.
            EXPECT_GE (ink->getX(), juce::roundToInt (tick.getRight()) + 10) << caption;
            EXPECT_LE (ink->getX(), juce::roundToInt (tick.getRight()) + 11 + juce::roundToInt (0.1f * fontSize)) << caption;
            // Both ends of the drawn box are within a pixel of the recorded request.
            EXPECT_NEAR (box->getX(), tick.getX(), 1.0f);
            EXPECT_NEAR (box->getRight(), tick.getRight(), 1.0f);
        }
}

TEST (UiEditorLookAndFeel, OtherTogglesTickBoxAtFourTextAfterIt)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        RecordingLookAndFeel lookAndFeel;
        lookAndFeel.scale = scale;
        const auto w = juce::roundToInt (200 * scale), h = juce::roundToInt (30 * scale);
        Toggle toggle (lookAndFeel, "", "Auto Detect", w, h);
        const auto image = snapshot (toggle.button);

        // 22 at scale 1 and 44 at scale 2. The box's x of 4 does not change with scale.
        const auto tickWidth = 1.1f * 20.0f * scale;
        EXPECT_FLOAT_EQ (lookAndFeel.tickBox.getX(), 4.0f);
        EXPECT_FLOAT_EQ (lookAndFeel.tickBox.getWidth(), tickWidth);

        const auto ink = pixelBounds (image, isInk);
        const auto box = pixelBounds (image, isFrame);
        ASSERT_TRUE (ink.has_value() && box.has_value());
        EXPECT_NEAR (box->getX(), 4.0f, 1.0f);
        // The text's ink starts between 10 and 11 + 0.05 x font px past the tick width. At scale 1
        // that is 32 to 34, counted from 0 rather than from the box's x.
        EXPECT_GE (ink->getX(), juce::roundToInt (tickWidth) + 10);
        EXPECT_LE (ink->getX(), juce::roundToInt (tickWidth) + 11 + juce::roundToInt (0.05f * 20.0f * scale));
        // The ink width may differ from the measured "Auto Detect" width by 0.15 of the font size,
        // 3 px at scale 1.
        EXPECT_NEAR ((float) ink->getWidth(), stringWidth (UiFonts::font (20.0f * scale), "Auto Detect"), 0.15f * 20.0f * scale);
    }
}

TEST (UiEditorLookAndFeel, DisabledTogglesAndGroupsAtHalfOpacity)
{
    EditorLookAndFeel lookAndFeel;
    // A shared parent lets one setEnabled call disable both children.
    juce::Component parent;
    Toggle toggle (lookAndFeel, "", "Jam Sync", 132, 30);
    Group group (lookAndFeel, "Run", 200, 80);
    parent.addAndMakeVisible (toggle.button);
    parent.addAndMakeVisible (group.group);

    // While enabled, the toggle's ink and the group's frame and caption all reach nearly full
    // opacity.
    EXPECT_GE (maxAlpha (snapshot (toggle.button), isInk), 250);
    EXPECT_GE (maxAlpha (snapshot (group.group), isFrame), 250);
    EXPECT_GE (maxAlpha (snapshot (group.group), isInk), 250);

    parent.setEnabled (false); // a disabled ancestor disables them too

    // 128 is half of 255, with a tolerance of 2 for rounding.
    EXPECT_NEAR (maxAlpha (snapshot (toggle.button), isInk), 128, 2);
    EXPECT_NEAR (maxAlpha (snapshot (group.group), isFrame), 128, 2);
    EXPECT_NEAR (maxAlpha (snapshot (group.group), isInk), 128, 2);
}

TEST (UiEditorLookAndFeel, GroupFrameClosedWithoutCaptionOpenExactlyOverIt)
{
    const juce::String captions[] = { "", "Time Offset", juce::String (juce::CharPointer_UTF8 ("LTC\xe8\xa7\xa3\xe7\xa0\x81")) };

    for (const auto scale : { 1.0f, 2.0f })
        for (const auto& caption : captions)
        {
            EditorLookAndFeel lookAndFeel;
            lookAndFeel.scale = scale;
            const auto w = juce::roundToInt (536 * scale), h = juce::roundToInt (96 * scale);
            Group group (lookAndFeel, caption, w, h);
            const auto image = snapshot (group.group);

            const auto font = UiFonts::font (20.0f * scale);
            // Expected frame geometry: it starts at x 3 with corner size 5. The top edge sits at
            // the font's ascent less 3, level with the caption text.
            const auto x = 3.0f, y = font.getAscent() - 3.0f;
            const auto cs = 5.0f;
            const auto row = (int) std::floor (y); // inside the 2 px stroke of the top edge

            // Checks a single pixel on the top edge's row.
            const auto frameAt = [&] (int px) { return isFrame (image.getPixelAt (px, row)); };

            // Both sides and the bottom are there.
            const auto frame = pixelBounds (image, isFrame);
            ASSERT_TRUE (frame.has_value());
            // The frame's pixels stay about 2 px inside the left, right and bottom edges. The top
            // edge depends on the font.
            EXPECT_NEAR (frame->getX(), 2, 1);
            EXPECT_NEAR (frame->getRight(), w - 2, 1);
            EXPECT_NEAR (frame->getBottom(), h - 2, 1);

            if (caption.isEmpty())
            {
                // Without a caption, the top row is frame from x 8 to w - 8, the straight part
                // between the rounded corners.
                for (int px = juce::roundToInt (x + cs); px < juce::roundToInt (x + (float) w - 6.0f - cs); ++px)
                    EXPECT_TRUE (frameAt (px)) << "closed at x " << px << " scale " << scale;

                // An empty caption draws no text pixels at all.
                EXPECT_FALSE (pixelBounds (image, isInk).has_value());
                continue;
            }

            // The gap starts at x 3 + 9 = 12 and is the caption's rounded-up width plus 8. A 100
            // px caption opens from 12 to 120.
            const auto textX = cs + 4.0f;
            const auto textW = std::ceil (stringWidth (font, caption)) + 8.0f;
            const auto gapStart = x + textX, gapEnd = x + textX + textW;

            // Each gap check and closed-run check leaves one pixel out at its ends, where
            // anti-aliasing blends frame and background.
            for (int px = (int) std::ceil (gapStart) + 1; px < (int) std::floor (gapEnd) - 1; ++px)
                EXPECT_FALSE (frameAt (px)) << caption << ": open at x " << px;

            for (int px = juce::roundToInt (x + cs); px < (int) std::floor (gapStart) - 1; ++px)
                EXPECT_TRUE (frameAt (px)) << caption << ": closed before the caption at x " << px;

            for (int px = (int) std::ceil (gapEnd) + 1; px < juce::roundToInt (x + (float) w - 6.0f - cs); ++px)
                EXPECT_TRUE (frameAt (px)) << caption << ": closed after the caption at x " << px;

            // The caption in the plain face, inside the gap.
            const auto ink = pixelBounds (image, isInk);
            ASSERT_TRUE (ink.has_value()) << caption;
            // The caption's ink must lie wholly inside the gap.
            EXPECT_GE ((float) ink->getX(), gapStart);
            EXPECT_LE ((float) ink->getRight(), gapEnd);
            // The ink width may differ from the measured caption width by 0.15 of the font size, 3
            // px at scale 1.
            EXPECT_NEAR ((float) ink->getWidth(), stringWidth (font, caption), 0.15f * 20.0f * scale) << caption;
        }
}
