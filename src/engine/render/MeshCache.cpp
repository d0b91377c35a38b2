/*
 * Looks meshes up by name and generates and uploads them on a miss. Entries are held by pointer,
 * so a returned reference stays valid while the map grows.
 */
#include "engine/render/MeshCache.h"

#include "engine/core/Log.h"
#include "engine/render/MeshLibrary.h"

namespace th {

MeshCache::Entry& MeshCache::Get(std::string_view name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return *it->second;
    auto data = MeshLibrary::Generate(name);
    if (!data) {
        // The insert succeeds only the first time, which limits the warning to one per name.
        if (reported_.insert(std::string(name)).second)
            log_.Warning("renderer: no mesh named '" + std::string(name) + "'; drawing a box in its place");
        // The test for "box" keeps the nested Get from calling itself without end.
        if (name != "box") {
            Entry& box = Get("box");
            // Alias the unknown name to the box so the warning is not looked up again every frame.
            auto alias = std::make_unique<Entry>();
            // The alias holds its own copy of the geometry and its own upload.
            alias->data = box.data;
            alias->gpu.Upload(alias->data);
            alias->radius = box.radius;
            alias->centre = box.centre;
            return *meshes_.emplace(std::string(name), std::move(alias)).first->second;
        }
        data = MeshLibrary::Generate("box");
    }
    auto e = std::make_unique<Entry>();
    e->data = std::move(*data);
    e->gpu.Upload(e->data);
    e->radius = e->data.BoundingRadius();
    e->centre = e->data.BoundsCentre();
    return *meshes_.emplace(std::string(name), std::move(e)).first->second;
}

}  // namespace th
