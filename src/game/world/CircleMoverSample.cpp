/*
 * Carries steering from the frame loop to the physics loop in one stored torque, on a body looked
 * up once at start; without that body the physics step does nothing.
 */
#include "game/world/CircleMoverSample.h"

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody2D.h"

namespace th {

void CircleMoverSample::Start() {
    rb = RefTo(entity().GetComponent<Rigidbody2D>());
}

void CircleMoverSample::Update() {
    // At full input, moveSpeed 150 and a frame of 0.02 s give a torque of 3.
    torque = engine().input().GetAxis("Horizontal") * moveSpeed * engine().time().deltaTime;
}

void CircleMoverSample::FixedUpdate() {
    if (rb) rb->AddTorque(-torque);
}

void CircleMoverSample::Register(TypeRegistry& types) {
    types.Register<CircleMoverSample>("CircleMoverSample")
        .Field("moveSpeed", &CircleMoverSample::moveSpeed)
        .State("torque", &CircleMoverSample::torque)
        .State("rb", &CircleMoverSample::rb);
}

}  // namespace th
