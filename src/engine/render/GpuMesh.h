#pragma once
// A mesh on the GPU with a per-instance buffer. Draw is instanced, so all the entities that share a mesh
// cost one draw call per pass; DrawEach submits the same instances one plain draw call apiece.

#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/FrameStats.h"
#include "engine/render/MeshData.h"

namespace th {

// Per-instance data, laid out as the shaders read it (locations 3 to 8).
struct MeshInstance {
    float model[16];  // column-major world matrix
    float tint[4];    // rgb paint colour, a opacity of transparent materials
    float params[4];  // x dither opacity (1 opaque), y emission, z, w free
};

class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const MeshData& data);
    void Draw(const MeshInstance* instances, size_t count, FrameStats& stats);
    // The same picture without instancing: the instances are uploaded once, then each is drawn by a
    // glDrawElements of its own with the per-instance attributes pointed at it.
    void DrawEach(const MeshInstance* instances, size_t count, FrameStats& stats);
    size_t triangleCount() const { return indexCount_ / 3; }

private:
    void UploadInstances(const MeshInstance* instances, size_t count);
    void PointInstanceAttributes(size_t first);

    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instanceVbo_ = 0;
    GLsizei indexCount_ = 0;
    size_t instanceCapacity_ = 0;
};

// Binds the mesh vertex layout (locations 0 to 2) of MeshVertex on the bound array buffer.
void BindMeshVertexLayout();

}  // namespace th
