#pragma once
// Reads the scene's terrain components into what the renderer draws: their height fields, their trees in
// world space and their drawing settings. Copies are refreshed only when a terrain's version changes. A
// terrain met for the first time, and every terrain when the quality level changes, gets the drawing
// settings of the level (TerrainQuality).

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
    void Collect(Scene& scene, int qualityLevel, std::vector<TerrainDrawSource>& out);
    void Clear() { copies_.clear(); }

private:
    struct Copy {
        std::weak_ptr<Component> owner;
        TerrainSurface surface;
        std::vector<TreeInstanceData> trees;
        int version = -1;
        int qualityLevel = -1;
        Vec3 position;
    };
    std::map<const Terrain*, Copy> copies_;
};

}  // namespace th
