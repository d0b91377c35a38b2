#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/GrassField.h"

namespace th {
namespace {

TerrainSurface Meadow() {
    TerrainSurface s;
    s.resolution = 65;
    s.size = {256, 20, 256};
    s.position = {-128, 0, -128};
    s.heights.assign(size_t(65 * 65), 0.1f);
    return s;
}

TEST(GrassField, CountFollowsTheDetailDistance) {
    TerrainSurface s = Meadow();
    std::vector<GrassInstance> g;
    size_t previous = 0;
    for (float d : {30.0f, 60.0f, 100.0f}) {
        GrassField::Collect(s, {0, 5, 0}, d, 1, g);
        for (const auto& t : g) EXPECT_LE(std::hypot(t.position.x, t.position.z), d + 1e-3f);
        // Roughly the tufts per area of the circle.
        float expected =
            kPi * d * d / (GrassField::kCellSize * GrassField::kCellSize) * GrassField::kTuftsPerCell;
        EXPECT_NEAR(float(g.size()), expected, expected * 0.15f) << d;
        EXPECT_GT(g.size(), previous);
        previous = g.size();
    }
    GrassField::Collect(s, {0, 5, 0}, 0, 1, g);
    EXPECT_TRUE(g.empty());
}

TEST(GrassField, DensityThinsTheSameTufts) {
    TerrainSurface s = Meadow();
    std::vector<GrassInstance> all, half, none;
    GrassField::Collect(s, {0, 5, 0}, 40, 1, all);
    GrassField::Collect(s, {0, 5, 0}, 40, 0.5f, half);
    GrassField::Collect(s, {0, 5, 0}, 40, 0, none);
    EXPECT_TRUE(none.empty());
    EXPECT_NEAR(float(half.size()), float(all.size()) / 2, float(all.size()) * 0.06f);
    std::set<std::pair<float, float>> kept;
    for (const auto& t : all) kept.insert({t.position.x, t.position.z});
    for (const auto& t : half) EXPECT_TRUE(kept.count({t.position.x, t.position.z}));
}

TEST(GrassField, TuftsStayPutAsTheLensMoves) {
    TerrainSurface s = Meadow();
    std::vector<GrassInstance> a, b;
    GrassField::Collect(s, {0, 5, 0}, 20, 1, a);
    GrassField::Collect(s, {5, 5, 0}, 20, 1, b);
    auto key = [](const GrassInstance& t) {
        return std::pair<long, long>{std::lround(t.position.x * 1000), std::lround(t.position.z * 1000)};
    };
    std::set<std::pair<long, long>> at;
    for (const auto& t : b) at.insert(key(t));
    int shared = 0;
    for (const auto& t : a) {
        // Every tuft within reach of both lenses is the same tuft in the same place.
        if (std::hypot(t.position.x - 5, t.position.z) >= 19) continue;
        EXPECT_TRUE(at.count(key(t))) << t.position.x << " " << t.position.z;
        ++shared;
    }
    EXPECT_GT(shared, 100);
}

TEST(GrassField, SitsOnTheGroundAndNotOnCliffsOrOffTheEdge) {
    TerrainSurface s = Meadow();
    // A cliff along x = 0: the right half is 20 m higher.
    for (int z = 0; z < 65; ++z)
        for (int x = 32; x < 65; ++x) s.heights[size_t(z * 65 + x)] = 1.0f;
    std::vector<GrassInstance> g;
    GrassField::Collect(s, {120, 5, 0}, 40, 1, g);
    ASSERT_FALSE(g.empty());
    for (const auto& t : g) {
        EXPECT_NEAR(t.position.y, s.HeightAt(t.position.x, t.position.z), 1e-4f);
        EXPECT_LE(t.position.x, 128.0f);
        EXPECT_GT(std::fabs(t.position.x - 0), 2.0f) << "no grass on the cliff face";
    }
}

}  // namespace
}  // namespace th
