/*
 * Runs a button's click bindings for the pointer and for the Click op alike; both pass through
 * Click, which holds the clickable check.
 */
#include "engine/ui/Button.h"

#include "engine/ui/PointerEventData.h"

namespace th {

void Button::Click() {
    if (!IsClickable()) return;
    onClick.Invoke(*this);
}

void Button::OnPointerClick(const PointerEventData& data) {
    if (data.button == 0) Click();
}

void Button::Register(TypeRegistry& types) {
    types.Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Op("Click", &Button::Click)
        .Describe([](const Button& b, Json& j) { j["interactable"] = b.interactable; });
}

}  // namespace th
