/*
 * Sorts trees into a grid of square cells, then answers which of them a lens sees. Build counts
 * the trees per cell and lays their places, feet and spheres out in parallel arrays, so a cell is
 * one run of indices. Gather walks the cells in reach of the eye and either drops a cell, takes it
 * whole as billboards, or passes its trees on for sorting one by one. Build must run again
 * whenever the trees change, since the cells hold copies.
 */
#include "engine/render/TreeCells.h"

#include <algorithm>
#include <cmath>

namespace th {

namespace {

constexpr int kMaxCellsPerSide = 1024;

// Squared distance from `p` to the nearest and to the farthest point of a box.
float NearestSqr(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
    // On each axis at most one difference is positive, and none when p lies between the faces. For
    // a box from 10 to 20, p = 4 gives 6 and p = 15 gives 0.
    glm::vec3 d = glm::max(glm::max(lo - p, p - hi), glm::vec3(0.0f));
    return glm::dot(d, d);
}
float FarthestSqr(const glm::vec3& p, const glm::vec3& lo, const glm::vec3& hi) {
    // The farther face on each axis leads to the farthest corner: from 4 to a box of 10 to 20 that
    // is 16.
    glm::vec3 d = glm::max(glm::abs(p - lo), glm::abs(p - hi));
    return glm::dot(d, d);
}

}  // namespace

void TreeCells::Seen::Clear() {
    trees.clear();
    feet.clear();
    billboards.clear();
    cellsVisited = treesExamined = 0;
}

void TreeCells::Build(const std::vector<Tree>& trees, float cellSize) {
    cells_.clear();
    places_.clear();
    feet_.clear();
    spheres_.clear();
    nx_ = nz_ = 0;
    if (trees.empty()) return;
    float minX = trees[0].foot.x, maxX = minX, minZ = trees[0].foot.z, maxZ = minZ;
    for (const Tree& t : trees) {
        minX = std::min(minX, t.foot.x);
        maxX = std::max(maxX, t.foot.x);
        minZ = std::min(minZ, t.foot.z);
        maxZ = std::max(maxZ, t.foot.z);
    }
    float extent = std::max(maxX - minX, maxZ - minZ);
    // Wide forests get larger cells: 40000 m across gives 40000 / 1023, about 39 m. The small
    // minimum avoids a division by zero when cellSize is 0 and the trees share one spot.
    cellSize_ = std::max({cellSize, extent / float(kMaxCellsPerSide - 1), 1e-3f});
    originX_ = minX;
    originZ_ = minZ;
    nx_ = std::min(kMaxCellsPerSide, int((maxX - minX) / cellSize_) + 1);
    nz_ = std::min(kMaxCellsPerSide, int((maxZ - minZ) / cellSize_) + 1);
    cells_.resize(size_t(nx_) * size_t(nz_));
    auto cellOf = [&](const Vec3& p) {
        int x = std::clamp(int((p.x - originX_) / cellSize_), 0, nx_ - 1);
        int z = std::clamp(int((p.z - originZ_) / cellSize_), 0, nz_ - 1);
        return size_t(z) * size_t(nx_) + size_t(x);
    };
    // Counted, then laid out cell after cell in list order within each cell.
    for (const Tree& t : trees) ++cells_[cellOf(t.foot)].count;
    // Turns counts into start indices: counts 3, 0, 2 give 0, 3, 3. Each count goes back to zero
    // to serve as the fill position in the next pass.
    uint32_t first = 0;
    for (Cell& c : cells_) {
        c.first = first;
        first += c.count;
        c.count = 0;
    }
    places_.resize(trees.size());
    feet_.resize(trees.size());
    spheres_.resize(trees.size());
    for (uint32_t i = 0; i < trees.size(); ++i) {
        const Tree& t = trees[i];
        Cell& c = cells_[cellOf(t.foot)];
        uint32_t at = c.first + c.count;
        glm::vec3 foot = ToGlm(t.foot);
        glm::vec3 lo = t.centre - glm::vec3(t.radius), hi = t.centre + glm::vec3(t.radius);
        // The first tree sets the bounds, as growing them from their zero defaults would stretch
        // the box to the world origin.
        if (c.count++ == 0) {
            c.footLo = c.footHi = foot;
            c.lo = lo;
            c.hi = hi;
        } else {
            c.footLo = glm::min(c.footLo, foot);
            c.footHi = glm::max(c.footHi, foot);
            c.lo = glm::min(c.lo, lo);
            c.hi = glm::max(c.hi, hi);
        }
        places_[at] = t.place;
        feet_[at] = t.foot;
        spheres_[at] = glm::vec4(t.centre, t.radius);
    }
}

void TreeCells::Gather(const Frustum& frustum, const Vec3& eye, float treeDistance, float billboardDistance,
                       bool wholeBillboards, Seen& out) const {
    out.Clear();
    // Written as a negation so that a NaN distance is turned away as well.
    if (cells_.empty() || !(treeDistance >= 0)) return;
    const float far2 = treeDistance * treeDistance;
    const float billboard = std::min(billboardDistance, treeDistance);
    const float near2 = billboard * billboard;
    const glm::vec3 e = ToGlm(eye);
    // The square of cells around the eye that the tree distance reaches, as far as there are cells.
    auto span = [&](float at, float origin, int n, int& a, int& b) {
        // Floor matters below zero: a reach ending at -0.5 cells gives b = -1 and an empty loop,
        // where a plain cast would give 0 and visit a cell.
        a = int(std::floor((at - treeDistance - origin) / cellSize_));
        b = int(std::floor((at + treeDistance - origin) / cellSize_));
        a = std::max(a, 0);
        b = std::min(b, n - 1);
    };
    int x0, x1, z0, z1;
    span(eye.x, originX_, nx_, x0, x1);
    span(eye.z, originZ_, nz_, z0, z1);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const Cell& c = cells_[size_t(z) * size_t(nx_) + size_t(x)];
            if (c.count == 0) continue;
            ++out.cellsVisited;
            const float nearest = NearestSqr(e, c.footLo, c.footHi);
            // Distance is judged by the feet, visibility by the box around the spheres, which may
            // reach past the feet.
            if (nearest > far2 || !frustum.BoxVisible(c.lo, c.hi)) continue;
            const bool inside = frustum.BoxInside(c.lo, c.hi);
            const uint32_t end = c.first + c.count;
            if (inside && wholeBillboards && nearest >= near2 && FarthestSqr(e, c.footLo, c.footHi) <= far2) {
                for (uint32_t k = c.first; k < end; ++k) out.billboards.push_back(places_[k]);
                continue;
            }
            for (uint32_t k = c.first; k < end; ++k) {
                ++out.treesExamined;
                const glm::vec4& s = spheres_[k];
                // A cell wholly inside the frustum needs no sphere test. Distance is not tested
                // here, so trees beyond treeDistance can be passed on; TreeLod::Bucket drops them.
                if (!inside && !frustum.SphereVisible(glm::vec3(s), s.w)) continue;
                out.trees.push_back(places_[k]);
                out.feet.push_back(feet_[k]);
            }
        }
}

}  // namespace th
