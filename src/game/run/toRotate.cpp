/*
 * Drag events just raise a flag; the torque is applied in the physics step, and the release is
 * polled in Update, so it needs no event on this collider.
 */
#include "game/run/toRotate.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"

namespace th {

void toRotate::OnPointerDrag(const PointerEventData&) {
    dragging = true;
}

void toRotate::Update() {
    if (engine().input().GetMouseButtonUp(0)) dragging = false;
}

void toRotate::FixedUpdate() {
    if (!dragging || !rb) return;
    // A rotationspeed of 10 and a movement of 0.5 give a torque of -5 about the y axis.
    rb->AddTorque(Vec3(0, -1, 0) * engine().input().GetAxis("Mouse X") * rotationspeed);
}

void toRotate::Register(TypeRegistry& types) {
    types.Register<toRotate>("toRotate")
        .Field("rotationspeed", &toRotate::rotationspeed)
        .State("dragging", &toRotate::dragging)
        .Field("rb", &toRotate::rb);
}

}  // namespace th
