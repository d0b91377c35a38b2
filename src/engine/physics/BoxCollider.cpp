#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <cmath>

namespace th {

ColliderShape BoxCollider::Shape(const Vec3& scale) const {
    Vec3 half = Vec3::Scale(size, scale) * 0.5f;
    half = {std::max(half.x, 0.005f), std::max(half.y, 0.005f), std::max(half.z, 0.005f)};
    // A box's margin sits inside it; keep it small against thin boxes (stakes, walls).
    return ColliderShape::Box(half, std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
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
