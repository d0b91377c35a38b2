#pragma once
// A rolling body in the two-dimensional physics world, driven by the "Horizontal" axis: each frame works
// out a torque from the axis and the frame time, and every physics step until the next frame applies
// it, negated, so that positive input turns the body clockwise (it rolls to the right).

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Rigidbody2D;

class CircleMoverSample : public Component {
public:
    // Torque per unit of input and second.
    float moveSpeed = 150;
    // The torque worked out in the last frame.
    float torque = 0;
    // The body on the own entity, found at start.
    Ref<Rigidbody2D> rb;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
