/*
 * Keeps a copy of each terrain's heights and trees between calls and hands out pointers into it.
 * Collect first drops the copies of destroyed terrains, then refreshes a copy where a version
 * number, the position or the size differs, and appends one draw source per terrain to the list.
 * The counters it raises tell the consumer when data derived from a copy, such as the terrain
 * mesh, has to be built again.
 */
#include "engine/render/SceneTerrains.h"

#include "engine/core/Scene.h"
#include "engine/physics/Terrain.h"

namespace th {

void SceneTerrains::Collect(Scene& scene, std::vector<TerrainDrawSource>& out) {
    for (auto it = copies_.begin(); it != copies_.end();)
        it = it->second.owner.expired() ? copies_.erase(it) : std::next(it);
    for (Terrain* t : scene.FindObjectsOfType<Terrain>()) {
        Copy& c = copies_[t];
        Vec3 position = t->transform().position();
        // A copy just inserted by the lookup has an empty owner, which counts as expired, so a new
        // terrain is copied in full. This must be read before the owner is set below.
        bool moved = c.owner.expired() || !(c.position == position) || !(c.surface.size == t->size);
        c.owner = t->shared_from_this();
        c.position = position;
        if (moved || c.heightsVersion != t->heightsVersion()) {
            c.heightsVersion = t->heightsVersion();
            c.surface.heights = t->heights();
            c.surface.resolution = t->resolution();
            c.surface.size = t->size;
            c.surface.position = position;
            c.surface.ground = t->groundColors();
            c.surface.grass = t->grassDensity();
            ++c.surface.version;
        }
        // The copy's buffer is reused: a forest's list is rewritten in place, not allocated anew.
        if (moved || c.treesVersion != t->treesVersion()) {
            c.treesVersion = t->treesVersion();
            const std::vector<TreeInstance>& trees = t->treeInstances();
            c.trees.resize(trees.size());
            for (size_t i = 0; i < trees.size(); ++i) {
                const TreeInstance& tr = trees[i];
                TreeInstanceData& d = c.trees[i];
                // The stored position is scaled by the size on each axis: 0.5 on a 200 metre side
                // lies 100 metres in. A move or a resize therefore rewrites the trees too.
                d.position = position + Vec3::Scale(tr.position, t->size);
                d.prototype = tr.prototypeIndex;
                d.widthScale = tr.widthScale;
                d.heightScale = tr.heightScale;
                d.rotation = tr.rotation;
                d.tint = tr.color;
            }
            ++c.treesRevision;
        }
        TerrainDrawSource s;
        s.key = t;
        // Both pointers lead into the map's node, which stays put when other terrains are
        // inserted. They dangle once a later Collect or Clear drops the copy.
        s.surface = &c.surface;
        s.trees = &c.trees;
        s.treesVersion = c.treesRevision;
        for (const auto& p : t->treePrototypes) s.treePrototypes.push_back(p.mesh);
        s.settings.treeDistance = t->treeDistance;
        s.settings.treeBillboardDistance = t->treeBillboardDistance;
        s.settings.treeCrossFadeLength = t->treeCrossFadeLength;
        s.settings.treeMaximumFullLODCount = t->treeMaximumFullLODCount;
        s.settings.detailObjectDistance = t->detailObjectDistance;
        s.settings.detailObjectDensity = Clamp01(t->detailObjectDensity);
        s.settings.heightmapPixelError = t->heightmapPixelError;
        s.settings.heightmapMaximumLOD = t->heightmapMaximumLOD;
        s.settings.basemapDistance = t->basemapDistance;
        s.settings.drawTreesAndFoliage = t->drawTreesAndFoliage;
        s.settings.drawInstanced = t->drawInstanced;
        s.layer = t->entity().layer();
        out.push_back(std::move(s));
    }
}

}  // namespace th
