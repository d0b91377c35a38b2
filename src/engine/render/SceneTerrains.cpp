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
        if (c.owner.expired() || c.version != t->version() || !(c.position == position) ||
            !(c.surface.size == t->size)) {
            c.owner = t->shared_from_this();
            c.version = t->version();
            c.position = position;
            c.surface.heights = t->heights();
            c.surface.resolution = t->resolution();
            c.surface.size = t->size;
            c.surface.position = position;
            c.surface.ground = t->groundColors();
            c.surface.grass = t->grassDensity();
            ++c.surface.version;
            c.trees.clear();
            for (const TreeInstance& tr : t->treeInstances()) {
                TreeInstanceData d;
                d.position = position + Vec3::Scale(tr.position, t->size);
                d.prototype = tr.prototypeIndex;
                d.widthScale = tr.widthScale;
                d.heightScale = tr.heightScale;
                d.rotation = tr.rotation;
                d.tint = tr.color;
                c.trees.push_back(d);
            }
        }
        TerrainDrawSource s;
        s.key = t;
        s.surface = &c.surface;
        s.trees = &c.trees;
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
