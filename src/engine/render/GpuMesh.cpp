/*
 * Keeps a mesh's vertices, indices and instances in GL buffers and draws them through one vertex
 * array. Upload must come first: it makes the buffers and records the attribute layout, and until
 * then both draw calls do nothing. Each draw refills the shared instance buffer, then either
 * issues a single instanced call or steps the instance attributes along for plain ones. Between
 * draws those attributes point at instance 0.
 */
#include "engine/render/GpuMesh.h"

#include <cstddef>

namespace th {

void BindMeshVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    // Four consecutive floats are read starting at r, so the three members after it must stay next
    // to it in MeshVertex.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, r)));
}

GpuMesh::~GpuMesh() {
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Upload(const MeshData& data) {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glGenBuffers(1, &instanceVbo_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    BindMeshVertexLayout();
    // The index buffer binding is part of the vertex array's state, so it has to be made while
    // vao_ is bound; the draw calls then need not bind it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    indexCount_ = GLsizei(data.indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Divisor 1 advances these attributes once per instance instead of once per vertex.
    for (GLuint loc = 3; loc <= 8; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    PointInstanceAttributes(0);
    glBindVertexArray(0);
}

// With the vertex array bound and the instance buffer bound to GL_ARRAY_BUFFER: the per-instance
// attributes (locations 3 to 8) read from instance `first` on.
void GpuMesh::PointInstanceAttributes(size_t first) {
    // A matrix attribute takes four locations, one per column. A MeshInstance is 24 floats, 96
    // bytes, so for first = 2 the base is 192 and column 1 starts at 192 + 16 = 208.
    const size_t base = first * sizeof(MeshInstance);
    for (int col = 0; col < 4; ++col)
        glVertexAttribPointer(
            GLuint(3 + col), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
            reinterpret_cast<void*>(base + offsetof(MeshInstance, model) + sizeof(float) * 4 * size_t(col)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, tint)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(base + offsetof(MeshInstance, params)));
}

void GpuMesh::UploadInstances(const MeshInstance* instances, size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = count * sizeof(MeshInstance);
    // Half as much again leaves room to grow: 100 instances reserve 150, and later draws of up to
    // 150 keep that size. The capacity never shrinks.
    if (count > instanceCapacity_) instanceCapacity_ = count + count / 2;
    // Fresh storage each draw (orphaning), so the driver need not wait for the previous draw to finish.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_ * sizeof(MeshInstance)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances);
}

void GpuMesh::Draw(const MeshInstance* instances, size_t count, FrameStats& stats) {
    if (!vao_ || count == 0 || indexCount_ == 0) return;
    UploadInstances(instances, count);
    glBindVertexArray(vao_);
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += int64_t(indexCount_ / 3) * int64_t(count);
}

void GpuMesh::DrawEach(const MeshInstance* instances, size_t count, FrameStats& stats) {
    if (!vao_ || count == 0 || indexCount_ == 0) return;
    UploadInstances(instances, count);
    glBindVertexArray(vao_);
    // A plain draw reads instance 0 of each attribute with a divisor, which the pointers move along.
    for (size_t i = 0; i < count; ++i) {
        // glVertexAttribPointer takes the buffer bound to GL_ARRAY_BUFFER, which is still the one
        // UploadInstances bound; binding the vertex array does not change it.
        PointInstanceAttributes(i);
        glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    }
    // Draw does not set the pointers itself, so without this its next instances would be read from
    // the last offset used here.
    PointInstanceAttributes(0);
    glBindVertexArray(0);
    stats.drawCalls += int(count);
    // Counts the mesh once per instance: 36 indices drawn 10 times add 12 * 10 = 120 triangles.
    stats.triangles += int64_t(indexCount_ / 3) * int64_t(count);
}

}  // namespace th
