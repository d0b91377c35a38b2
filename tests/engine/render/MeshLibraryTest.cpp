#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshLibrary.h"

namespace th {
namespace {

Vec3 FaceCross(const MeshData& m, size_t tri) {
    const Vec3& a = m.vertices[m.indices[tri * 3]].position;
    const Vec3& b = m.vertices[m.indices[tri * 3 + 1]].position;
    const Vec3& c = m.vertices[m.indices[tri * 3 + 2]].position;
    return Vec3::Cross(b - a, c - a);
}

TEST(MeshLibrary, EveryNamedMeshIsWellFormed) {
    for (const std::string& name : MeshLibrary::Names()) {
        SCOPED_TRACE(name);
        auto m = MeshLibrary::Generate(name);
        ASSERT_TRUE(m.has_value());
        ASSERT_GT(m->TriangleCount(), 0u);
        ASSERT_EQ(m->indices.size() % 3, 0u);
        for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
        for (size_t t = 0; t < m->TriangleCount(); ++t) {
            const MeshVertex& v = m->vertices[m->indices[t * 3]];
            EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-3f);
            // The stored normal is the front side of the winding (clockwise from the front).
            EXPECT_GT(Vec3::Dot(FaceCross(*m, t), v.normal), 0.0f) << "triangle " << t;
        }
        for (const auto& v : m->vertices) {
            EXPECT_GE(v.position.x, m->boundsMin.x);
            EXPECT_LE(v.position.y, m->boundsMax.y);
        }
    }
}

TEST(MeshLibrary, UnknownNameHasNoMesh) {
    EXPECT_FALSE(MeshLibrary::Generate("no such mesh").has_value());
    EXPECT_FALSE(MeshLibrary::Generate("").has_value());
}

// Convex primitives: every face must look away from the centre, or the renderer culls the outside.
TEST(MeshLibrary, ConvexPrimitivesFaceOutward) {
    for (const char* name : {"box", "cylinder", "sphere"}) {
        SCOPED_TRACE(name);
        auto m = MeshLibrary::Generate(name);
        ASSERT_TRUE(m);
        for (size_t t = 0; t < m->TriangleCount(); ++t) {
            Vec3 centroid =
                (m->vertices[m->indices[t * 3]].position + m->vertices[m->indices[t * 3 + 1]].position +
                 m->vertices[m->indices[t * 3 + 2]].position) /
                3.0f;
            EXPECT_GT(Vec3::Dot(FaceCross(*m, t), centroid), 0.0f) << "triangle " << t;
        }
    }
}

TEST(MeshLibrary, UnitPrimitivesHaveUnitSize) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    for (const Case& c : {Case{"box", {1, 1, 1}}, Case{"cylinder", {1, 1, 1}}, Case{"plane", {1, 0, 1}},
                          Case{"zone_ring", {2, 0.6f, 2}}}) {
        SCOPED_TRACE(c.name);
        auto m = MeshLibrary::Generate(c.name);
        ASSERT_TRUE(m);
        Vec3 size = m->boundsMax - m->boundsMin;
        EXPECT_NEAR(size.x, c.size.x, 0.02f);
        EXPECT_NEAR(size.y, c.size.y, 0.02f);
        EXPECT_NEAR(size.z, c.size.z, 0.02f);
    }
}

// The garage shows the trucks side by side: their cabs must differ in shape, not only in colour.
TEST(MeshLibrary, TruckCabsAreDistinct) {
    std::set<std::pair<int, int>> shapes;
    for (const char* name : {"cab", "cab_flat", "cab_long"}) {
        auto m = MeshLibrary::Generate(name);
        ASSERT_TRUE(m);
        Vec3 size = m->boundsMax - m->boundsMin;
        // Length and height to the decimetre.
        shapes.insert({int(std::lround(size.z * 10)), int(std::lround(size.y * 10))});
        EXPECT_NEAR(m->boundsMin.y, 0.0f, 0.35f) << name << " stands on the chassis";
    }
    EXPECT_EQ(shapes.size(), 3u);
}

TEST(MeshLibrary, PaintedAndFixedParts) {
    // A cab is painted by its material but keeps its glass dark; a tyre keeps its own colour.
    auto cab = MeshLibrary::Generate("cab");
    auto wheel = MeshLibrary::Generate("wheel");
    ASSERT_TRUE(cab && wheel);
    int painted = 0, fixed = 0;
    for (const auto& v : cab->vertices) (v.paint > 0.5f ? painted : fixed)++;
    EXPECT_GT(painted, 0);
    EXPECT_GT(fixed, 0);
    for (const auto& v : wheel->vertices) EXPECT_EQ(v.paint, 0.0f);
}

TEST(MeshBuilder, DegenerateTrianglesAreDropped) {
    MeshBuilder b;
    b.Triangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, Vec3::Up());
    MeshData m = std::move(b).Build();
    EXPECT_EQ(m.TriangleCount(), 0u);
    EXPECT_EQ(m.BoundingRadius(), 0.0f);
}

TEST(MeshBuilder, PoseMovesAndTurnsPrimitives) {
    MeshBuilder b;
    b.SetPose({10, 0, 0}, Quat::Euler(0, 90, 0));
    b.Box({0, 0, 1}, {0.2f, 0.2f, 0.2f});
    MeshData m = std::move(b).Build();
    // Turning +z by 90 degrees about y gives +x.
    EXPECT_NEAR(m.BoundsCentre().x, 11.0f, 1e-4f);
    EXPECT_NEAR(m.BoundsCentre().z, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace th
