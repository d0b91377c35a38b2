/*
 * Cuts a height field into chunks, measures how far each coarser level strays from the full
 * samples, and picks a level for a given view. Build does the costly measuring once per surface;
 * SelectLod then needs just the stored errors, the distance to the chunk's box and the projection
 * to pixels. TerrainMesh relies on the order of the chunks and on the number of levels found here.
 */
#include "engine/render/TerrainLod.h"

#include <algorithm>
#include <cmath>

namespace th {

float ProjectedPixels(float metres, float distance, const LodView& view) {
    // Without perspective the distance plays no part: 720 pixels over a half extent of 5 metres
    // are 72 pixels per metre.
    if (view.orthographic) return metres * view.screenHeight / (2 * std::max(view.orthographicSize, 1e-3f));
    // Pixels per metre at a distance of one metre: 720 pixels at 60 degrees give about 624, so one
    // metre seen from 100 metres covers about 6.2 pixels. The lower limit on the distance avoids a
    // division by zero when the eye is inside a chunk's box.
    float k = view.screenHeight / (2 * std::tan(view.fieldOfView * kDeg2Rad / 2));
    return metres * k / std::max(distance, 1.0f);
}

namespace {

// Height error of drawing [x0, x0+quads]² at `step` instead of every sample.
float LevelError(const TerrainSurface& s, int x0, int z0, int quadsX, int quadsZ, int step) {
    if (step <= 1) return 0;
    float worst = 0;
    for (int z = z0; z <= z0 + quadsZ; ++z)
        for (int x = x0; x <= x0 + quadsX; ++x) {
            // Finds the coarse cell around the sample: at step 4 from x0 = 0, sample 6 lies
            // between 4 and 8 with weight 0.5. Cells are clipped at the far edge just as
            // TerrainMesh clips them; on that edge both ends can coincide, and the weight is then
            // set to 0 instead of dividing by zero.
            int cx = x0 + ((x - x0) / step) * step, cz = z0 + ((z - z0) / step) * step;
            int nx = std::min(cx + step, x0 + quadsX), nz = std::min(cz + step, z0 + quadsZ);
            float tx = nx == cx ? 0 : float(x - cx) / float(nx - cx);
            float tz = nz == cz ? 0 : float(z - cz) / float(nz - cz);
            float a = LerpUnclamped(s.SampleAt(cx, cz), s.SampleAt(nx, cz), tx);
            float b = LerpUnclamped(s.SampleAt(cx, nz), s.SampleAt(nx, nz), tx);
            worst = std::max(worst, std::fabs(s.SampleAt(x, z) - LerpUnclamped(a, b, tz)));
        }
    return worst * s.size.y;
}

}  // namespace

void TerrainChunkGrid::Build(const TerrainSurface& s) {
    chunks_.clear();
    levels_ = 0;
    perSide_ = 0;
    if (s.empty()) return;
    int quads = s.resolution - 1;
    int chunkQuads = std::min(kChunkQuads, quads);
    // Rounds up: 100 quads in chunks of 32 give 4 per side, the last one 4 quads wide. A chunk
    // side of 32 yields five levels, with steps 1 to 16.
    perSide_ = (quads + chunkQuads - 1) / chunkQuads;
    // Levels down to 2 quads per chunk side.
    levels_ = 1;
    while ((chunkQuads >> levels_) >= 2) ++levels_;
    for (int cz = 0; cz < perSide_; ++cz)
        for (int cx = 0; cx < perSide_; ++cx) {
            Chunk c;
            c.cx = cx;
            c.cz = cz;
            // Neighbouring chunks share their border samples, since each range includes its far
            // edge.
            c.x0 = cx * chunkQuads;
            c.z0 = cz * chunkQuads;
            c.quadsX = std::min(chunkQuads, quads - c.x0);
            c.quadsZ = std::min(chunkQuads, quads - c.z0);
            float lo = 1e30f, hi = -1e30f;
            for (int z = c.z0; z <= c.z0 + c.quadsZ; ++z)
                for (int x = c.x0; x <= c.x0 + c.quadsX; ++x) {
                    lo = std::min(lo, s.SampleAt(x, z));
                    hi = std::max(hi, s.SampleAt(x, z));
                }
            c.boundsMin = {s.position.x + c.x0 * s.SpacingX(), s.position.y + lo * s.size.y,
                           s.position.z + c.z0 * s.SpacingZ()};
            c.boundsMax = {s.position.x + (c.x0 + c.quadsX) * s.SpacingX(), s.position.y + hi * s.size.y,
                           s.position.z + (c.z0 + c.quadsZ) * s.SpacingZ()};
            for (int l = 0; l < levels_; ++l)
                c.levelError.push_back(LevelError(s, c.x0, c.z0, c.quadsX, c.quadsZ, 1 << l));
            // Coarser levels never claim to be more accurate than finer ones.
            for (int l = 1; l < levels_; ++l)
                c.levelError[l] = std::max(c.levelError[l], c.levelError[l - 1]);
            chunks_.push_back(std::move(c));
        }
}

// On each axis at most one of the two differences is positive; between the two faces the 0 wins.
float TerrainChunkGrid::DistanceTo(const Chunk& c, const Vec3& eye) {
    float dx = std::max({c.boundsMin.x - eye.x, 0.0f, eye.x - c.boundsMax.x});
    float dy = std::max({c.boundsMin.y - eye.y, 0.0f, eye.y - c.boundsMax.y});
    float dz = std::max({c.boundsMin.z - eye.z, 0.0f, eye.z - c.boundsMax.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int TerrainChunkGrid::SelectLod(const Chunk& c, const LodView& view,
                                const TerrainLodSettings& settings) const {
    int finest = ClampInt(settings.maximumLod, 0, levels_ - 1);
    float d = DistanceTo(c, view.eye);
    for (int l = levels_ - 1; l > finest; --l)
        if (ProjectedPixels(c.levelError[l], d, view) <= settings.pixelError) return l;
    return finest;
}

}  // namespace th
