#pragma once

// An editor opened on a fresh processor in a quiet home, its controls in
// reach, and the user's gestures as the framework delivers them.

#include "support/EditorTestAccess.h"
#include "support/UiTestSupport.h"

#include <memory>

namespace TestSupport
{

class EditorFixture : public UiFixture
{
protected:
    void TearDown() override
    {
        closeEditor();
        UiFixture::TearDown();
    }

    // Opens the processor's editor (after any parameters the test set first).
    EditorTestAccess& open()
    {
        closeEditor();
        editor = openEditor();
        editorAccess = std::make_unique<EditorTestAccess> (*editor);
        return *editorAccess;
    }

    void closeEditor()
    {
        editorAccess.reset();
        editor.reset();
    }

    // A processor of another wrapper in place of the fixture's one.
    void useWrapper (juce::AudioProcessor::WrapperType wrapper)
    {
        closeEditor();
        processor = makeProcessor (wrapper);
    }

    float param (const char* id) const { return processor->readParam (id); }
    void set (const char* id, float rawValue) { setParam (*processor, id, rawValue); }

    // A click: the framework delivers it asynchronously.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        flushMessages();
    }

    // The user's typing replaces the field's text, through its input filter.
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.setText ({}, juce::dontSendNotification);
        field.insertTextAtCaret (text);
    }

    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        flushMessages();
    }

    static void loseFocus (juce::TextEditor& field)
    {
        field.focusLost (juce::Component::focusChangedDirectly);
        flushMessages();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorTestAccess> editorAccess;
};

} // namespace TestSupport
