/*
 * Acts on widgets directly, without a pointer event: PressButton tries Button, then Toggle, then
 * InputButton and uses the first it finds, while TypeInto resolves its target to an InputField
 * through InputOf. Both return false when input is blocked or the widget is unavailable, and throw
 * only when no suitable component exists.
 */
#include "engine/ui/UiScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputButton.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace th {

bool PressButton(Entity& widget) {
    // Nothing on screen can be pressed while something covers the game (Input::SetBlocked).
    if (widget.scene().engine().input().blocked()) return false;
    if (auto* b = widget.GetComponent<Button>()) {
        if (!b->IsClickable()) return false;
        b->Click();
        return true;
    }
    if (auto* t = widget.GetComponent<Toggle>()) {
        if (!t->interactable || !t->isActiveAndEnabled()) return false;
        t->SetIsOn(!t->isOn());
        return true;
    }
    if (auto* h = widget.GetComponent<InputButton>()) {
        if (!h->isActiveAndEnabled()) return false;
        h->Tap();
        return true;
    }
    throw DataError("'" + widget.Path() + "' has no Button, Toggle or InputButton to press");
}

namespace {
InputField* InputOf(Entity& target) {
    if (auto* f = target.GetComponent<InputField>()) return f;
    Text* label = target.GetComponent<Text>();
    if (!label) return nullptr;
    // A label holds no link to its input, so the scene's inputs are searched for one that refers
    // to it.
    for (InputField* f : target.scene().FindObjectsOfType<InputField>(true))
        if (f->placeholder().Is(label) || f->textComponent().Is(label)) return f;
    return nullptr;
}
}  // namespace

bool TypeInto(Entity& target, const std::string& text) {
    InputField* f = InputOf(target);
    if (!f) throw DataError("'" + target.Path() + "' is not a text input nor a label of one");
    if (target.scene().engine().input().blocked()) return false;
    if (!f->interactable || !f->isActiveAndEnabled()) return false;
    // The text is set between activation and deactivation, so the change falls inside an edit that
    // is then ended.
    f->ActivateInputField();
    f->SetText(text);
    f->DeactivateInputField();
    return true;
}

}  // namespace th
