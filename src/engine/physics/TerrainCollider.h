#pragma once
// Makes the Terrain on the same entity solid: a heightfield following the terrain's samples.

#include "engine/physics/Collider.h"

namespace th {

class TerrainCollider : public Collider {
public:
    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3&) const override { return 0; }
    Vec3 ShapeOffset(const Vec3& scale) const override;

    static void Register(TypeRegistry& types);

private:
    mutable bool warned_ = false;
};

}  // namespace th
