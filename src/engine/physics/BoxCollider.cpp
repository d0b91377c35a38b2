#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/PhysicsInternals.h"

namespace th {

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale) const {
    Vec3 half = Vec3::Scale(size, scale) * 0.5f;
    half = {std::max(half.x, 0.005f), std::max(half.y, 0.005f), std::max(half.z, 0.005f)};
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet's margin sits inside a box; keep it small against thin boxes (stakes, walls).
    shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
    return shape;
}

float BoxCollider::Volume(const Vec3& scale) const {
    Vec3 s = Vec3::Scale(size, scale);
    return std::fabs(s.x * s.y * s.z);
}

void BoxCollider::Register(TypeRegistry& types) {
    auto b = types.Register<BoxCollider>("BoxCollider");
    RegisterCommon(b).Field("size", &BoxCollider::size);
}

}  // namespace th
