#pragma once
// Level of detail of the terrain mesh. The height field is cut into square chunks; each chunk can be
// drawn at levels 0 (every sample) to N (every 2^N-th sample). A chunk takes the coarsest level whose
// largest height error, projected to the screen from where the lens stands, stays within the pixel
// error; the maximum level of detail setting forbids the finest levels (1 leaves out level 0).

#include <vector>

#include "engine/render/TerrainSurface.h"

namespace th {

// What the terrain's pixel-error and maximum-LOD drawing settings ask for.
struct TerrainLodSettings {
    float pixelError = 5;  // screen pixels, higher is coarser
    int maximumLod = 0;    // 0 allows the finest mesh, 1 leaves out the finest level, ...
};

// Where the terrain is seen from.
struct LodView {
    Vec3 eye;
    float screenHeight = 720;  // pixels
    float fieldOfView = 60;    // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the vertical extent, metres
};

// Pixels that a height error of `metres` covers at `distance` metres from the lens.
float ProjectedPixels(float metres, float distance, const LodView& view);

class TerrainChunkGrid {
public:
    // Quads per chunk side at level 0.
    static constexpr int kChunkQuads = 32;

    struct Chunk {
        int cx = 0, cz = 0;
        // Sample range [x0, x0 + quadsX] × [z0, z0 + quadsZ].
        int x0 = 0, z0 = 0, quadsX = 0, quadsZ = 0;
        Vec3 boundsMin, boundsMax;
        // Largest height error in metres at each level against the full height field (level 0 is 0).
        std::vector<float> levelError;
    };

    // Cuts the surface into chunks and measures each level's error. Surfaces whose side is not a whole
    // number of chunks get smaller chunks along the last row and column.
    void Build(const TerrainSurface& surface);

    const std::vector<Chunk>& chunks() const { return chunks_; }
    int levelCount() const { return levels_; }
    int chunksPerSide() const { return perSide_; }

    int SelectLod(const Chunk& chunk, const LodView& view, const TerrainLodSettings& settings) const;
    // Distance from the eye to the nearest point of the chunk's bounds (0 inside).
    static float DistanceTo(const Chunk& chunk, const Vec3& eye);

private:
    std::vector<Chunk> chunks_;
    int levels_ = 0;
    int perSide_ = 0;
};

}  // namespace th
