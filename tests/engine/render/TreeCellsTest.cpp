// Trees in cells: a lens gets exactly the trees a tree-by-tree test would give it (seen, within the tree
// distance), the wholesale billboards only where every tree of the cell is one, and looks at few trees one
// by one when the forest around it is large.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/render/RenderMath.h"
#include "engine/render/TreeCells.h"

namespace th {
namespace {

// The generator is a 64-bit linear congruential step whose top 24 bits become a float in [0, 1),
// so a seed repeats its forest exactly. Feet fill a square of the given side centred on the
// origin, at heights from 0 up to 20.
std::vector<TreeCells::Tree> RandomForest(int count, float side, uint64_t seed) {
    std::vector<TreeCells::Tree> trees;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return float(seed >> 40) / float(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        TreeCells::Tree t;
        t.foot = {next() * side - side / 2, next() * 20, next() * side - side / 2};
        t.radius = 2 + 4 * next();
        // The sphere rests on the foot: its centre sits one radius, 2 to 6, above it.
        t.centre = ToGlm(t.foot) + glm::vec3(0, t.radius, 0);
        t.place = uint32_t(i * 3 + 1);  // places need not be the positions in the list
        trees.push_back(t);
    }
    return trees;
}

struct View {
    const char* what;
    Vec3 eye;
    Quat turn;
    float fieldOfView;
    float treeDistance, billboardDistance;
};

// The expected set comes from testing every tree on its own; Gather has to produce the same set in
// both billboard modes, from every view.
TEST(TreeCells, ALensGetsWhatATreeByTreeTestGives) {
    const auto trees = RandomForest(20000, 3000, 5);
    TreeCells cells;
    cells.Build(trees);
    ASSERT_EQ(cells.size(), trees.size());
    const View views[] = {
        {"level ground, far trees", {0, 2, 0}, Quat::Euler(0, 30, 0), 60, 1000, 150},
        {"looking down from a hill", {400, 120, -300}, Quat::Euler(35, 200, 0), 70, 800, 100},
        {"short distances", {-900, 5, 900}, Quat::Euler(0, 135, 0), 50, 250, 30},
        {"billboards as far as the trees", {100, 3, 100}, Quat::Euler(5, 300, 0), 60, 500, 500},
        {"outside the forest, looking away", {5000, 2, 5000}, Quat::Euler(0, 45, 0), 60, 1000, 150},
    };
    size_t wholesale = 0;
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        glm::mat4 viewProj =
            PerspectiveMatrix(v.fieldOfView, 16.0f / 9.0f, 0.3f, 3000) * ViewMatrix(v.eye, v.turn);
        Frustum frustum(viewProj);
        // Visibility is judged on the bounding sphere but distance on the foot, with the limit
        // itself included.
        std::set<uint32_t> expected;
        for (const auto& t : trees)
            if (frustum.SphereVisible(t.centre, t.radius) &&
                (t.foot - v.eye).SqrMagnitude() <= v.treeDistance * v.treeDistance)
                expected.insert(t.place);
        for (bool wholeBillboards : {true, false}) {
            TreeCells::Seen seen;
            cells.Gather(frustum, v.eye, v.treeDistance, v.billboardDistance, wholeBillboards, seen);
            ASSERT_EQ(seen.trees.size(), seen.feet.size());
            std::set<uint32_t> got;
            size_t listed = 0;
            // Gather may hand back single trees beyond the tree distance, so the test drops those
            // by their foot before comparing. That reads feet[i] for trees[i], which is why the
            // sizes must match first.
            for (size_t i = 0; i < seen.trees.size(); ++i)
                if ((seen.feet[i] - v.eye).SqrMagnitude() <= v.treeDistance * v.treeDistance) {
                    got.insert(seen.trees[i]);
                    ++listed;
                }
            // Wholesale billboards get no such filter: each has to lie between the two distances
            // already, since nobody tests them singly afterwards.
            for (uint32_t place : seen.billboards) {
                // Undoes the numbering from RandomForest: place 7 leads back to tree (7 - 1) / 3 =
                // 2.
                const auto& t = trees[(place - 1) / 3];
                float d2 = (t.foot - v.eye).SqrMagnitude();
                EXPECT_GE(d2, v.billboardDistance * v.billboardDistance);
                EXPECT_LE(d2, v.treeDistance * v.treeDistance);
                got.insert(place);
                ++listed;
            }
            EXPECT_EQ(got, expected);
            // The set swallows repeats, so only the separate count shows a tree that is in both
            // lists or twice in one.
            EXPECT_EQ(listed, got.size()) << "a tree listed twice";
            if (!wholeBillboards) {
                EXPECT_TRUE(seen.billboards.empty());
            }
            wholesale += seen.billboards.size();
        }
    }
    // Without this sum over all views, a Gather that never took a cell whole would still pass.
    EXPECT_GT(wholesale, 1000u) << "cells taken whole";
}

// The same view with a hundred times the trees, the extra ones far off: the trees looked at one by one
// stay as they were.
TEST(TreeCells, FarTreesCostNoLookAtAll) {
    auto near = RandomForest(10000, 600, 9);
    auto all = near;
    for (auto t : RandomForest(990000, 20000, 11)) {
        // Extra trees start 1500 out along x or z, past the 1000 tree distance, so none may add to
        // the result.
        if (std::max(std::abs(t.foot.x), std::abs(t.foot.z)) < 1500) continue;
        all.push_back(t);
    }
    ASSERT_GT(all.size(), 900000u);
    glm::mat4 viewProj =
        PerspectiveMatrix(60, 16.0f / 9.0f, 0.3f, 3000) * ViewMatrix({0, 2, 0}, Quat::Identity());
    Frustum frustum(viewProj);
    TreeCells::Seen small, large;
    TreeCells cells;
    cells.Build(near);
    cells.Gather(frustum, {0, 2, 0}, 1000, 150, true, small);
    // The same object is built again, so Build has to replace the earlier forest; leftovers would
    // count the near trees double.
    cells.Build(all);
    cells.Gather(frustum, {0, 2, 0}, 1000, 150, true, large);
    EXPECT_GT(small.treesExamined, 0);
    EXPECT_LE(large.treesExamined, small.treesExamined * 2);
    // Only the totals are compared, so a tree may move between the single and wholesale lists when
    // the cells differ.
    EXPECT_EQ(large.trees.size() + large.billboards.size(), small.trees.size() + small.billboards.size());
}

TEST(TreeCells, NoTreesNothingSeen) {
    TreeCells cells;
    cells.Build({});
    TreeCells::Seen seen;
    // A stale entry goes in first to show that Gather clears the result even when there are no
    // trees.
    seen.trees.push_back(1);
    cells.Gather(Frustum(glm::mat4(1.0f)), {}, 100, 10, true, seen);
    EXPECT_TRUE(seen.trees.empty());
    EXPECT_EQ(seen.cellsVisited, 0);
}

}  // namespace
}  // namespace th
