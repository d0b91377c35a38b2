/*
 * Splits trees by distance into full meshes and billboards in three steps: drop those out of
 * range, cut the near ones down to the budget, then cross-fade those close to the billboard
 * distance. Indices in the result refer to `positions`.
 */
#include "engine/render/TreeLod.h"

#include <algorithm>
#include <cmath>

namespace th {

void TreeLodResult::Clear() {
    full.clear();
    billboards.clear();
    crossFading = 0;
    culled = 0;
}

void TreeLod::Bucket(const std::vector<Vec3>& positions, const std::vector<uint8_t>* visible, const Vec3& eye,
                     const TreeLodSettings& s, TreeLodResult& out) {
    out.Clear();
    float treeD2 = s.treeDistance * s.treeDistance;
    float billboardD = std::min(s.billboardDistance, s.treeDistance);
    float fade = std::clamp(s.crossFadeLength, 0.0f, billboardD);
    // Candidates for full detail, with their squared distance.
    std::vector<std::pair<float, uint32_t>> near;
    for (uint32_t i = 0; i < positions.size(); ++i) {
        if (visible && !(*visible)[i]) continue;
        float d2 = (positions[i] - eye).SqrMagnitude();
        if (d2 > treeD2) {
            ++out.culled;
            continue;
        }
        if (d2 < billboardD * billboardD)
            near.push_back({d2, i});
        else
            out.billboards.push_back({i, 1});
    }
    size_t budget = size_t(std::max(s.maximumFullLodCount, 0));
    if (near.size() > budget) {
        // Moves the nearest `budget` trees to the front without sorting them; equal distances go
        // by lower index. The rest become opaque billboards.
        std::nth_element(near.begin(), near.begin() + long(budget), near.end());
        for (size_t k = budget; k < near.size(); ++k) out.billboards.push_back({near[k].second, 1});
        near.resize(budget);
    }
    float fadeStart = billboardD - fade;
    for (const auto& [d2, i] : near) {
        float d = std::sqrt(d2);
        if (fade > 0 && d > fadeStart) {
            // With a billboard distance of 50 and a fade of 5, a tree at 47.5 gets t = 0.5 and is
            // drawn both ways at half opacity; at 45 or nearer it is only a mesh.
            float t = Clamp01((d - fadeStart) / fade);
            out.full.push_back({i, 1 - t});
            out.billboards.push_back({i, t});
            ++out.crossFading;
        } else {
            out.full.push_back({i, 1});
        }
    }
}

}  // namespace th
