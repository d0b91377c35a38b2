/*
 * Runs TreeLod::Bucket over made-up forests and checks how it splits them into full models,
 * billboards and culled trees. Each call takes positions, optional visibility flags, an eye and a
 * settings row, and fills a result whose entries point back into the positions by index. A tree
 * inside the cross-fade stretch is in both lists with partial opacities, so the checks add these
 * up per tree. Settings rows read: tree distance, billboard distance, cross-fade length,
 * full-model budget.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/render/TreeLod.h"

namespace th {
namespace {

// A forest on a 20 m grid around the origin, out to 1.2 km.
std::vector<Vec3> Forest() {
    // 121 by 121 gives 14,641 trees, with corners near 1.7 km, so even the 1000 m level has some
    // to cull.
    std::vector<Vec3> trees;
    for (int z = -60; z <= 60; ++z)
        for (int x = -60; x <= 60; ++x) trees.push_back({x * 20.0f + 3, 0, z * 20.0f + 7});
    return trees;
}

// The terrain quality rows the game's settings use (levels 0 to 4).
const TreeLodSettings kLevels[] = {
    {250, 30, 5, 5}, {500, 50, 10, 10}, {650, 75, 25, 20}, {800, 100, 40, 30}, {1000, 150, 50, 50},
};

TEST(TreeLod, EachQualityLevelKeepsItsLimits) {
    auto trees = Forest();
    Vec3 eye{0, 2, 0};
    // Starting at -1 lets the first level pass the comparisons with a previous one.
    int previousDrawn = -1, previousFull = -1;
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE(level);
        const TreeLodSettings& s = kLevels[level];
        TreeLodResult r;
        TreeLod::Bucket(trees, nullptr, eye, s, r);
        EXPECT_LE(int(r.full.size()), s.maximumFullLodCount);
        std::map<uint32_t, float> opacity;
        for (const auto& d : r.full) {
            float dist = (trees[d.index] - eye).Magnitude();
            EXPECT_LT(dist, s.billboardDistance);
            opacity[d.index] += d.opacity;
        }
        for (const auto& d : r.billboards) {
            EXPECT_LE((trees[d.index] - eye).Magnitude(), s.treeDistance);
            opacity[d.index] += d.opacity;
        }
        // A cross-fading tree shows as much in total as a solid one.
        for (const auto& [i, o] : opacity) EXPECT_NEAR(o, 1.0f, 1e-5f) << "tree " << i;
        int inRange = 0;
        for (const auto& t : trees) inRange += (t - eye).Magnitude() <= s.treeDistance;
        EXPECT_EQ(int(opacity.size()), inRange)
            << "every tree within the tree distance is drawn one way or both";
        EXPECT_EQ(r.culled, int(trees.size()) - inRange);
        int drawn = int(opacity.size());
        // Trees drawn must strictly grow with the level, while full models may tie.
        EXPECT_GT(drawn, previousDrawn);
        EXPECT_GE(int(r.full.size()), previousFull);
        previousDrawn = drawn;
        previousFull = int(r.full.size());
    }
}

TEST(TreeLod, TheNearestTreesGetTheFullDetailBudget) {
    auto trees = Forest();
    Vec3 eye{0, 2, 0};
    TreeLodResult r;
    // Far more than 10 trees stand within 150 m, so the budget decides here, not the distance; a
    // fade length of 0 keeps each tree in one list.
    TreeLod::Bucket(trees, nullptr, eye, {1000, 150, 0, 10}, r);
    ASSERT_EQ(r.full.size(), 10u);
    float farthestFull = 0;
    for (const auto& d : r.full) farthestFull = std::max(farthestFull, (trees[d.index] - eye).Magnitude());
    // The small tolerance allows for trees at equal distance on either side of the cut.
    for (const auto& d : r.billboards) EXPECT_GE((trees[d.index] - eye).Magnitude(), farthestFull - 1e-4f);
    EXPECT_EQ(r.crossFading, 0);
}

TEST(TreeLod, CrossFadeBlendsOverItsLength) {
    std::vector<Vec3> row;
    // With the eye at the origin, x is the distance: 0 to 97.5 m in steps of 2.5.
    for (int i = 0; i < 40; ++i) row.push_back({float(i) * 2.5f, 0, 0});
    TreeLodResult r;
    TreeLod::Bucket(row, nullptr, {0, 0, 0}, {500, 50, 10, 1000}, r);
    int fading = 0;
    for (const auto& d : r.full) {
        float dist = row[d.index].x;
        if (dist <= 40) {
            EXPECT_EQ(d.opacity, 1.0f) << dist;
        } else {
            ++fading;
            // The fade runs over the last 10 m before 50: 42.5 gives 0.75, 45 gives 0.5 and 47.5
            // gives 0.25. The tree at 50 is no longer a full model.
            EXPECT_NEAR(d.opacity, 1 - (dist - 40) / 10, 1e-5f) << dist;
        }
    }
    EXPECT_EQ(fading, r.crossFading);
    EXPECT_EQ(fading, 3);  // 42.5, 45, 47.5
}

TEST(TreeLod, InvisibleTreesDoNotUseTheBudget) {
    std::vector<Vec3> trees{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // The nearest tree is hidden, so the single full model goes to index 1 and index 2 becomes a
    // billboard; index 0 is in neither list.
    std::vector<uint8_t> visible{0, 1, 1};
    TreeLodResult r;
    TreeLod::Bucket(trees, &visible, {0, 0, 0}, {100, 50, 0, 1}, r);
    ASSERT_EQ(r.full.size(), 1u);
    EXPECT_EQ(r.full[0].index, 1u);
    ASSERT_EQ(r.billboards.size(), 1u);
    EXPECT_EQ(r.billboards[0].index, 2u);
}

TEST(TreeLod, ZeroBudgetAndZeroDistances) {
    auto trees = Forest();
    TreeLodResult r;
    TreeLod::Bucket(trees, nullptr, {0, 0, 0}, {300, 50, 5, 0}, r);
    EXPECT_TRUE(r.full.empty());
    EXPECT_FALSE(r.billboards.empty());
    // The result is reused, so Bucket must empty the billboards of the call before.
    TreeLod::Bucket(trees, nullptr, {0, 0, 0}, {0, 0, 0, 10}, r);
    EXPECT_TRUE(r.full.empty());
    EXPECT_TRUE(r.billboards.empty());
    EXPECT_EQ(r.culled, int(trees.size()));
}

}  // namespace
}  // namespace th
