#pragma once
// Reads the scene's terrain components into what the renderer draws: their height fields, their trees in
// world space and their drawing settings, as the terrain holds them (scene components set them, for
// example from the quality level). The height field is copied again only when the terrain's heights
// change, the trees only when its trees do.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/TerrainDrawSource.h"

namespace th {

class Scene;
class Terrain;
class Component;

class SceneTerrains {
public:
    void Collect(Scene& scene, std::vector<TerrainDrawSource>& out);
    void Clear() { copies_.clear(); }

private:
    struct Copy {
        std::weak_ptr<Component> owner;
        TerrainSurface surface;
        std::vector<TreeInstanceData> trees;
        int heightsVersion = -1, treesVersion = -1;  // the terrain's, when copied
        uint64_t treesRevision = 0;                  // counts the copies of the trees
        Vec3 position;
    };
    std::map<const Terrain*, Copy> copies_;
};

}  // namespace th
