#pragma once
// A cylinder collider: `height` metres along the axis `direction` (0 = x, 1 = y, 2 = z), `radius` across
// it, scaled with the entity. Logs use it along z.

#include "engine/physics/Collider.h"

namespace th {

class CylinderCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int32_t direction = 1;

    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
