#pragma once
// A single-line text input. Its text is mirrored into `textComponent` (the label that shows it), and its
// `placeholder` label is enabled exactly while the text is empty: code that asks "is the field empty?"
// may read the placeholder's enabled flag. `characterLimit` counts characters (UTF-8 code points, so
// "ğ" is one), 0 meaning no limit; longer text is cut at the limit. Every change of the text raises
// `onValueChanged`, the end of an edit (the player leaves the field) `onEndEdit`; bindings without "arg"
// receive the text.
//
// A click focuses the field for typing; the window hands typed text to the focused field (InsertText,
// DeleteBackward); a press anywhere else ends the edit.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace th {

class Text;
class TypeRegistry;

class InputField : public Component {
public:
    bool interactable = true;
    StringEvent onValueChanged;
    StringEvent onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text as typed (cut at the limit); raises onValueChanged when it changed.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);
    // Adds typed text at the end, up to the limit.
    void InsertText(const std::string& typed);
    // Removes the last character.
    void DeleteBackward();

    const Ref<Text>& placeholder() const { return placeholder_; }
    void SetPlaceholder(Ref<Text> label);
    const Ref<Text>& textComponent() const { return textComponent_; }
    void SetTextComponent(Ref<Text> label);
    int32_t characterLimit() const { return characterLimit_; }
    // Negative limits count as none. Text already longer is cut, without an event.
    void SetCharacterLimit(int32_t limit);

    bool isFocused() const { return focused_; }
    // Focuses the field for typing (a click on it does this).
    void ActivateInputField();
    // Ends the edit: raises onEndEdit with the text.
    void DeactivateInputField();

    // Number of characters (code points) in UTF-8 text; stray continuation bytes are not counted.
    static size_t CountCharacters(std::string_view utf8);
    // The first `count` characters.
    static std::string FirstCharacters(std::string_view utf8, size_t count);

    void Awake() override { ShowText(); }
    void OnDisable() override;
    bool TakesPointer() const override { return true; }
    void OnPointerClick(const PointerEventData& data) override;

    static void Register(TypeRegistry& types);

private:
    friend class UiEventSystem;
    std::string Limited(const std::string& text) const;
    void ShowText();

    std::string text_;
    Ref<Text> placeholder_;
    Ref<Text> textComponent_;
    int32_t characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace th
