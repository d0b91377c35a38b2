#pragma once
// Switches one terrain to instanced drawing when the scene starts: its trees and grass then cost one draw
// call per kind instead of one per tree.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Terrain;

class TerrainDraw : public Component {
public:
    Ref<Terrain> ter;

    void Start() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
