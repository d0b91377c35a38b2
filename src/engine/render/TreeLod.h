#pragma once
// Which trees are drawn how. Trees nearer than the billboard distance are drawn as full meshes, nearest
// first, until the maximum number of full-detail trees is reached; over the last cross-fade length before
// the billboard distance a full tree fades out while its billboard fades in. Every other tree within the
// tree distance is a billboard; trees beyond it are not drawn.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace th {

struct TreeLodSettings {
    float treeDistance = 2000;
    float billboardDistance = 50;
    float crossFadeLength = 5;
    int maximumFullLodCount = 50;
};

struct TreeDraw {
    uint32_t index = 0;
    // 1 opaque, towards 0 faded out (drawn dithered).
    float opacity = 1;
};

struct TreeLodResult {
    std::vector<TreeDraw> full;
    std::vector<TreeDraw> billboards;
    // Trees drawn both ways while they cross-fade (counted in both lists as well).
    int crossFading = 0;
    int culled = 0;

    void Clear();
};

class TreeLod {
public:
    // Buckets the trees at `positions` seen from `eye`. `visible` (optional, one flag per tree) marks the
    // trees inside the view; the others are skipped and do not use up the full-detail budget.
    static void Bucket(const std::vector<Vec3>& positions, const std::vector<uint8_t>* visible,
                       const Vec3& eye, const TreeLodSettings& settings, TreeLodResult& out);
};

}  // namespace th
