/*
 * Answers point queries on the height field and its drawing maps. HeightAt turns a world position
 * into grid coordinates and blends four samples from SampleAt; NormalAt takes slopes from
 * HeightAt; the map lookups scale the position to a fraction of the rectangle.
 */
#include "engine/render/TerrainSurface.h"

#include <algorithm>
#include <cmath>

namespace th {

float TerrainSurface::SampleAt(int x, int z) const {
    // Needs a non-empty field: a resolution of 0 would give the limits 0 and -1.
    x = ClampInt(x, 0, resolution - 1);
    z = ClampInt(z, 0, resolution - 1);
    return heights[size_t(z) * size_t(resolution) + size_t(x)];
}

float TerrainSurface::HeightAt(float worldX, float worldZ) const {
    if (empty()) return position.y;
    float fx = Clamp((worldX - position.x) / SpacingX(), 0, float(resolution - 1));
    float fz = Clamp((worldZ - position.z) / SpacingZ(), 0, float(resolution - 1));
    // Stopping one short keeps a full quad at the far edge: with 257 samples, fx = 256 gives x0 =
    // 255 and tx = 1.
    int x0 = std::min(int(fx), resolution - 2), z0 = std::min(int(fz), resolution - 2);
    float tx = fx - float(x0), tz = fz - float(z0);
    float h0 = LerpUnclamped(SampleAt(x0, z0), SampleAt(x0 + 1, z0), tx);
    float h1 = LerpUnclamped(SampleAt(x0, z0 + 1), SampleAt(x0 + 1, z0 + 1), tx);
    return position.y + LerpUnclamped(h0, h1, tz) * size.y;
}

Vec3 TerrainSurface::NormalAt(float worldX, float worldZ) const {
    if (empty()) return Vec3::Up();
    float dx = SpacingX(), dz = SpacingZ();
    float hl = HeightAt(worldX - dx, worldZ), hr = HeightAt(worldX + dx, worldZ);
    float hd = HeightAt(worldX, worldZ - dz), hu = HeightAt(worldX, worldZ + dz);
    // Each component is the slope negated: ground rising 1 m per metre along x gives (-1, 1, 0)
    // before normalising.
    return Vec3{(hl - hr) / (2 * dx), 1, (hd - hu) / (2 * dz)}.Normalized();
}

bool TerrainSurface::GroundAt(float worldX, float worldZ, Color& out) const {
    if (ground.empty() || ground.channels != 3 || size.x <= 0 || size.z <= 0) return false;
    float u = (worldX - position.x) / size.x, v = (worldZ - position.z) / size.z;
    out = {ground.Sample(u, v, 0), ground.Sample(u, v, 1), ground.Sample(u, v, 2), 1};
    return true;
}

float TerrainSurface::GrassAt(float worldX, float worldZ) const {
    if (grass.empty() || size.x <= 0 || size.z <= 0) return 1;
    return grass.Sample((worldX - position.x) / size.x, (worldZ - position.z) / size.z);
}

}  // namespace th
