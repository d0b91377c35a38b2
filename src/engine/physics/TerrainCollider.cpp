/*
 * Describes the entity's Terrain as a heightfield: samples of 0 to 1 become metres, the terrain's
 * size becomes a cell size, and the offset leads from the terrain's corner to its middle.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>

#include "engine/physics/Terrain.h"

namespace th {

ColliderShape TerrainCollider::Shape(const Vec3&) const {
    const Terrain* t = entity().GetComponent<Terrain>();
    if (!t) {
        if (!warned_)
            LogError("TerrainCollider on '" + entity().Path() + "' needs a Terrain on the same entity");
        warned_ = true;
        return {};
    }
    int res = t->resolution();
    const std::vector<float>& h = t->heights();
    ColliderShape s;
    s.kind = ColliderShape::Kind::Heightfield;
    s.resolution = res;
    s.maxHeight = std::max(t->size.y, 1e-3f);
    s.heights.resize(h.size());
    for (size_t i = 0; i < h.size(); ++i) s.heights[i] = h[i] * s.maxHeight;
    // 257 samples span 256 cells, so 500 m gives 500 / 256 = 1.953 m a cell; y stays 1 because the
    // heights are already in metres.
    s.cellSize = {t->size.x / float(res - 1), 1.0f, t->size.z / float(res - 1)};
    return s;
}

Vec3 TerrainCollider::ShapeOffset(const Vec3&) const {
    const Terrain* t = entity().GetComponent<Terrain>();
    if (!t) return {};
    // A size of (500, 60, 500) gives (250, 30, 250).
    return t->size * 0.5f;
}

void TerrainCollider::Register(TypeRegistry& types) {
    auto b = types.Register<TerrainCollider>("TerrainCollider");
    RegisterCommon(b);
}

}  // namespace th
