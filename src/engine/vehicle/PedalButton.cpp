/*
 * Pointer down and up events set and clear one flag, which stays set between them for other code
 * to poll.
 */
#include "engine/vehicle/PedalButton.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerEventData.h"

namespace th {

void PedalButton::OnPointerDown(const PointerEventData&) {
    pressed_ = true;
}

void PedalButton::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void PedalButton::Register(TypeRegistry& types) {
    types.Register<PedalButton>("PedalButton").State("pressed", &PedalButton::pressed_);
}

}  // namespace th
