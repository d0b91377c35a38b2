/*
 * Pointer drags add to a clamped angle, and Update turns it back towards zero while the wheel is
 * not held, then writes it to the entity's rotation. value() scales the same angle for steering.
 */
#include "engine/vehicle/SteeringWheelControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEventData.h"

namespace th {

float SteeringWheelControl::value() const {
    return maxAngle > 0 ? Clamp(angle_ / maxAngle, -1, 1) : 0.0f;
}

void SteeringWheelControl::OnPointerDown(const PointerEventData&) {
    held_ = true;
}

void SteeringWheelControl::OnPointerDrag(const PointerEventData& data) {
    held_ = true;
    // A drag of 100 pixels at 0.6 adds 60 degrees. Movement past the lock is dropped, so dragging
    // back turns the wheel at once.
    angle_ = Clamp(angle_ + data.delta.x * degreesPerPixel, -maxAngle, maxAngle);
}

void SteeringWheelControl::OnPointerUp(const PointerEventData&) {
    held_ = false;
}

void SteeringWheelControl::Update() {
    if (!held_) {
        float step = returnSpeed * engine().time().deltaTime;
        // Snapping to zero within one step prevents swinging about the middle: with a step of 6,
        // -20 becomes -14 and 4 becomes 0.
        angle_ = std::fabs(angle_) <= step ? 0 : angle_ - step * (angle_ > 0 ? 1.0f : -1.0f);
    }
    // Screen z points into the screen; a clockwise turn is a negative turn about it.
    transform().SetLocalRotation(Quat::Euler(0, 0, -angle_));
}

void SteeringWheelControl::Register(TypeRegistry& types) {
    types.Register<SteeringWheelControl>("SteeringWheelControl")
        .Field("maxAngle", &SteeringWheelControl::maxAngle)
        .Field("degreesPerPixel", &SteeringWheelControl::degreesPerPixel)
        .Field("returnSpeed", &SteeringWheelControl::returnSpeed)
        .State("angle", &SteeringWheelControl::angle_)
        .State("held", &SteeringWheelControl::held_);
}

}  // namespace th
