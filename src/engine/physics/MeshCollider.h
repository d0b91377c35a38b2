#pragma once
// A convex mesh collider: the convex hull of `points` (metres, in the entity's axes, scaled with it).
// Concave meshes are not supported; build them from several convex colliders on child entities.

#include <vector>

#include "engine/physics/Collider.h"

namespace th {

class MeshCollider : public Collider {
public:
    std::vector<Vec3> points;

    // A hull of fewer than four points is reported once and replaced by a 1 m box.
    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3& scale) const override;

    static void Register(TypeRegistry& types);

private:
    mutable bool warned_ = false;
};

}  // namespace th
