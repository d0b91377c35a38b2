#pragma once
// Draws one of the game's generated low-poly meshes at the entity's pose, scaled by its transform.

#include <string>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace th {

class TypeRegistry;

class MeshRenderer : public Component {
public:
    // Name of a generated mesh ("box", "cylinder", "sphere", "log", "cab", "wheel", "tree", ...).
    std::string mesh = "box";
    // Shared material; without one the renderer uses `color`.
    Ref<Material> material;
    Color color = Color::White();
    bool castShadows = true;

    Color EffectiveColor() const { return material ? material->color : color; }

    static void Register(TypeRegistry& types);
};

}  // namespace th
