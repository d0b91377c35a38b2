/*
 * Gives a sphere its collision shape and its volume, both from one scaled radius so that they
 * agree.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace th {

namespace {
// Radius 0.5 at scale (1, 2, 3) gives 1.5; a zero or negative product becomes 5 mm.
float ScaledRadius(float r, const Vec3& s) {
    return std::max(0.005f, r * std::max(s.x, std::max(s.y, s.z)));
}
}  // namespace

ColliderShape SphereCollider::Shape(const Vec3& scale) const {
    return ColliderShape::Sphere(ScaledRadius(radius, scale));
}

float SphereCollider::Volume(const Vec3& scale) const {
    float r = ScaledRadius(radius, scale);
    return 4.0f / 3.0f * kPi * r * r * r;
}

void SphereCollider::Register(TypeRegistry& types) {
    auto b = types.Register<SphereCollider>("SphereCollider");
    RegisterCommon(b).Field("radius", &SphereCollider::radius);
}

}  // namespace th
