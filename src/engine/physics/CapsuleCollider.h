#pragma once
// A capsule collider: `height` is the whole length including the round ends (metres), along the axis
// `direction` (0 = x, 1 = y, 2 = z); the radius scales with the larger of the other two axes' scale.

#include "engine/physics/Collider.h"

namespace th {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int32_t direction = 1;

    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
