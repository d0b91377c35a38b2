#pragma once
// The trees of one terrain sorted into square cells over the ground. A lens visits only the cells within its
// tree distance, skips those it does not see, and looks at single trees only in the cells it sees in part
// or that reach nearer than the billboard distance; the trees of a cell wholly seen and wholly between the
// billboard and the tree distance are billboards without a test. So the work of a frame follows what is
// near the lens, not the size of the forest.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Math.h"
#include "engine/render/RenderMath.h"

namespace th {

class TreeCells {
public:
    // A tree: its foot, from which distances are measured, the sphere around what is drawn of it, and the
    // place by which it is reported (its place in the terrain's list).
    struct Tree {
        Vec3 foot;
        glm::vec3 centre{0.0f};
        float radius = 0;
        uint32_t place = 0;
    };
    // What a lens sees, by the trees' places.
    struct Seen {
        // Seen trees to be sorted into full trees and billboards one by one (TreeLod), with their feet.
        std::vector<uint32_t> trees;
        std::vector<Vec3> feet;
        // Seen trees that are billboards whatever else is near: their cell lies wholly between the two
        // distances.
        std::vector<uint32_t> billboards;
        int cellsVisited = 0;
        int treesExamined = 0;  // trees looked at one by one

        void Clear();
    };

    // Sorts `trees` into cells (`cellSize` metres; larger when the trees spread over more than 1024 cells
    // a side).
    void Build(const std::vector<Tree>& trees, float cellSize = 32);
    size_t size() const { return places_.size(); }

    // The trees `frustum` sees within `treeDistance` of `eye`. Trees at least `billboardDistance` away
    // whose whole cell is seen and lies between the two distances go to `billboards` when
    // `wholeBillboards` is set, to `trees` otherwise.
    void Gather(const Frustum& frustum, const Vec3& eye, float treeDistance, float billboardDistance,
                bool wholeBillboards, Seen& out) const;

private:
    struct Cell {
        uint32_t first = 0, count = 0;
        glm::vec3 footLo{0.0f}, footHi{0.0f};  // around the feet
        glm::vec3 lo{0.0f}, hi{0.0f};          // around the spheres
    };
    float cellSize_ = 32;
    float originX_ = 0, originZ_ = 0;
    int nx_ = 0, nz_ = 0;
    std::vector<Cell> cells_;
    // In cell order: the place of each tree in the list, its foot and its sphere.
    std::vector<uint32_t> places_;
    std::vector<Vec3> feet_;
    std::vector<glm::vec4> spheres_;
};

}  // namespace th
