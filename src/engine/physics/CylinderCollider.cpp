/*
 * Describes a cylinder by the radius and length that ScaledAxisSize gives, for both the shape and
 * its volume, so the minimum sizes apply to each.
 */
#include "engine/physics/CylinderCollider.h"

#include "engine/physics/AxisShape.h"

namespace th {

ColliderShape CylinderCollider::Shape(const Vec3& scale) const {
    AxisSize s = ScaledAxisSize(radius, height, direction, scale);
    // The axis is clamped again because AxisSize does not carry it; a direction of 7 must mean y
    // here too.
    return ColliderShape::Cylinder(s.radius, s.length, ClampAxis(direction));
}

float CylinderCollider::Volume(const Vec3& scale) const {
    AxisSize s = ScaledAxisSize(radius, height, direction, scale);
    return kPi * s.radius * s.radius * s.length;
}

void CylinderCollider::Register(TypeRegistry& types) {
    auto b = types.Register<CylinderCollider>("CylinderCollider");
    RegisterCommon(b)
        .Field("radius", &CylinderCollider::radius)
        .Field("height", &CylinderCollider::height)
        .Field("direction", &CylinderCollider::direction);
}

}  // namespace th
