#pragma once
// Lets the player spin a body by dragging a finger across its collider: while the drag lasts, every
// physics step adds a torque about the vertical axis in proportion to the horizontal pointer movement.
// Releasing the pointer anywhere ends the drag; the body then slows down by its own angular damping.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Rigidbody;

class toRotate : public Component {
public:
    // Torque per unit of horizontal pointer movement ("Mouse X").
    float rotationspeed = 0;
    // The body that is spun.
    Ref<Rigidbody> rb;

    void OnPointerDrag(const PointerEventData& data) override;
    void Update() override;
    void FixedUpdate() override;

    static void Register(TypeRegistry& types);

private:
    bool dragging = false;
};

}  // namespace th
