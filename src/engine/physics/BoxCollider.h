#pragma once
// A box collider: `size` in metres along the entity's axes, scaled with the entity.

#include "engine/physics/Collider.h"

namespace th {

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};

    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
