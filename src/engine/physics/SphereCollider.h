#pragma once
// A sphere collider of `radius` metres, scaled by the largest axis of the entity's scale.

#include "engine/physics/Collider.h"

namespace th {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
