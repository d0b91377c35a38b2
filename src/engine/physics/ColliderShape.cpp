/*
 * Factories that fill in the fields their kind uses and leave the rest at their defaults. They
 * check nothing, so callers pass sizes that are already scaled and clamped.
 */
#include "engine/physics/ColliderShape.h"

namespace th {

ColliderShape ColliderShape::Box(const Vec3& halfExtents, float margin) {
    ColliderShape s;
    s.kind = Kind::Box;
    s.halfExtents = halfExtents;
    s.margin = margin;
    return s;
}

ColliderShape ColliderShape::Sphere(float radius) {
    ColliderShape s;
    s.kind = Kind::Sphere;
    s.radius = radius;
    return s;
}

ColliderShape ColliderShape::Capsule(float radius, float straightLength, int axis) {
    ColliderShape s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.length = straightLength;
    s.axis = axis;
    return s;
}

ColliderShape ColliderShape::Cylinder(float radius, float height, int axis) {
    ColliderShape s;
    s.kind = Kind::Cylinder;
    s.radius = radius;
    s.length = height;
    s.axis = axis;
    return s;
}

void ColliderShape::AddPart(ColliderShape part, const Vec3& offset) {
    // Adding a part turns the shape into a compound whatever it was before. The two lists run in
    // parallel: offset i belongs to part i, so they must grow together.
    kind = Kind::Compound;
    parts.push_back(std::move(part));
    partOffsets.push_back(offset);
}

}  // namespace th
