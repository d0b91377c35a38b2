#pragma once
// Geometry of one generated mesh on the CPU: flat-shaded triangles with a colour per vertex. The renderer
// uploads it once; tests read it without a GPU.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace th {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    // Base colour of the part. `paint` 1 means the part takes the mesh renderer's colour (multiplied),
    // 0 means it keeps its own colour (tyres, windows, bark).
    float r = 1, g = 1, b = 1, paint = 1;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Three per triangle, wound clockwise seen from the front (left-handed axes).
    std::vector<uint32_t> indices;
    Vec3 boundsMin;
    Vec3 boundsMax;

    size_t TriangleCount() const { return indices.size() / 3; }
    // Radius of the sphere around the bounds' centre that holds every vertex.
    float BoundingRadius() const;
    Vec3 BoundsCentre() const { return (boundsMin + boundsMax) * 0.5f; }
};

}  // namespace th
