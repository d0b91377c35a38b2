#pragma once
// Makes the standing trees of the Terrain on the same entity solid: an upright cylinder at the foot of
// every tree whose kind has a collider radius (TreePrototype::colliderRadius), sized by the tree's width
// and height scale. It follows the tree list: replacing the list (a felled tree) rebuilds it. Trees of
// kinds without a radius stay without collision, so a large forest costs nothing here.

#include "engine/physics/Collider.h"

namespace th {

class TerrainTreeCollider : public Collider {
public:
    ColliderShape Shape(const Vec3& scale) const override;
    float Volume(const Vec3&) const override { return 0; }

    // Trees that got a cylinder when the shape was last described (tests).
    int solidTreeCount() const { return solidTrees_; }

    static void Register(TypeRegistry& types);

private:
    mutable bool warned_ = false;
    mutable int solidTrees_ = 0;
};

}  // namespace th
