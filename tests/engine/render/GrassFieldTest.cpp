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

// Share of the full disc's tufts left by the thinning towards the edge: full inside kFadeStart of the
// distance, falling linearly to none at the distance.
float FadedShare() {
    const float a = GrassField::kFadeStart;
    float share = 0;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        float r = (float(i) + 0.5f) / n;
        float keep = r < a ? 1 : 1 - (r - a) / (1 - a);
        share += 2 * r * keep / n;
    }
    return share;
}

TEST(GrassField, CountFollowsTheDetailDistance) {
    TerrainSurface s = Meadow();
    std::vector<GrassInstance> g;
    size_t previous = 0;
    for (float d : {30.0f, 60.0f, 100.0f}) {
        GrassField::Collect(s, {0, 5, 0}, d, 1, g);
        for (const auto& t : g) EXPECT_LE(std::hypot(t.position.x, t.position.z), d + 1e-3f);
        // Roughly the tufts per area of the circle.
        float expected = kPi * d * d / (GrassField::kCellSize * GrassField::kCellSize) *
                         GrassField::kTuftsPerCell * FadedShare();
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
        // Every tuft well within reach of both lenses (before either thins out) is the same tuft in the same
        // place.
        float inner = 20 * GrassField::kFadeStart;
        if (std::hypot(t.position.x, t.position.z) >= inner ||
            std::hypot(t.position.x - 5, t.position.z) >= inner)
            continue;
        EXPECT_TRUE(at.count(key(t))) << t.position.x << " " << t.position.z;
        ++shared;
    }
    EXPECT_GT(shared, 50);
}

// The field has no hard edge: the tufts per square metre fall off over the last third of the distance.
TEST(GrassField, ThinsOutTowardsTheDetailDistance) {
    TerrainSurface s = Meadow();
    std::vector<GrassInstance> g;
    GrassField::Collect(s, {0, 5, 0}, 90, 1, g);
    auto perArea = [&](float r0, float r1) {
        int n = 0;
        for (const auto& t : g) {
            float r = std::hypot(t.position.x, t.position.z);
            n += r >= r0 && r < r1;
        }
        return float(n) / (kPi * (r1 * r1 - r0 * r0));
    };
    float inner = perArea(0, 50), mid = perArea(66, 75), outer = perArea(81, 90);
    EXPECT_NEAR(inner, GrassField::kTuftsPerCell / (GrassField::kCellSize * GrassField::kCellSize),
                inner * 0.1f);
    EXPECT_LT(mid, inner * 0.85f);
    EXPECT_LT(outer, mid * 0.6f);
    EXPECT_GT(outer, 0.0f);
}

// A grass map keeps roads and water bare: no tuft where it reads 0, half of them where it reads one half.
TEST(GrassField, TheGrassMapKeepsBareGroundBare) {
    TerrainSurface s = Meadow();
    s.grass.side = 64;
    s.grass.channels = 1;
    s.grass.values.assign(64 * 64, 1.0f);
    // A bare road 16 m wide along z through the middle (columns 30 to 33 of 64 over 256 m), and a half-grown
    // strip on the far right.
    for (int z = 0; z < 64; ++z) {
        for (int x = 30; x <= 33; ++x) s.grass.values[size_t(z * 64 + x)] = 0;
        for (int x = 52; x < 64; ++x) s.grass.values[size_t(z * 64 + x)] = 0.5f;
    }
    std::vector<GrassInstance> g;
    GrassField::Collect(s, {0, 5, 0}, 200, 1, g);
    int onRoad = 0, full = 0, half = 0;
    for (const auto& t : g) {
        float x = t.position.x;
        onRoad += std::fabs(x + 2) < 4;  // well inside the bare columns
        if (t.position.z > -20 && t.position.z < 20) {
            full += x > -60 && x < -40;
            half += x > 100 && x < 120;
        }
    }
    EXPECT_EQ(onRoad, 0);
    EXPECT_GT(full, 100);
    EXPECT_NEAR(float(half), full / 2.0f, full * 0.2f);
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
