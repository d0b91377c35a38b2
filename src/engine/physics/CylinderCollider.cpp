#include "engine/physics/CylinderCollider.h"

#include "engine/physics/AxisShape.h"
#include "engine/physics/PhysicsInternals.h"

namespace th {

std::unique_ptr<btCollisionShape> CylinderCollider::CreateShape(const Vec3& scale) const {
    AxisSize s = ScaledAxisSize(radius, height, direction, scale);
    float h = s.length * 0.5f;
    switch (ClampAxis(direction)) {
        case 0:
            return std::make_unique<btCylinderShapeX>(btVector3(h, s.radius, s.radius));
        case 2:
            return std::make_unique<btCylinderShapeZ>(btVector3(s.radius, s.radius, h));
        default:
            return std::make_unique<btCylinderShape>(btVector3(s.radius, h, s.radius));
    }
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
