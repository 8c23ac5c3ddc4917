/*
 * Gives the editor a dark and a light colour scheme, plus font and drawing overrides that draw all
 * text in Ltc::UiFonts faces multiplied by the member scale. Label fonts are picked by the label's
 * component name, and icon-button fonts by the glyph the button shows. Toggles, group frames and
 * disabled text fields are drawn here instead of by the framework. This keeps captions in the
 * plain face, which covers Chinese, and keeps disabled fields outlined. textWidth measures one
 * line, and both the right-aligned toggle layout and the group caption's gap are built on it.
 */
#include "ui/EditorLookAndFeel.h"

#include <cmath>

// When dark is true this returns the first scheme; otherwise it returns the light one, with black
// text on grey and white.
juce::LookAndFeel_V4::ColourScheme editorColourScheme (bool dark)
{
    using C = juce::Colour;
    using Scheme = juce::LookAndFeel_V4::ColourScheme;

    // windowBackground, widgetBackground, menuBackground, outline, defaultText,
    // defaultFill, highlightedText, highlightedFill, menuText
    if (dark)
        return Scheme (C (0xff1a1a1a), C (0xff2a2a2a), C (0xff2a2a2a), C (0xff555555), C (0xffffffff),
                       C (0xff3a3a3a), C (0xffffffff), C (0xff4a4a4a), C (0xffffffff));

    return Scheme (C (0xffd8d8d8), C (0xffffffff), C (0xffffffff), C (0xff909090), C (0xff000000),
                   C (0xffe8e8e8), C (0xff000000), C (0xffdddddd), C (0xff000000));
}

namespace
{
    // Buttons with this name are icon buttons; their font and, for one glyph, their drawing are
    // handled specially below.
    const juce::String iconName ("icon");
    const juce::String sunGlyph (juce::CharPointer_UTF8 ("\xe2\x98\x80"));          // ☀
    const juce::String windowGlyph (juce::CharPointer_UTF8 ("\xe2\xa7\x89"));       // ⧉

    // The width the text takes on one line, spaces included, rounded up.
    float textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // Passing true counts trailing whitespace, so "A " measures wider than "A". The width is
        // then rounded up to a whole pixel.
        return std::ceil (glyphs.getBoundingBox (0, glyphs.getNumGlyphs(), true).getWidth());
    }
}

EditorLookAndFeel::EditorLookAndFeel() = default;
EditorLookAndFeel::~EditorLookAndFeel() = default;

juce::Font EditorLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto& name = label.getName();

    // Matched on the label's component name. Any other name falls through to the plain face at 20
    // * scale.
    if (name == "name")
        return Ltc::UiFonts::font (26.0f * scale, true);

    if (name == "timecode")
        return Ltc::UiFonts::font (48.0f * scale, true);

    if (name == "decoded" || name == "mtc")
        return Ltc::UiFonts::font (30.0f * scale, true);

    // Captions, status words, units and separators: plain, the only face
    // with Chinese.
    return Ltc::UiFonts::font (20.0f * scale);
}

juce::Font EditorLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Ltc::UiFonts::font (20.0f * scale);
}

juce::Font EditorLookAndFeel::getPopupMenuFont()
{
    return Ltc::UiFonts::font (20.0f * scale);
}

juce::Font EditorLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (button.getName() != iconName)
        return Ltc::UiFonts::font (20.0f * scale);

    // The glyphs differ in how much of the em they fill; these sizes make
    // them look alike.
    const auto text = button.getButtonText();
    // The icon size follows the button's height. At 40 pixels high, the sun glyph gets 24, the
    // window glyph 14, and any other glyph 34.
    const auto factor = text == sunGlyph ? 0.6f : text == windowGlyph ? 0.35f : 0.85f;
    return Ltc::UiFonts::iconFont (factor * (float) buttonHeight);
}

void EditorLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Only the window glyph on an icon button gets custom placement. Everything else goes to the
    // default drawing, including this glyph when it has no ink.
    if (button.getName() == iconName && button.getButtonText() == windowGlyph)
    {
        // Centred on its ink rather than on its advance and line height, which
        // leave this glyph visibly off-centre; then a little lower.
        juce::GlyphArrangement glyphs;
        // Laid out at the same 0.35 factor that getTextButtonFont uses, and with a practically
        // unlimited width so nothing is curtailed.
        glyphs.addCurtailedLineOfText (Ltc::UiFonts::iconFont (0.35f * (float) button.getHeight()),
                                       button.getButtonText(), 0.0f, 0.0f, 1.0e10f, false);
        // Passing false leaves whitespace out, so this box is the glyph's ink and not its advance.
        const auto ink = glyphs.getBoundingBox (0, glyphs.getNumGlyphs(), false);

        if (ink.getWidth() > 0.0f && ink.getHeight() > 0.0f)
        {
            const auto width = (float) button.getWidth();
            const auto height = (float) button.getHeight();
            // Moves the ink's centre onto the button's centre, then 4% of the height lower. For a
            // button 50 high whose ink is 20 high and starts at y = -18, dy = 2 + (15 + 18) = 35.
            const auto dx = (width - ink.getWidth()) * 0.5f - ink.getX();
            const auto dy = height * 0.04f + ((height - ink.getHeight()) * 0.5f - ink.getY());

            g.setColour (button.findColour (juce::TextButton::textColourOffId));
            glyphs.draw (g, juce::AffineTransform::translation (dx, dy));
            return;
        }
    }

    juce::LookAndFeel_V2::drawButtonText (g, button, false, false);
}

void EditorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                          bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The tick box grows with the font: 22 * scale on each side.
    const auto fontSize = 20.0f * scale;
    const auto tickWidth = fontSize * 1.1f;
    const auto font = Ltc::UiFonts::font (fontSize);

    auto tickX = 4.0f;
    auto textArea = button.getLocalBounds();
    auto justification = juce::Justification::centredLeft;

    if (button.getName() == "mtcOutput")
    {
        // Text flush right, its tick box just before it.
        tickX = ((float) button.getWidth() - textWidth (font, button.getButtonText())) - 10.0f - tickWidth;
        justification = juce::Justification::centredRight;
    }
    else
    {
        // Leaves room at the left for the tick box and a 10-pixel gap, and 2 pixels at the right
        // edge.
        textArea = textArea.withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2);
    }

    drawTickBox (g, button, tickX, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (font);

    // Set after the colour, so a disabled button's text is drawn at half that colour's opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    g.drawFittedText (button.getButtonText(), textArea, justification, 10);
}

void EditorLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                                   const juce::Justification& position, juce::GroupComponent& group)
{
    // The framework's frame, with the caption in the plain face: the bold one
    // has no Chinese.
    const auto textH = 20.0f * scale;
    const auto font = Ltc::UiFonts::font (textH);

    const auto x = 3.0f;
    // The frame's top edge sits at the caption's ascent less 3, so the line runs through the
    // caption's height instead of above it.
    const auto y = font.getAscent() - 3.0f;
    const auto w = juce::jmax (0.0f, (float) width - 6.0f);
    const auto h = juce::jmax (0.0f, (float) height - y - 3.0f);

    // The corner radius is 5, but never more than half the frame's width or height, so opposite
    // arcs cannot overlap.
    const auto cs = juce::jmin (5.0f, w * 0.5f, h * 0.5f);
    const auto cs2 = 2.0f * cs;

    // The caption gap is the text width plus 8, capped so the frame keeps both corners and 8
    // pixels of line. With w = 200 and cs = 5 the cap is 182. An empty caption leaves no gap.
    const auto textW = text.isEmpty() ? 0.0f
                                      : juce::jmin (textWidth (font, text) + 8.0f, juce::jmax (0.0f, w - cs2 - 8.0f));

    auto textX = cs + 4.0f;

    if (position.testFlags (juce::Justification::horizontallyCentred))
        textX = cs + (w - cs2 - textW) * 0.5f;
    else if (position.testFlags (juce::Justification::right))
        textX = w - cs - textW - 4.0f;

    using Maths = juce::MathConstants<float>;
    juce::Path p;
    // Starts at the gap's right end and runs clockwise round all four corners back to the gap's
    // left end, so the caption's stretch of the top line stays open.
    p.startNewSubPath (x + textX + textW, y);
    p.lineTo (x + w - cs, y);
    p.addArc (x + w - cs2, y, cs2, cs2, 0.0f, Maths::halfPi);
    p.lineTo (x + w, y + h - cs);
    p.addArc (x + w - cs2, y + h - cs2, cs2, cs2, Maths::halfPi, Maths::pi);
    p.lineTo (x + cs, y + h);
    p.addArc (x, y + h - cs2, cs2, cs2, Maths::pi, Maths::pi * 1.5f);
    p.lineTo (x, y + cs);
    p.addArc (x, y, cs2, cs2, Maths::pi * 1.5f, Maths::twoPi);
    p.lineTo (x + textX, y);

    // A disabled group draws both its frame and its caption at half their colours' alpha.
    const auto alpha = group.isEnabled() ? 1.0f : 0.5f;

    g.setColour (group.findColour (juce::GroupComponent::outlineColourId).withMultipliedAlpha (alpha));
    g.strokePath (p, juce::PathStrokeType (2.0f));

    g.setColour (group.findColour (juce::GroupComponent::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // The caption box starts at y = 0 and is as tall as the font size, centred over the open
    // stretch of the top line.
    g.drawText (text, juce::roundToInt (x + textX), 0, juce::roundToInt (textW), juce::roundToInt (textH),
                juce::Justification::centred, true);
}

void EditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& field)
{
    // The framework draws no outline round a disabled field; a disabled box or
    // button keeps its shape, and so does a disabled field.
    if (field.isEnabled())
    {
        juce::LookAndFeel_V4::drawTextEditorOutline (g, width, height, field);
        return;
    }

    // A disabled field gets a one-pixel rectangle in the plain outline colour.
    g.setColour (field.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height);
}
