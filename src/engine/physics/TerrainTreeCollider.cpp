/*
 * Builds one compound shape from the terrain's tree list, with an upright cylinder for each tree
 * whose kind has a collider radius. The parts are placed relative to the terrain's corner, where
 * the entity stands.
 */
#include "engine/physics/TerrainTreeCollider.h"

#include <algorithm>

#include "engine/physics/Terrain.h"

namespace th {

ColliderShape TerrainTreeCollider::Shape(const Vec3&) const {
    solidTrees_ = 0;
    ColliderShape shape;
    const Terrain* t = entity().GetComponent<Terrain>();
    if (!t) {
        if (!warned_)
            LogError("TerrainTreeCollider on '" + entity().Path() + "' needs a Terrain on the same entity");
        warned_ = true;
        return shape;
    }
    const auto& kinds = t->treePrototypes;
    for (const TreeInstance& tree : t->treeInstances()) {
        // A tree whose index has no matching prototype gets no cylinder.
        if (tree.prototypeIndex < 0 || size_t(tree.prototypeIndex) >= kinds.size()) continue;
        const TreePrototype& kind = kinds[size_t(tree.prototypeIndex)];
        float radius = kind.colliderRadius * std::max(tree.widthScale, 0.01f);
        float height = kind.colliderHeight * std::max(tree.heightScale, 0.01f);
        // The scale is at least 0.01, so the kind's radius alone decides this.
        if (radius <= 0) continue;
        // The entity sits at the terrain's corner; the tree's position is a share of the terrain's size.
        Vec3 foot = Vec3::Scale(tree.position, t->size);
        // The part is placed by its middle: a foot at y = 6 and a height of 7.2 put it at y = 9.6.
        shape.AddPart(ColliderShape::Cylinder(radius, height, 1), foot + Vec3(0, height * 0.5f, 0));
        ++solidTrees_;
    }
    return shape;
}

void TerrainTreeCollider::Register(TypeRegistry& types) {
    auto b = types.Register<TerrainTreeCollider>("TerrainTreeCollider");
    RegisterCommon(b);
}

}  // namespace th
