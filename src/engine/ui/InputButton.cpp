/*
 * Mirrors pointer presses and script taps into the engine's input under the button's name, with
 * Set keeping pressed_ and the input in step. A pointer press lasts until pointer up; a tap lasts
 * until LateUpdate.
 */
#include "engine/ui/InputButton.h"

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEventData.h"

namespace th {

void InputButton::Set(bool down) {
    pressed_ = down;
    engine().input().SetKey(button, down);
}

void InputButton::Tap() {
    if (!isActiveAndEnabled()) return;
    Set(true);
    tapped_ = true;
}

void InputButton::OnPointerDown(const PointerEventData&) {
    // The finger takes over from a pending tap, which LateUpdate would otherwise release under it.
    tapped_ = false;
    Set(true);
}

void InputButton::OnPointerUp(const PointerEventData&) {
    if (pressed_) Set(false);
}

void InputButton::LateUpdate() {
    if (!tapped_) return;
    tapped_ = false;
    Set(false);
}

void InputButton::OnDisable() {
    tapped_ = false;
    if (pressed_) Set(false);
}

void InputButton::Register(TypeRegistry& types) {
    types.Register<InputButton>("InputButton")
        .Field("button", &InputButton::button)
        .State("pressed", &InputButton::pressed_)
        .Op("Tap", &InputButton::Tap);
}

}  // namespace th
