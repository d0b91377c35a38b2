#pragma once
// The terrain surface on the GPU: one vertex buffer for the whole height field (with skirt vertices that
// hide the cracks between chunks of different levels) and, for each chunk and level, a range of one index
// buffer. Chunks drawn at the same level go out in one multi-draw call.

#include <vector>

#include <epoxy/gl.h>

#include "engine/render/FrameStats.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderMath.h"
#include "engine/render/TerrainLod.h"

namespace th {

class TerrainMesh {
public:
    TerrainMesh() = default;
    ~TerrainMesh();
    TerrainMesh(const TerrainMesh&) = delete;
    TerrainMesh& operator=(const TerrainMesh&) = delete;

    // Rebuilds everything when the surface changed since the last call.
    void Sync(const TerrainSurface& surface);
    // Draws the chunks inside the frustum, each at the level the settings pick for `view`.
    void Draw(const Frustum& frustum, const LodView& view, const TerrainLodSettings& settings,
              FrameStats& stats);
    const TerrainChunkGrid& grid() const { return grid_; }

    // Base-map colour of the ground for a normal (slope) and a broad variation value 0..1.
    static Color BaseColor(const Vec3& normal, float variation);

private:
    struct Range {
        GLsizei count = 0;
        size_t offset = 0;  // bytes into the index buffer
    };

    TerrainChunkGrid grid_;
    // ranges_[chunk * levels + level]
    std::vector<Range> ranges_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    const TerrainSurface* synced_ = nullptr;
    uint64_t version_ = ~uint64_t(0);
    int resolution_ = 0;
};

}  // namespace th
