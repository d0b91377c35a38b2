/*
 * Builds chunk grids from computed height fields and checks which level of detail is chosen for a
 * given eye position, pixel error and level limit. A grid must be built before its chunks are read
 * or a level is selected. The projection from world size to screen pixels and the sampling of
 * heights and normals are checked on their own with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/TerrainLod.h"

namespace th {
namespace {

// Fills resolution × resolution samples row by row along x. Long waves stay within 0.2 to 0.8 and
// roughness adds a short ripple: 0.05 gives at most 0.15 to 0.85, as fractions of the height 60.
TerrainSurface Hills(int resolution, float roughness) {
    TerrainSurface s;
    s.resolution = resolution;
    s.size = {512, 60, 512};
    s.heights.resize(size_t(resolution) * size_t(resolution));
    for (int z = 0; z < resolution; ++z)
        for (int x = 0; x < resolution; ++x)
            s.heights[size_t(z * resolution + x)] = 0.5f + 0.3f * std::sin(x * 0.05f) * std::cos(z * 0.04f) +
                                                    roughness * std::sin(x * 1.7f + z * 2.3f);
    return s;
}

TEST(TerrainLod, ChunksCoverTheWholeSurface) {
    // 100 samples give 99 quads a side, which is not a power of two like the others, so the chunks
    // cannot all rely on even halving.
    for (int res : {257, 129, 100, 33}) {
        SCOPED_TRACE(res);
        TerrainChunkGrid grid;
        grid.Build(Hills(res, 0.01f));
        int quads = 0;
        for (const auto& c : grid.chunks()) {
            EXPECT_GT(c.quadsX, 0);
            EXPECT_GT(c.quadsZ, 0);
            quads += c.quadsX * c.quadsZ;
            EXPECT_EQ(c.levelError.size(), size_t(grid.levelCount()));
            EXPECT_EQ(c.levelError[0], 0.0f);
            // Errors may not shrink from one level to the next; a coarser level never claims to be
            // more exact than a finer one.
            for (size_t l = 1; l < c.levelError.size(); ++l) EXPECT_GE(c.levelError[l], c.levelError[l - 1]);
        }
        EXPECT_EQ(quads, (res - 1) * (res - 1));
    }
}

TEST(TerrainLod, FlatGroundIsDrawnCoarsestEverywhere) {
    TerrainSurface s = Hills(129, 0);
    // Roughness 0 still leaves the long waves, so the heights are levelled by hand.
    for (float& h : s.heights) h = 0.25f;
    TerrainChunkGrid grid;
    grid.Build(s);
    LodView view;
    view.eye = {10, 20, 10};
    for (const auto& c : grid.chunks()) EXPECT_EQ(grid.SelectLod(c, view, {1, 0}), grid.levelCount() - 1);
}

TEST(TerrainLod, FartherChunksAndLargerPixelErrorsAreCoarser) {
    TerrainChunkGrid grid;
    grid.Build(Hills(257, 0.01f));
    LodView view;
    view.eye = {16, 40, 16};
    const auto& chunks = grid.chunks();
    // Along the first row, away from the eye.
    for (int pe : {5, 20}) {
        // Below the finest level 0, so the first chunk passes whatever it selects.
        int previous = -1;
        for (int cx = 0; cx < grid.chunksPerSide(); ++cx) {
            int l = grid.SelectLod(chunks[size_t(cx)], view, {float(pe), 0});
            EXPECT_GE(l, previous) << "chunk " << cx << " pixel error " << pe;
            previous = l;
        }
    }
    int fine = 0, coarse = 0;
    for (const auto& c : chunks) {
        fine += grid.SelectLod(c, view, {5, 0});
        coarse += grid.SelectLod(c, view, {20, 0});
    }
    // Compared as sums because single chunks may get the same level for both pixel errors.
    EXPECT_GT(coarse, fine);
}

TEST(TerrainLod, MaximumLodLeavesOutTheFinestLevels) {
    TerrainChunkGrid grid;
    grid.Build(Hills(257, 0.05f));
    LodView view;
    view.eye = {100, 35, 100};
    int atZero = 0;
    for (const auto& c : grid.chunks()) {
        atZero += grid.SelectLod(c, view, {1, 0}) == 0;
        EXPECT_GE(grid.SelectLod(c, view, {1, 1}), 1);
        EXPECT_GE(grid.SelectLod(c, view, {1, 99}), grid.levelCount() - 1);
    }
    EXPECT_GT(atZero, 0) << "a rough surface seen from close by needs the finest level somewhere";
}

TEST(TerrainLod, ProjectedPixelsFollowDistanceAndLens) {
    LodView v;
    v.screenHeight = 720;
    v.fieldOfView = 60;
    float near = ProjectedPixels(1, 10, v), far = ProjectedPixels(1, 100, v);
    EXPECT_NEAR(near / far, 10.0f, 1e-3f);
    // 720 / (2 × tan 30°) is about 623.5, so one unit at distance 10 covers about 62.4 pixels.
    EXPECT_NEAR(near, 720 / (2 * std::tan(30 * kDeg2Rad)) / 10, 1e-2f);
    v.orthographic = true;
    v.orthographicSize = 36;
    EXPECT_NEAR(ProjectedPixels(1, 10, v), ProjectedPixels(1, 1000, v), 1e-5f);
    // 720 pixels show 2 × 36 = 72 units, so one unit is 10 pixels at any distance.
    EXPECT_NEAR(ProjectedPixels(1, 10, v), 10.0f, 1e-4f);
}

TEST(TerrainLod, EmptySurfaceHasNoChunks) {
    TerrainChunkGrid grid;
    grid.Build(TerrainSurface{});
    EXPECT_TRUE(grid.chunks().empty());
    TerrainSurface wrong;
    // Resolution 5 needs 25 heights; with only 3 the surface must be refused before any are
    // sampled.
    wrong.resolution = 5;
    wrong.heights.resize(3);
    grid.Build(wrong);
    EXPECT_TRUE(grid.chunks().empty());
}

TEST(TerrainSurface, SamplesHeightsAndNormals) {
    TerrainSurface s;
    s.resolution = 3;
    s.size = {20, 10, 20};
    s.position = {100, 5, 200};
    // A ramp rising along x: 0, 0.5, 1.
    s.heights = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    EXPECT_NEAR(s.HeightAt(100, 200), 5, 1e-5f);
    // 15 of 20 units along x lies halfway between the samples 0.5 and 1: 0.75 × 10 = 7.5 above the
    // base of 5.
    EXPECT_NEAR(s.HeightAt(115, 210), 5 + 7.5f, 1e-4f);
    EXPECT_NEAR(s.HeightAt(-50, 210), 5, 1e-5f) << "clamped at the edge";
    Vec3 n = s.NormalAt(110, 210);
    EXPECT_LT(n.x, -0.1f) << "a slope rising to +x faces -x";
    EXPECT_NEAR(n.z, 0, 1e-5f);
}

}  // namespace
}  // namespace th
