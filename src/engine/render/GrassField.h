#pragma once
// Grass tufts scattered over the terrain around the lens, out to the detail distance. Placement is a
// fixed function of the world cell, so tufts stay put as the lens moves and appear only at the edge.

#include <vector>

#include "engine/render/TerrainSurface.h"

namespace th {

struct GrassInstance {
    Vec3 position;
    float yaw = 0;    // degrees
    float scale = 1;  // of the 0.6 m tuft
    float shade = 1;  // brightness variation
};

class GrassField {
public:
    static constexpr float kCellSize = 2.0f;  // metres
    static constexpr int kTuftsPerCell = 3;
    // Slopes steeper than this (normal's up component below it) carry no grass.
    static constexpr float kMinUp = 0.82f;
    // Share of the distance after which the tufts thin out towards none at the distance.
    static constexpr float kFadeStart = 0.65f;

    // Replaces `out` with the tufts within `distance` of `eye` (measured along the ground). `density`, 0 to
    // 1, is the share of tufts kept; a tuft kept at a density is kept at every higher one. The surface's
    // grass map scales the density where it is drawn.
    static void Collect(const TerrainSurface& surface, const Vec3& eye, float distance, float density,
                        std::vector<GrassInstance>& out);
};

}  // namespace th
