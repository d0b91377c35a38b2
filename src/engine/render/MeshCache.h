#pragma once
// GPU copies of the generated meshes, made on first use. An unknown name is reported once and drawn as
// a box, so a typo in a scene shows up on screen and in the log instead of vanishing.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/render/GpuMesh.h"

namespace th {

class Log;

class MeshCache {
public:
    explicit MeshCache(Log& log) : log_(log) {}

    struct Entry {
        GpuMesh gpu;
        MeshData data;  // kept for bounds and impostor baking
        float radius = 0;
        Vec3 centre;
    };

    Entry& Get(std::string_view name);

private:
    Log& log_;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> meshes_;
    std::set<std::string, std::less<>> reported_;
};

}  // namespace th
