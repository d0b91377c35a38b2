/*
 * Builds a convex hull from the scaled points, or a box when there are too few to enclose a
 * volume. Volume branches on the same count, so the weight always belongs to the shape in use.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>

#include <cmath>
#include <string>

namespace th {

ColliderShape MeshCollider::Shape(const Vec3& scale) const {
    if (points.size() < 4) {
        if (!warned_)
            LogWarning("MeshCollider on '" + entity().Path() +
                       "': a convex hull needs at least 4 points, has " + std::to_string(points.size()) +
                       "; using a 1 m box");
        // Shape can be called repeatedly; the flag limits the warning to once per collider.
        warned_ = true;
        // Half of a unit cube times the scale: (2, 1, 1) gives half extents (1, 0.5, 0.5),
        // matching Volume's 2.
        return ColliderShape::Box(Vec3::Scale(Vec3::One(), scale) * 0.5f);
    }
    ColliderShape s;
    s.kind = ColliderShape::Kind::ConvexHull;
    s.points.reserve(points.size());
    for (const Vec3& p : points) s.points.push_back(Vec3::Scale(p, scale));
    return s;
}

float MeshCollider::Volume(const Vec3& scale) const {
    if (points.size() < 4) return std::fabs(scale.x * scale.y * scale.z);
    // The hull's bounding box is close enough to weight a centre of mass.
    Vec3 lo = points.front(), hi = points.front();
    for (const Vec3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Scaling comes after the bounds, so a negative scale only flips a sign that fabs removes.
    Vec3 s = Vec3::Scale(hi - lo, scale);
    return std::fabs(s.x * s.y * s.z);
}

void MeshCollider::Register(TypeRegistry& types) {
    auto b = types.Register<MeshCollider>("MeshCollider");
    RegisterCommon(b).Field("points", &MeshCollider::points);
}

}  // namespace th
