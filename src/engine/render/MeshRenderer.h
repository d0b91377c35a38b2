#pragma once
// Draws one of the game's generated low-poly meshes at the entity's pose, scaled by its transform.

#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace th {

class TypeRegistry;

class MeshRenderer : public Component {
public:
    // Name of a generated mesh ("box", "cylinder", "sphere", "log", "wheel", "tree", ...).
    std::string mesh = "box";
    // Shared material; without one the renderer uses `color`.
    Ref<Material> material;
    Color color = Color::White();
    bool castShadows = true;
    // The box, in the entity's axes and metres (scaled with the entity), that the mesh is stretched to
    // fill; zero on an axis keeps the mesh's own size on it. Giving a collider's size here draws the mesh
    // exactly where the collider is, without scaling the collider (or the children) with the entity.
    Vec3 size;
    // Where the middle of the mesh's bounds is drawn, from the entity's origin in its own axes (a
    // collider's `center`). Only with a `size`; without one the mesh keeps its own origin at the entity's.
    Vec3 center;

    Color EffectiveColor() const { return material ? material->color : color; }

    // How a mesh with these bounds is placed in the entity's axes: vertex v is drawn at
    // offset + scale ⊙ v.
    struct Fit {
        Vec3 scale{1, 1, 1};
        Vec3 offset;
    };
    Fit FitBounds(const Vec3& boundsMin, const Vec3& boundsMax) const;

    static void Register(TypeRegistry& types);
};

}  // namespace th
