/*
 * Turns its entity by rate times frame time: 90 degrees per second over 0.02 s gives 1.8 degrees.
 */
#include "game/world/RotateCamera.h"

#include "engine/core/Engine.h"

namespace th {

void RotateCamera::Update() {
    transform().Rotate(Vec3(0, float(hız) * engine().time().deltaTime, 0), Space::Self);
}

void RotateCamera::Register(TypeRegistry& types) {
    types.Register<RotateCamera>("RotateCamera").Field("hız", &RotateCamera::hız);
}

}  // namespace th
