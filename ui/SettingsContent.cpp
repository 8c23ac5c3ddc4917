/*
 * Builds the settings window's content: the language, the two read-out colours, keeping the last
 * decoded time, and the MTC MIDI input and output devices. Every choice goes to the processor:
 * through setParameter for parameters, or through setMtcInputDevice and setMtcOutputDevice for
 * devices, using identifiers held in lists parallel to the device boxes. Language and colour
 * choices then call onSettingsChanged so the owner can re-caption and re-colour itself. A 6 Hz
 * timer polls the language and dark-theme parameters and refreshes this panel when either was
 * changed elsewhere. resized places the rows at fixed pixel positions and forces the height to
 * contentHeight.
 */
#include "ui/SettingsContent.h"

#include "engine/PluginProcessor.h"
#include "ui/EditorParameters.h"
#include "ui/Palette.h"
#include "ui/SettingsLAF.h"

namespace
{
    namespace Ids = Ltc::ParamIds;
    namespace Params = Ltc::EditorParameters;

    juce::String text (bool chinese, const char* zh, const char* en)
    {
        return chinese ? juce::String::fromUTF8 (zh) : juce::String (en);
    }

    // The rows start at 34 and are 38 px apart, each 30 high, so the last one ends at 254 and the
    // height leaves a margin below it.
    constexpr int contentHeight = 272;
    constexpr int captionWidth = 180;
    // 6 px margin plus captionWidth 180 plus 6 px gap; resized gives the column w - 200, which
    // leaves 8 px at the right.
    constexpr int rightColumnX = 192;
    constexpr int rowHeight = 30;
}

SettingsContent::SettingsContent (TessmarLTCGeneratorAudioProcessor& p, bool dark, SettingsLAF& l,
                                  std::function<void()> callback)
    : laf (l), processor (p), isDark (dark), onSettingsChanged (std::move (callback))
{
    // Opaque because paint fills every pixel with the background.
    setOpaque (true);
    // laf is held by reference and must outlive this component; the destructor detaches it before
    // it goes.
    setLookAndFeel (&laf);
    laf.setScheme (isDark);

    const bool chinese = Params::languageIsChinese (processor);

    // Written once: the version line stays in the language the window opened in.
    addAndMakeVisible (versionLabel);
    versionLabel.setText (text (chinese, "当前版本：", "Version: ") + JucePlugin_VersionString, juce::dontSendNotification);

    addAndMakeVisible (languageLabel);
    addAndMakeVisible (languageBox);
    // Item index 0 is English and index 1 is Chinese; the language parameter stores that index,
    // read here and written back in languageChosen.
    languageBox.addItem ("English", 1);
    languageBox.addItem (juce::String::fromUTF8 ("简体中文"), 2);
    // Set quietly, so building the box writes no parameter.
    languageBox.setSelectedItemIndex (Ltc::paramToInt (processor.readParam (Ids::language)), juce::dontSendNotification);
    languageBox.onChange = [this] { languageChosen(); };

    addAndMakeVisible (timecodeColourLabel);
    addAndMakeVisible (timecodeColourBox);
    addAndMakeVisible (decodeColourLabel);
    addAndMakeVisible (decodeColourBox);
    // The boxes are filled before they are selected, since selecting an index in an empty box does
    // nothing.
    refreshColourCombos();
    timecodeColourBox.setSelectedItemIndex (Ltc::paramToInt (processor.readParam (Ids::timecodeColour)), juce::dontSendNotification);
    decodeColourBox.setSelectedItemIndex (Ltc::paramToInt (processor.readParam (Ids::decodeTimeColour)), juce::dontSendNotification);
    timecodeColourBox.onChange = [this] { colourChosen (Ids::timecodeColour, timecodeColourBox); };
    decodeColourBox.onChange = [this] { colourChosen (Ids::decodeTimeColour, decodeColourBox); };

    addAndMakeVisible (keepDecodedToggle);
    keepDecodedToggle.setToggleState (Ltc::paramIsOn (processor.readParam (Ids::keepDecodedTime)), juce::dontSendNotification);
    keepDecodedToggle.onClick = [this]
    {
        // The parameter takes 1 for on and 0 for off.
        setParameter (Ids::keepDecodedTime, keepDecodedToggle.getToggleState() ? 1.0f : 0.0f);
    };

    addAndMakeVisible (midiInLabel);
    addAndMakeVisible (midiInBox);
    addAndMakeVisible (midiOutLabel);
    addAndMakeVisible (midiOutBox);
    // Fills the boxes and the id lists before onChange is wired, so filling them calls no
    // deviceChosen.
    refreshMtcDeviceCombos();
    midiInBox.onChange = [this] { deviceChosen (midiInBox, midiInIds, true); };
    midiOutBox.onChange = [this] { deviceChosen (midiOutBox, midiOutIds, false); };

    updateLanguage();
    updateColours();

    // The cached language the timer compares against; set only after the captions are written.
    isChinese = Params::languageIsChinese (processor);

    startTimerHz (6);
}

SettingsContent::~SettingsContent()
{
    // Stopped first so no poll runs while the component is being torn down.
    stopTimer();
    setLookAndFeel (nullptr);
}

void SettingsContent::setParameter (const char* parameterId, float rawValue)
{
    // Through the parameter, not the tree's value object: the tree copies
    // parameter values in only now and then, so its value object may still
    // hold the value the user picks again after a change made elsewhere, and
    // would drop the write.
    Params::setValue (processor, parameterId, rawValue);
}

void SettingsContent::languageChosen()
{
    // The selected index is the raw parameter value; choosing the Chinese item writes 1.0f.
    setParameter (Ids::language, (float) languageBox.getSelectedItemIndex());
    isChinese = Params::languageIsChinese (processor);
    updateLanguage();

    // The callback is optional; an empty one is skipped.
    if (onSettingsChanged)
        onSettingsChanged();
}

void SettingsContent::colourChosen (const char* parameterId, const juce::ComboBox& box)
{
    setParameter (parameterId, (float) box.getSelectedItemIndex());

    if (onSettingsChanged)
        onSettingsChanged();
}

void SettingsContent::deviceChosen (const juce::ComboBox& box, const juce::StringArray& ids, bool input)
{
    // Item id 1 is "none"; a device's id is its position in the list plus 2.
    const int k = box.getSelectedId();
    // Example: id 4 gives ids[2], the third device listed. The none item (id 1) and an empty
    // selection (id 0) both give an empty identifier.
    const auto identifier = k >= 2 ? ids[k - 2] : juce::String();

    if (input)
        processor.setMtcInputDevice (identifier);
    else
        processor.setMtcOutputDevice (identifier);
}

void SettingsContent::updateLanguage()
{
    const bool chinese = Params::languageIsChinese (processor);

    languageLabel.setText (text (chinese, "语言", "Language"), juce::dontSendNotification);
    timecodeColourLabel.setText (text (chinese, "生成时间颜色", "Generate Colour"), juce::dontSendNotification);
    decodeColourLabel.setText (text (chinese, "解码时间颜色", "Decode Colour"), juce::dontSendNotification);
    midiInLabel.setText (text (chinese, "MIDI 输入设备", "MIDI Input Device"), juce::dontSendNotification);
    midiOutLabel.setText (text (chinese, "MIDI 输出设备", "MIDI Output Device"), juce::dontSendNotification);
    keepDecodedToggle.setButtonText (text (chinese, "保持解码最后时间", "Keep Last Decoded Time"));

    // The boxes are refilled so their item texts switch language too.
    refreshColourCombos();
    refreshMtcDeviceCombos();
}

void SettingsContent::refreshColourCombos()
{
    const bool chinese = Params::languageIsChinese (processor);

    // Each box keeps its colour through the refill; no notification, so no
    // parameter is written.
    for (auto* box : { &timecodeColourBox, &decodeColourBox })
    {
        // An empty box reports index -1, which clamps to 0; the constructor then sets the real
        // selection right after its first refill.
        const int selected = juce::jlimit (0, Ltc::Palette::numColours - 1, box->getSelectedItemIndex());
        Ltc::Palette::fillComboBox (*box, chinese);
        box->setSelectedItemIndex (selected, juce::dontSendNotification);
    }
}

void SettingsContent::refreshMtcDeviceCombos()
{
    const auto noneText = text (Params::languageIsChinese (processor), "无", "None");

    populateDeviceCombo (midiInBox, midiInIds, processor.listMidiInputDevices(),
                         processor.getMtcInputDeviceId(), noneText);
    populateDeviceCombo (midiOutBox, midiOutIds, processor.listMidiOutputDevices(),
                         processor.getMtcOutputDeviceId(), noneText);
}

void SettingsContent::populateDeviceCombo (juce::ComboBox& box, juce::StringArray& ids,
                                           const juce::Array<juce::MidiDeviceInfo>& devices,
                                           const juce::String& currentId, const juce::String& noneText)
{
    // Cleared quietly, so emptying the box does not fire onChange and write none as the chosen
    // device.
    box.clear (juce::dontSendNotification);
    ids.clear();

    box.addItem (noneText, 1);
    // The none item stays selected when no listed device matches the stored identifier.
    int selected = 1;

    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);
        ids.add (device.identifier);

        // A nameless device gets no item but keeps its position, so the ids
        // of the devices after it still match their identifiers.
        if (device.name.isNotEmpty())
            box.addItem (device.name, i + 2);

        if (device.identifier == currentId)
            selected = i + 2;
    }

    box.setSelectedId (selected, juce::dontSendNotification);
}

void SettingsContent::updateColours()
{
    // The scheme is set before the per-control colours, which override it.
    laf.setScheme (isDark);

    const juce::Colour textColour (isDark ? 0xffffffff : 0xff000000);

    for (auto* label : { &versionLabel, &languageLabel, &timecodeColourLabel, &decodeColourLabel, &midiInLabel, &midiOutLabel })
    {
        label->setColour (juce::Label::textColourId, textColour);
        // Transparent, so the labels show the panel's background.
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    }

    keepDecodedToggle.setColour (juce::ToggleButton::textColourId, textColour);
    keepDecodedToggle.setColour (juce::ToggleButton::tickColourId, textColour);

    for (auto* box : { &languageBox, &timecodeColourBox, &decodeColourBox, &midiInBox, &midiOutBox })
        box->setColour (juce::ComboBox::textColourId, textColour);

    // The boxes copy scheme colours into their labels: give them the new scheme.
    sendLookAndFeelChange();
    repaint();
}

void SettingsContent::paint (juce::Graphics& g)
{
    g.fillAll (laf.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::windowBackground));
}

void SettingsContent::resized()
{
    const int w = getWidth();
    const int rightWidth = w - 200;

    versionLabel.setBounds (6, 6, w - 12, 24);
    languageLabel.setBounds (6, 34, captionWidth, rowHeight);
    languageBox.setBounds (rightColumnX, 34, rightWidth, rowHeight);
    timecodeColourLabel.setBounds (6, 72, captionWidth, rowHeight);
    timecodeColourBox.setBounds (rightColumnX, 72, rightWidth, rowHeight);
    decodeColourLabel.setBounds (6, 110, captionWidth, rowHeight);
    decodeColourBox.setBounds (rightColumnX, 110, rightWidth, rowHeight);
    keepDecodedToggle.setBounds (6, 148, w - 12, rowHeight);
    midiInLabel.setBounds (6, 186, captionWidth, rowHeight);
    midiInBox.setBounds (rightColumnX, 186, rightWidth, rowHeight);
    midiOutLabel.setBounds (6, 224, captionWidth, rowHeight);
    midiOutBox.setBounds (rightColumnX, 224, rightWidth, rowHeight);

    // Only the height is forced: once it is already contentHeight, setSize changes nothing and
    // resized is not called again.
    setSize (w, contentHeight);
}

void SettingsContent::timerCallback()
{
    // Work happens only on a change, so a steady language costs one comparison per tick.
    if (const bool chinese = Params::languageIsChinese (processor); chinese != isChinese)
    {
        isChinese = chinese;
        updateLanguage();
    }

    // Same pattern for the theme: re-colour only when the parameter differs from the cached
    // isDark.
    if (const bool dark = Ltc::paramIsOn (processor.readParam (Ids::darkTheme)); dark != isDark)
    {
        isDark = dark;
        updateColours();
    }
}
