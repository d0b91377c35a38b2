/*
 * Edits a line of UTF-8 text, limited in characters rather than bytes, and mirrors it into its
 * label and placeholder. InsertText and DeleteBackward go through SetText, which raises
 * onValueChanged. Focus is held both in focused_ and in the scene's UiEventSystem, so activating
 * and ending an edit update the two together.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Scene.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEventSystem.h"

namespace th {

namespace {
bool IsContinuation(char c) {
    // UTF-8 bytes after a character's first have the form 10xxxxxx: "ş" is C5 9F, and only 9F
    // matches.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

size_t InputField::CountCharacters(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::string InputField::FirstCharacters(std::string_view utf8, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuation(utf8[i])) continue;
        // Cutting where the next character starts never splits one: "aşk" with a count of 2 stops
        // at byte 3 and gives "aş".
        if (seen == count) return std::string(utf8.substr(0, i));
        ++seen;
    }
    return std::string(utf8);
}

std::string InputField::Limited(const std::string& text) const {
    if (characterLimit_ <= 0) return text;
    return FirstCharacters(text, static_cast<size_t>(characterLimit_));
}

void InputField::SetText(const std::string& text) {
    std::string next = Limited(text);
    // Comparing after the limit means typing into a full field raises no event: with a limit of 3,
    // "abc" plus "d" is still "abc".
    if (next == text_) return;
    text_ = std::move(next);
    ShowText();
    onValueChanged.Invoke(*this, text_);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    text_ = Limited(text);
    ShowText();
}

void InputField::InsertText(const std::string& typed) {
    SetText(text_ + typed);
}

void InputField::DeleteBackward() {
    size_t n = CountCharacters(text_);
    if (n > 0) SetText(FirstCharacters(text_, n - 1));
}

void InputField::SetPlaceholder(Ref<Text> label) {
    placeholder_ = std::move(label);
    ShowText();
}

void InputField::SetTextComponent(Ref<Text> label) {
    textComponent_ = std::move(label);
    ShowText();
}

void InputField::SetCharacterLimit(int32_t limit) {
    // Zero stands for no limit, and negative limits are stored as zero. Text already too long is
    // then cut without an event.
    characterLimit_ = limit < 0 ? 0 : limit;
    text_ = Limited(text_);
    ShowText();
}

void InputField::ShowText() {
    if (Text* p = placeholder_.Get()) p->SetEnabled(text_.empty());
    if (Text* t = textComponent_.Get()) t->text = text_;
}

void InputField::ActivateInputField() {
    if (focused_ || !interactable || !isActiveAndEnabled()) return;
    focused_ = true;
    scene().Service<UiEventSystem>().SetFocusedInput(this);
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before onEndEdit runs, so a binding that ends the edit again returns at once, and
    // one that activates the field can take focus anew.
    focused_ = false;
    if (auto* events = scene().FindService<UiEventSystem>())
        if (events->focusedInput() == this) events->SetFocusedInput(nullptr);
    onEndEdit.Invoke(*this, text_);
}

void InputField::OnDisable() {
    // Hidden mid-edit: the edit is dropped, not submitted.
    if (!focused_) return;
    focused_ = false;
    if (auto* events = scene().FindService<UiEventSystem>())
        if (events->focusedInput() == this) events->SetFocusedInput(nullptr);
}

void InputField::OnPointerClick(const PointerEventData& data) {
    if (data.button == 0) ActivateInputField();
}

void InputField::Register(TypeRegistry& types) {
    // Writing the text property raises no event; the SetText op does when the text changes.
    types.Register<InputField>("InputField")
        .Field("interactable", &InputField::interactable)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Property("text", &InputField::text, &InputField::SetTextWithoutNotify)
        .Property("placeholder", &InputField::placeholder, &InputField::SetPlaceholder)
        .Property("textComponent", &InputField::textComponent, &InputField::SetTextComponent)
        .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
        .Op("SetText", &InputField::SetText)
        .Describe([](const InputField& f, Json& j) {
            j["text"] = f.text();
            j["interactable"] = f.interactable;
        });
}

}  // namespace th
