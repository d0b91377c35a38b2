#pragma once
// What a collider's shape is, in the engine's own terms: each collider describes its shape for the
// entity's world scale and the physics world builds it. Lengths in metres, in the entity's axes, centred on
// the collider's centre point (moved by Collider::ShapeOffset).

#include <vector>

#include "engine/core/Math.h"

namespace th {

struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule, Cylinder, ConvexHull, Heightfield, Compound };
    Kind kind = Kind::None;
    // Box: half the size along each axis.
    Vec3 halfExtents;
    // Sphere, Capsule, Cylinder: radius across the axis.
    float radius = 0;
    // Capsule: the straight part between the two round ends; Cylinder: the whole height.
    float length = 0;
    // Capsule, Cylinder: the axis the length runs along (0 = x, 1 = y, 2 = z).
    int axis = 1;
    // Contact skin around (or, for boxes, inside) the shape, metres; negative keeps the world's usual 0.04.
    float margin = -1;
    // ConvexHull: the points whose hull the shape is, already scaled.
    std::vector<Vec3> points;
    // Heightfield: `resolution` × `resolution` heights in metres from 0 to `maxHeight`, row after row along
    // z, `cellSize.x` and `cellSize.z` metres apart; its origin is its middle.
    std::vector<float> heights;
    int resolution = 0;
    float maxHeight = 0;
    Vec3 cellSize;
    // Compound: the parts, each moved by its offset (unturned) from the shape's origin.
    std::vector<ColliderShape> parts;
    std::vector<Vec3> partOffsets;

    static ColliderShape Box(const Vec3& halfExtents, float margin = -1);
    static ColliderShape Sphere(float radius);
    static ColliderShape Capsule(float radius, float straightLength, int axis);
    static ColliderShape Cylinder(float radius, float height, int axis);
    // Kind::None until a part is added.
    void AddPart(ColliderShape part, const Vec3& offset);
};

}  // namespace th
