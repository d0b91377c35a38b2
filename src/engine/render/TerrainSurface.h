#pragma once
// The height field the renderer draws: a square grid of samples over a rectangle of the world. The
// physics terrain owns the data; drawing reads it through this view.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/TerrainImage.h"

namespace th {

struct TerrainSurface {
    // Samples per side (for example 257); the grid has (resolution - 1)² quads.
    int resolution = 0;
    // Heights 0..1, row by row along z, each row along x: heights[z * resolution + x].
    std::vector<float> heights;
    // Metres: x and z extent, y the height of a sample of 1.
    Vec3 size{500, 60, 500};
    // World position of the sample (0, 0).
    Vec3 position;
    // Bumped by the owner whenever heights change, so the renderer knows to rebuild.
    uint64_t version = 0;
    // Optional drawing maps over the same rectangle: the ground's colour (3 channels) and where grass
    // grows (1 channel, 0 bare to 1 full).
    TerrainImage ground;
    TerrainImage grass;

    bool empty() const { return resolution < 2 || heights.size() != size_t(resolution) * size_t(resolution); }
    float SampleAt(int x, int z) const;
    // World height at a world x, z (bilinear; clamped to the edges).
    float HeightAt(float worldX, float worldZ) const;
    // Unit normal at a world x, z from the neighbouring samples.
    Vec3 NormalAt(float worldX, float worldZ) const;
    // The painted ground colour at a world x, z; false without a ground map.
    bool GroundAt(float worldX, float worldZ, Color& out) const;
    // How much grass grows at a world x, z: 0 to 1, and 1 without a grass map.
    float GrassAt(float worldX, float worldZ) const;
    // Metres between two neighbouring samples.
    float SpacingX() const { return size.x / float(resolution - 1); }
    float SpacingZ() const { return size.z / float(resolution - 1); }
};

}  // namespace th
