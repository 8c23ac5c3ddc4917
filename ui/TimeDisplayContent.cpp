/*
 * Draws the chosen time read-outs and holds the gear panel that edits them. Each paint rebuilds
 * the items from the processor's parameters and read-outs (buildItems), splits the area above any
 * open panel among them by weight (placeItems), and draws a caption and a width-fitted time in
 * each slot. A 10 Hz timer repaints and polls the language and theme, refreshing captions, colour
 * box names or colours when they change. The panel's toggles, sliders and colour boxes are bound
 * to host parameters by attachments made in the constructor after the controls are set up.
 */
#include "ui/TimeDisplayContent.h"

#include "engine/PluginProcessor.h"
#include "ui/EditorLookAndFeel.h"
#include "ui/EditorParameters.h"
#include "ui/Palette.h"
#include "ui/SliderTextGuard.h"

#include <cmath>

namespace
{
    namespace Ids = Ltc::ParamIds;
    namespace Params = Ltc::EditorParameters;

    // One read-out row: its two captions and the ids of its show, size and colour parameters.
    struct Row
    {
        const char* chinese;
        const char* english;
        const char* show;
        const char* size;
        const char* colour;
    };

    // Row order: generated, decoded LTC, decoded MTC, local time of day.
    const Row rows[TimeDisplayContent::numRows] = {
        { "生成时间", "Generate", Ids::showGenTime, Ids::sizeGenTime, Ids::genTimeColour },
        { "LTC 解码", "LTC Decode", Ids::showLtcTime, Ids::sizeLtcTime, Ids::ltcTimeColour },
        { "MTC 解码", "MTC Decode", Ids::showMtcTime, Ids::sizeMtcTime, Ids::mtcTimeColour },
        { "本机时间", "Local Time", Ids::showLocalTime, Ids::sizeLocalTime, Ids::localTimeColour },
    };

    // The open panel's height; less the two insets it leaves 148 px, which holds four 32 px rows
    // and three 4 px gaps (140 px).
    constexpr int panelHeight = 168;
    constexpr int panelInset = 10;
    constexpr int panelRowHeight = 32;
    constexpr int panelRowGap = 4;
    constexpr int toggleWidth = 108;
    constexpr int colourBoxWidth = 92;
    constexpr int controlGap = 6;

    // Shown for a decoded read-out that has no time to show.
    const juce::String noTime ("--:--:--:--");

    juce::String decodedText (bool valid, Ltc::PackedTimecode packed)
    {
        return valid ? Ltc::timecodeToString (Ltc::unpackTimecode (packed)) : noTime;
    }

    // Width of text on one line in font, whole pixels rounded up.
    int textWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement line;
        line.addLineOfText (font, text, 0.0f, 0.0f);
        // The bounding box counts whitespace, so spaces in the text add to the width.
        return (int) std::ceil (line.getBoundingBox (0, line.getNumGlyphs(), true).getWidth());
    }
}

TimeDisplayContent::TimeDisplayContent (TessmarLTCGeneratorAudioProcessor& p, bool dark)
    : processor (p), isDark (dark)
{
    setOpaque (true);
    setLookAndFeel (&laf);

    addAndMakeVisible (gearButton);
    gearButton.setButtonText (juce::String::fromUTF8 ("⚙"));
    gearButton.onClick = [this] { togglePanel(); };

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        // Added hidden: the panel starts closed, and togglePanel shows these controls.
        addChildComponent (showToggles[r]);
        addChildComponent (sizeSliders[r]);
        addChildComponent (colourBoxes[r]);

        auto& slider = sizeSliders[r];
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.5, 3.0, 0.05);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 52, 24);
    }

    // Runs before the attachments, so each colour box already has its items when its attachment
    // selects the parameter's current one.
    refreshColourCombos();

    auto& tree = processor.parameters;

    for (size_t r = 0; r < (size_t) numRows; ++r)
        showAttachments[r] = std::make_unique<ButtonAttachment> (tree, rows[r].show, showToggles[r]);

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        sizeAttachments[r] = std::make_unique<SliderAttachment> (tree, rows[r].size, sizeSliders[r]);
        // Typed "nan" would otherwise reach the saved state and squeeze every
        // other read-out to nothing.
        Ltc::acceptOnlyFiniteNumbers (sizeSliders[r]);
    }

    for (size_t r = 0; r < (size_t) numRows; ++r)
        colourAttachments[r] = std::make_unique<ComboBoxAttachment> (tree, rows[r].colour, colourBoxes[r]);

    updateCaptions();
    updateColours();

    // Records the language the captions were built for, so timerCallback acts only on a change.
    isChinese = Params::languageIsChinese (processor);

    // Ten times a second is enough for the local time's seconds and for picking up language and
    // theme changes.
    startTimerHz (10);
}

TimeDisplayContent::~TimeDisplayContent()
{
    stopTimer();
    // Detaches laf, so the component holds no pointer to it once the member is destroyed.
    setLookAndFeel (nullptr);
}

bool TimeDisplayContent::themeIsDark() const
{
    return Ltc::paramIsOn (processor.readParam (Ids::darkTheme));
}

void TimeDisplayContent::togglePanel()
{
    panelOpen = ! panelOpen;

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        showToggles[r].setVisible (panelOpen);
        sizeSliders[r].setVisible (panelOpen);
        colourBoxes[r].setVisible (panelOpen);
    }

    // Lays out the panel rows; the read-out area grows or shrinks with panelOpen, hence the
    // repaint.
    resized();
    repaint();
}

void TimeDisplayContent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The gear stays in the top-right corner whether the panel is open or not.
    gearButton.setBounds (w - 48, 8, 40, 32);

    if (! panelOpen)
        return;

    // The panel takes the bottom 168 px, or the whole height if that is less. At h = 240 it starts
    // at y = 82 with 148 px inside; at h = 100 it has 80 px, so the later rows get only what
    // removeFromTop has left, down to zero height.
    const int p = juce::jmin (h, panelHeight);
    auto panel = juce::Rectangle<int> (panelInset, h - p + panelInset,
                                       juce::jmax (0, w - 2 * panelInset), juce::jmax (0, p - 2 * panelInset));

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        if (r > 0)
            panel.removeFromTop (panelRowGap);

        auto row = panel.removeFromTop (panelRowHeight);
        showToggles[r].setBounds (row.removeFromLeft (toggleWidth));
        row.removeFromLeft (controlGap);
        colourBoxes[r].setBounds (row.removeFromLeft (colourBoxWidth));
        row.removeFromLeft (controlGap);
        sizeSliders[r].setBounds (row);
    }
}

std::vector<TimeDisplayContent::Item> TimeDisplayContent::buildItems() const
{
    const bool keepDecoded = Ltc::paramIsOn (processor.readParam (Ids::keepDecodedTime));
    // One snapshot of the read-outs serves every row.
    const auto readouts = processor.readReadouts();

    std::vector<Item> items;

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        // A hidden row adds no item, so it takes no height and adds nothing to the weight sum.
        if (! Ltc::paramIsOn (processor.readParam (rows[r].show)))
            continue;

        Item item;
        item.caption = captions[r];
        item.weight = processor.readParam (rows[r].size);
        item.colour = Ltc::Palette::colour (Ltc::paramToInt (processor.readParam (rows[r].colour)));

        switch (r)
        {
            case 0:  item.text = processor.getCurrentTimecodeString(); break;
            // With keepDecodedTime on, the last packed LTC time stays shown after lock is lost,
            // provided LTC has locked at least once.
            case 1:  item.text = decodedText (readouts.ltcLocked || (keepDecoded && readouts.ltcEverLocked), readouts.ltcPacked); break;
            // Only LTC keeps its last time: MTC shows what is arriving now.
            case 2:  item.text = decodedText (readouts.mtcValid, readouts.mtcPacked); break;
            // Local time has no frames field: hours, minutes and seconds only.
            default: item.text = juce::Time (juce::Time::currentTimeMillis()).formatted ("%H:%M:%S"); break;
        }

        items.push_back (item);
    }

    return items;
}

juce::Rectangle<int> TimeDisplayContent::readoutArea() const
{
    // With the panel open at h = 400, the read-outs get the top 232 px.
    const int h = getHeight() - (panelOpen ? juce::jmin (getHeight(), panelHeight) : 0);
    return { 0, 0, getWidth(), h };
}

std::vector<TimeDisplayContent::Placed> TimeDisplayContent::placeItems (const std::vector<Item>& items,
                                                                        juce::Rectangle<int> area)
{
    std::vector<Placed> placed;

    float sum = 0.0f;
    for (const auto& item : items)
        sum += item.weight;

    // Leaves 4 px on each side for the time text, and never less than 10 px.
    const int maxWidth = juce::jmax (10, area.getWidth() - 8);
    const int areaHeight = area.getHeight();
    int y = 0;

    for (size_t i = 0; i < items.size(); ++i)
    {
        Placed p;
        p.y = area.getY() + y;
        // The last slot takes what rounding left, so the heights add up to the area exactly:
        // weights 1, 1, 1 over 100 px give 33, 33 and 34.
        p.height = i + 1 == items.size() ? areaHeight - y
                                         : juce::roundToInt (items[i].weight * (float) areaHeight / sum);
        // The caption takes 16% of the slot, at least 14 px.
        p.captionHeight = juce::jmax (14, juce::roundToInt ((float) p.height * 0.16f));

        // The time starts at 62% of the slot, at least 16 px, and shrinks in proportion when its
        // bold text is wider than maxWidth: t = 62, w = 500, maxWidth = 392 gives about 48.6.
        float t = juce::jmax (16.0f, (float) p.height * 0.62f);
        const int w = textWidth (Ltc::UiFonts::font (t, true), items[i].text);

        if (w > maxWidth)
            t = t * (float) maxWidth / (float) w;

        p.timeHeight = t;
        placed.push_back (p);
        y += p.height;
    }

    return placed;
}

juce::String TimeDisplayContent::placeholderText() const
{
    return Params::languageIsChinese (processor) ? juce::String::fromUTF8 ("（未勾选任何时间项）")
                               : juce::String ("(No time selected)");
}

void TimeDisplayContent::paint (juce::Graphics& g)
{
    // The component is opaque, so the whole background is filled first.
    g.fillAll (juce::Colour (isDark ? 0xff1a1a1a : 0xffd8d8d8));

    const auto items = buildItems();
    const auto area = readoutArea();

    // With nothing shown, the placeholder is centred in the area above any open panel.
    if (items.empty())
    {
        g.setColour (captionColour);
        g.setFont (Ltc::UiFonts::font (22.0f));
        g.drawText (placeholderText(), area.toFloat(), juce::Justification::centred, false);
        return;
    }

    const auto placed = placeItems (items, area);
    const auto w = (float) area.getWidth();

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& p = placed[i];

        // Captions may be Chinese: the plain face is the one that has it.
        g.setColour (captionColour);
        g.setFont (Ltc::UiFonts::font ((float) p.captionHeight));
        // The caption strip sits at the top of the slot; the time is centred in the rest.
        g.drawText (items[i].caption, juce::Rectangle<float> (0.0f, (float) p.y, w, (float) p.captionHeight),
                    juce::Justification::centred, false);

        g.setColour (items[i].colour);
        g.setFont (Ltc::UiFonts::font (p.timeHeight, true));
        g.drawText (items[i].text,
                    juce::Rectangle<float> (0.0f, (float) (p.y + p.captionHeight), w,
                                            (float) juce::jmax (0, p.height - p.captionHeight)),
                    juce::Justification::centred, false);
    }
}

void TimeDisplayContent::timerCallback()
{
    // A language change rebuilds the captions and the colour boxes' entry names.
    if (const bool chinese = Params::languageIsChinese (processor); chinese != isChinese)
    {
        isChinese = chinese;
        updateCaptions();
        refreshColourCombos();
    }

    // A theme change recolours the controls and the captions.
    if (const bool dark = themeIsDark(); dark != isDark)
    {
        isDark = dark;
        updateColours();
    }

    // Repaints on every tick, since the times change between ticks.
    repaint();
}

void TimeDisplayContent::updateCaptions()
{
    const bool chinese = Params::languageIsChinese (processor);

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        // The Chinese literals are UTF-8 bytes, hence fromUTF8.
        captions[r] = chinese ? juce::String::fromUTF8 (rows[r].chinese) : juce::String (rows[r].english);

        if (showToggles[r].getButtonText() != captions[r])
            showToggles[r].setButtonText (captions[r]);
    }
}

void TimeDisplayContent::refreshColourCombos()
{
    const bool chinese = Params::languageIsChinese (processor);

    // Refilled without notification, so the attachments write nothing.
    for (auto& box : colourBoxes)
    {
        // The selection is kept by index, so it stays on the same entry only while both languages
        // list the palette in the same order.
        const int selected = box.getSelectedItemIndex();
        Ltc::Palette::fillComboBox (box, chinese);
        box.setSelectedItemIndex (selected, juce::dontSendNotification);
    }
}

void TimeDisplayContent::updateColours()
{
    // The scheme covers the framework's own parts; the explicit colours below cover the panel
    // controls.
    laf.setColourScheme (editorColourScheme (isDark));

    textColour = juce::Colour (isDark ? 0xffffffff : 0xff000000);
    // captionColour draws the read-out captions and the placeholder; textColour draws the panel
    // controls.
    captionColour = juce::Colour (isDark ? 0xff9a9a9a : 0xff666666);

    const juce::Colour track (isDark ? 0xff888888 : 0xff555555);
    const juce::Colour boxOutline (isDark ? 0xff555555 : 0xff909090);

    for (size_t r = 0; r < (size_t) numRows; ++r)
    {
        showToggles[r].setColour (juce::ToggleButton::textColourId, textColour);
        showToggles[r].setColour (juce::ToggleButton::tickColourId, textColour);

        auto& slider = sizeSliders[r];
        slider.setColour (juce::Slider::textBoxTextColourId, textColour);
        slider.setColour (juce::Slider::thumbColourId, textColour);
        slider.setColour (juce::Slider::trackColourId, track);
        slider.setColour (juce::Slider::textBoxOutlineColourId, boxOutline);

        colourBoxes[r].setColour (juce::ComboBox::textColourId, textColour);
    }

    // Controls that copy scheme colours into their parts (a slider's text
    // box, a colour box's label) take the new scheme now.
    sendLookAndFeelChange();
}
