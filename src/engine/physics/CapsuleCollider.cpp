/*
 * Describes a capsule by its scaled radius and the straight part between its round ends. Shape and
 * Volume derive both numbers identically, so they must change together.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/AxisShape.h"

namespace th {

ColliderShape CapsuleCollider::Shape(const Vec3& scale) const {
    AxisSize s = ScaledAxisSize(radius, height, direction, scale);
    // The round ends take one diameter of the height: radius 0.5 leaves 1 of height 2, while
    // height 0.8 leaves 0, a plain ball.
    float straight = std::max(0.0f, s.length - 2 * s.radius);
    return ColliderShape::Capsule(s.radius, straight, ClampAxis(direction));
}

float CapsuleCollider::Volume(const Vec3& scale) const {
    AxisSize s = ScaledAxisSize(radius, height, direction, scale);
    float straight = std::max(0.0f, s.length - 2 * s.radius);
    return kPi * s.radius * s.radius * (straight + 4.0f / 3.0f * s.radius);
}

void CapsuleCollider::Register(TypeRegistry& types) {
    auto b = types.Register<CapsuleCollider>("CapsuleCollider");
    RegisterCommon(b)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace th
