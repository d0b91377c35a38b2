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

// The garage shows the trucks side by side: their cabins and noses must differ in shape, not only in colour.
TEST(MeshLibrary, TruckCabinsAndHoodsAreDistinct) {
    std::set<std::pair<int, int>> shapes;
    for (const char* name : {"cabin", "cabin_sleeper", "cabin_flat", "hood", "hood_square"}) {
        auto m = MeshLibrary::Generate(name);
        ASSERT_TRUE(m) << name;
        Vec3 size = m->boundsMax - m->boundsMin;
        // Length and height to the decimetre.
        shapes.insert({int(std::lround(size.z * 10)), int(std::lround(size.y * 10))});
        EXPECT_NEAR(m->boundsMin.y, 0.0f, 0.05f) << name << " stands on the frame";
    }
    EXPECT_EQ(shapes.size(), 5u);
}

// Parts that a template stretches to a collider's box: their bounds are the box they are designed in, centred
// on the origin in x and z, so that stretching keeps their proportions close to the model.
TEST(MeshLibrary, VehiclePartsHaveTheirDesignedBounds) {
    struct Case {
        const char* name;
        Vec3 size;
    };
    for (const Case& c : {Case{"chassis", {1.0f, 0.32f, 7.0f}}, Case{"wheel", {0.4f, 1.0f, 1.0f}},
                          Case{"wheel_dual", {0.7f, 1.0f, 1.0f}}, Case{"log", {1.0f, 1.0f, 1.0f}},
                          Case{"trailer_deck", {2.5f, 0.3f, 9.0f}}, Case{"headboard", {2.5f, 1.6f, 0.15f}},
                          Case{"stake", {0.12f, 1.3f, 0.12f}}, Case{"bunk", {2.5f, 0.15f, 0.25f}},
                          Case{"fuel_tank", {0.6f, 0.6f, 1.2f}}}) {
        SCOPED_TRACE(c.name);
        auto m = MeshLibrary::Generate(c.name);
        ASSERT_TRUE(m);
        Vec3 size = m->boundsMax - m->boundsMin;
        EXPECT_NEAR(size.x, c.size.x, 0.02f);
        EXPECT_NEAR(size.y, c.size.y, 0.02f);
        EXPECT_NEAR(size.z, c.size.z, 0.02f);
        EXPECT_NEAR(m->BoundsCentre().x, 0.0f, 0.01f);
        EXPECT_NEAR(m->BoundsCentre().z, 0.0f, 0.01f);
    }
}

// Round parts seen from outside: every face of a tyre's tread and of a log's bark looks away from the axis,
// and the cut ends and walls look along it, so none is culled from the outside.
TEST(MeshLibrary, TyresAndLogsFaceAwayFromTheirAxis) {
    struct Case {
        const char* name;
        int axis;  // 0 x, 2 z
    };
    for (const Case& c : {Case{"wheel", 0}, Case{"wheel_dual", 0}, Case{"log", 2}}) {
        SCOPED_TRACE(c.name);
        auto m = MeshLibrary::Generate(c.name);
        ASSERT_TRUE(m);
        for (size_t t = 0; t < m->TriangleCount(); ++t) {
            Vec3 centroid =
                (m->vertices[m->indices[t * 3]].position + m->vertices[m->indices[t * 3 + 1]].position +
                 m->vertices[m->indices[t * 3 + 2]].position) /
                3.0f;
            Vec3 n = m->vertices[m->indices[t * 3]].normal;
            Vec3 radial = c.axis == 0 ? Vec3{0, centroid.y, centroid.z} : Vec3{centroid.x, centroid.y, 0};
            // The tread, and the bark (the painted faces); hubs, nuts and end grain sit on the ends.
            bool outside =
                c.axis == 0 ? radial.Magnitude() > 0.4f : m->vertices[m->indices[t * 3]].paint > 0.5f;
            if (!outside) continue;
            float along = c.axis == 0 ? n.x * centroid.x : n.z * centroid.z;
            EXPECT_TRUE(Vec3::Dot(n, radial) > -1e-4f || along > 0) << "triangle " << t;
        }
    }
}

TEST(MeshLibrary, PaintedAndFixedParts) {
    // A cabin is painted by its material but keeps its glass dark; a wheel's rim takes the colour, its tyre
    // stays black; a log's bark takes the colour, its end grain does not.
    for (const char* name : {"cabin", "wheel", "log"}) {
        SCOPED_TRACE(name);
        auto m = MeshLibrary::Generate(name);
        ASSERT_TRUE(m);
        int painted = 0, fixed = 0;
        for (const auto& v : m->vertices) (v.paint > 0.5f ? painted : fixed)++;
        EXPECT_GT(painted, 0);
        EXPECT_GT(fixed, 0);
    }
    auto wheel = MeshLibrary::Generate("wheel");
    for (const auto& v : wheel->vertices) {
        if (std::hypot(v.position.y, v.position.z) > 0.45f) {
            EXPECT_EQ(v.paint, 0.0f) << "the tread is rubber";
        }
    }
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
