/*
 * Turns a terrain surface into one vertex buffer and one index buffer that hold every chunk at
 * every level of detail, and draws the visible part. Sync rebuilds the buffers when the surface
 * has changed and must have run before Draw shows anything. Draw culls chunks, asks the grid for a
 * level and submits the matching index ranges, grouped by level. The chunk order of the grid links
 * the two: a range is found by chunk number and level alone.
 */
#include "engine/render/TerrainMesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace th {

// The names stay 0 until Sync first uploads, so a mesh that was never filled makes no GL calls
// here. Otherwise the GL context has to be current.
TerrainMesh::~TerrainMesh() {
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Colours and thresholds repeat those in TerrainFragment. Steepness is 1 - n.y: rock starts at
// 0.22 and covers the ground completely from 0.4. Dirt stops at 80 %, so some grass colour remains
// in it.
Color TerrainMesh::BaseColor(const Vec3& n, float variation) {
    // The averages of the close-up shading, so the hand-over at the base-map distance stays soft.
    Color grass{0.28f, 0.44f, 0.17f}, dirt{0.42f, 0.33f, 0.22f}, rock{0.46f, 0.45f, 0.43f};
    auto mix = [](const Color& a, const Color& b, float t) {
        return Color{LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t)};
    };
    auto smooth = [](float e0, float e1, float x) {
        float t = Clamp01((x - e0) / (e1 - e0));
        return t * t * (3 - 2 * t);
    };
    Color c = mix(grass, dirt, smooth(0.58f, 0.75f, variation) * 0.8f);
    return mix(c, rock, smooth(0.22f, 0.4f, 1 - n.y));
}

namespace {

// The result stays within 0 to 1, as two waves of 0.25 swing around 0.5. BaseColor begins to mix
// in dirt above 0.58.
float Broad(float x, float z) {
    // A cheap smooth variation at the scale of tens of metres.
    return 0.5f + 0.25f * std::sin(x * 0.043f + std::cos(z * 0.021f) * 2.0f) +
           0.25f * std::sin(z * 0.037f + x * 0.011f);
}

}  // namespace

void TerrainMesh::Sync(const TerrainSurface& s) {
    // Changes to the surface are noticed through its version, not by comparing samples. Whoever
    // edits heights, colours or position in place has to raise the version, as SceneTerrains does.
    if (&s == synced_ && s.version == version_ && s.resolution == resolution_) return;
    synced_ = &s;
    version_ = s.version;
    resolution_ = s.resolution;
    grid_.Build(s);
    // An empty surface leaves the ranges cleared, which makes Draw return at once even if older
    // buffers still exist.
    ranges_.clear();
    if (s.empty()) return;

    const int res = s.resolution;
    std::vector<MeshVertex> vertices;
    vertices.reserve(size_t(res) * size_t(res) + size_t(res) * 20);
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            float wx = s.position.x + float(x) * s.SpacingX(), wz = s.position.z + float(z) * s.SpacingZ();
            MeshVertex v;
            v.position = {wx, s.position.y + s.SampleAt(x, z) * s.size.y, wz};
            v.normal = s.NormalAt(wx, wz);
            Color c = BaseColor(v.normal, Broad(wx, wz));
            Color painted;
            if (s.GroundAt(wx, wz, painted)) {
                // A painted map sets the colour; steep ground still shows its rock.
                float rock = Clamp01((0.78f - v.normal.y) / 0.2f);
                // Rock begins to show at a normal height of 0.78, is half mixed in at 0.68 and
                // replaces the paint from 0.58 down.
                c = {LerpUnclamped(painted.r, c.r, rock), LerpUnclamped(painted.g, c.g, rock),
                     LerpUnclamped(painted.b, c.b, rock)};
            }
            v.r = c.r;
            v.g = c.g;
            v.b = c.b;
            // The fourth channel carries where grass grows; the close-up shading shows bare ground elsewhere.
            v.paint = s.GrassAt(wx, wz);
            vertices.push_back(v);
        }
    // Skirts hang below every chunk border; neighbouring chunks share them.
    float depth = 0.5f;
    // The last level has the largest error of its chunk, because Build keeps the errors rising.
    // One depth for the whole terrain lets chunks share skirt vertices; the skirts hide the cracks
    // between neighbours drawn at different levels.
    for (const auto& c : grid_.chunks()) depth = std::max(depth, c.levelError.back() + 0.5f);
    std::unordered_map<uint32_t, uint32_t> skirtOf;
    auto skirt = [&](int x, int z) {
        // The grid index is the key, so a border sample gets one skirt vertex however many chunks
        // and levels use it. The vertices are appended behind the grid, which leaves the grid
        // indices valid; the upload must wait until all skirts are made.
        uint32_t g = uint32_t(z * res + x);
        auto it = skirtOf.find(g);
        if (it != skirtOf.end()) return it->second;
        MeshVertex v = vertices[g];
        v.position.y -= depth;
        uint32_t i = uint32_t(vertices.size());
        vertices.push_back(v);
        skirtOf.emplace(g, i);
        return i;
    };

    std::vector<uint32_t> indices;
    const int levels = grid_.levelCount();
    for (const auto& c : grid_.chunks())
        for (int l = 0; l < levels; ++l) {
            Range r;
            // The offset is in bytes, as the draw call wants it, while the count below is in
            // indices.
            r.offset = indices.size() * sizeof(uint32_t);
            int step = 1 << l;
            // Sample columns and rows of this level; the chunk's far edge is always included.
            std::vector<int> xs, zs;
            // For a chunk of 4 quads starting at 96, step 16 yields only 96 here, and 100 is added
            // as the far edge. These are the same cells that LevelError measured.
            for (int x = c.x0; x < c.x0 + c.quadsX; x += step) xs.push_back(x);
            xs.push_back(c.x0 + c.quadsX);
            for (int z = c.z0; z < c.z0 + c.quadsZ; z += step) zs.push_back(z);
            zs.push_back(c.z0 + c.quadsZ);
            auto at = [&](int x, int z) { return uint32_t(z * res + x); };
            for (size_t j = 0; j + 1 < zs.size(); ++j)
                for (size_t i = 0; i + 1 < xs.size(); ++i) {
                    // The order a, b, cc runs counter-clockwise seen from above, so the triangles
                    // face up.
                    uint32_t a = at(xs[i], zs[j]), b = at(xs[i], zs[j + 1]), cc = at(xs[i + 1], zs[j + 1]),
                             d = at(xs[i + 1], zs[j]);
                    indices.insert(indices.end(), {a, b, cc, a, cc, d});
                }
            auto edge = [&](int x0, int z0, int x1, int z1) {
                uint32_t a = at(x0, z0), b = at(x1, z1), sa = skirt(x0, z0), sb = skirt(x1, z1);
                indices.insert(indices.end(), {a, b, sb, a, sb, sa});
            };
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                edge(xs[i], c.z0, xs[i + 1], c.z0);
                edge(xs[i], c.z0 + c.quadsZ, xs[i + 1], c.z0 + c.quadsZ);
            }
            for (size_t j = 0; j + 1 < zs.size(); ++j) {
                edge(c.x0, zs[j], c.x0, zs[j + 1]);
                edge(c.x0 + c.quadsX, zs[j], c.x0 + c.quadsX, zs[j + 1]);
            }
            r.count = GLsizei(indices.size() - r.offset / sizeof(uint32_t));
            ranges_.push_back(r);
        }

    // The GL objects are made once; later rebuilds refill the same buffers.
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    BindMeshVertexLayout();
    // The vertex array remembers this binding, so it has to be made while the array is bound. Draw
    // then binds the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void TerrainMesh::Draw(const Frustum& frustum, const LodView& view, const TerrainLodSettings& settings,
                       FrameStats& stats) {
    if (!vao_ || ranges_.empty()) return;
    const int levels = grid_.levelCount();
    std::vector<std::vector<GLsizei>> counts(static_cast<size_t>(levels));
    std::vector<std::vector<const void*>> offsets(static_cast<size_t>(levels));
    const auto& chunks = grid_.chunks();
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto& c = chunks[i];
        // The bounds cover the height samples but not the skirts, so the box is extended 2 metres
        // downwards for the test.
        if (!frustum.BoxVisible(ToGlm(c.boundsMin) - glm::vec3(0, 2, 0), ToGlm(c.boundsMax))) continue;
        int l = grid_.SelectLod(c, view, settings);
        // Sync stores all levels of a chunk side by side: with five levels, chunk 3 at level 2 is
        // range 17.
        const Range& r = ranges_[i * size_t(levels) + size_t(l)];
        counts[size_t(l)].push_back(r.count);
        offsets[size_t(l)].push_back(reinterpret_cast<const void*>(r.offset));
        ++stats.terrainChunks;
        if (l < 8) ++stats.terrainChunksAtLevel[l];
        stats.triangles += r.count / 3;
    }
    glBindVertexArray(vao_);
    // Each level in use costs one multi-draw, however many chunks it has; levels without chunks
    // are skipped.
    for (int l = 0; l < levels; ++l) {
        if (counts[size_t(l)].empty()) continue;
        glMultiDrawElements(GL_TRIANGLES, counts[size_t(l)].data(), GL_UNSIGNED_INT,
                            offsets[size_t(l)].data(), GLsizei(counts[size_t(l)].size()));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

}  // namespace th
