#pragma once
// Holds the grass and detail drawing distance of the terrain on its own entity at a fixed value, every
// frame; on a terrain that also has TerrainQualitySettings this value wins over the quality level's.

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace th {

class Terrain;

class ForceGrassDistanceInEditor : public Component {
public:
    // Metres.
    float distance = 250;
    // The terrain on the own entity, found at start.
    Ref<Terrain> terrain;

    // Without a terrain on the entity: logs an error and switches itself off.
    void Start() override;
    void Update() override;

    static void Register(TypeRegistry& types);
};

}  // namespace th
