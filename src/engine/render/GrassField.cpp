/*
 * Scatters grass by walking the world cells around the eye and deriving each tuft from a hash of
 * its cell and index. No state is kept between calls, so the same cell gives the same candidates
 * every time. Cheap bounds and distance tests come before the surface is sampled.
 */
#include "engine/render/GrassField.h"

#include <cmath>
#include <cstdint>

namespace th {

namespace {

uint32_t Hash(int32_t x, int32_t z, uint32_t salt) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(z) * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float Unit(uint32_t h) {
    // The low 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return float(h & 0xFFFFFF) / float(0x1000000);
}

}  // namespace

void GrassField::Collect(const TerrainSurface& s, const Vec3& eye, float distance, float density,
                         std::vector<GrassInstance>& out) {
    out.clear();
    if (s.empty() || distance <= 0 || density <= 0) return;
    float d2 = distance * distance;
    // floor, not a plain cast, keeps negative cells: an eye at x = 5 with distance 10 starts at
    // floor(-2.5) = -3, where a cast would give -2 and lose a cell.
    int cx0 = int(std::floor((eye.x - distance) / kCellSize)),
        cx1 = int(std::floor((eye.x + distance) / kCellSize));
    int cz0 = int(std::floor((eye.z - distance) / kCellSize)),
        cz1 = int(std::floor((eye.z + distance) / kCellSize));
    float minX = s.position.x, maxX = s.position.x + s.size.x;
    float minZ = s.position.z, maxZ = s.position.z + s.size.z;
    for (int cz = cz0; cz <= cz1; ++cz)
        for (int cx = cx0; cx <= cx1; ++cx)
            for (int k = 0; k < kTuftsPerCell; ++k) {
                // Each property has its own salt offset, 101 apart, so the draws stay distinct as
                // long as kTuftsPerCell does not exceed 101.
                uint32_t h = Hash(cx, cz, uint32_t(k));
                float x = (float(cx) + Unit(h)) * kCellSize;
                float z = (float(cz) + Unit(Hash(cx, cz, uint32_t(k) + 101))) * kCellSize;
                if (x < minX || x > maxX || z < minZ || z > maxZ) continue;
                float dx = x - eye.x, dz = z - eye.z;
                float r2 = dx * dx + dz * dz;
                if (r2 > d2) continue;
                // Thinning by a fixed draw per tuft keeps the same tufts at any density. The grass map
                // keeps roads and water bare, and the field thins out over the last third of its reach
                // so that it has no hard edge.
                float fade = 1 - Clamp01((std::sqrt(r2) / distance - kFadeStart) / (1 - kFadeStart));
                // With distance 100, a tuft 82.5 m away has fade 0.5; at density 0.8 and full
                // grass it stays if its draw is below 0.4.
                if (Unit(Hash(cx, cz, uint32_t(k) + 505)) >= density * s.GrassAt(x, z) * fade) continue;
                if (s.NormalAt(x, z).y < kMinUp) continue;
                GrassInstance g;
                g.position = {x, s.HeightAt(x, z), z};
                g.yaw = Unit(Hash(cx, cz, uint32_t(k) + 202)) * 360;
                g.scale = 0.7f + 0.6f * Unit(Hash(cx, cz, uint32_t(k) + 303));
                g.shade = 0.75f + 0.5f * Unit(Hash(cx, cz, uint32_t(k) + 404));
                out.push_back(g);
            }
}

}  // namespace th
