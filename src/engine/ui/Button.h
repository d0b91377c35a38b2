#pragma once
// A push button. A click (pointer pressed and released on it with the primary button, or PressButton
// from a script) runs the `onClick` bindings in order, but only while the button is interactable and
// enabled on an active entity. A button that is not interactable still takes the pointer, so that what
// lies below it is not clicked through it.

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace th {

class TypeRegistry;

class Button : public Component {
public:
    bool interactable = true;
    ClickEvent onClick;

    // Interactable, enabled and on an active entity.
    bool IsClickable() const { return interactable && isActiveAndEnabled(); }
    // Runs onClick when clickable; does nothing otherwise.
    void Click();

    bool TakesPointer() const override { return true; }
    void OnPointerClick(const PointerEventData& data) override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
