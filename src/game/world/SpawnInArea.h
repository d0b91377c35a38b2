#pragma once
// Puts an entity at a random spot on the active terrain, optionally weighted by a grey-scale density map
// laid over the whole terrain (brighter texels make a spot more likely, black forbids it). Each attempt
// draws a spot, lets the map accept or refuse it, then casts a ray straight down from above the terrain's
// top; the entity goes AboveGround above the hit. Afterwards the component's own entity turns to a random
// whole-degree heading (so an entity that places itself gets a random heading).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Texture2D.h"

namespace th {

class SpawnInArea : public Component {
public:
    // Density map over the terrain's area (x to the right, z up the picture); none: every spot alike.
    TextureRef SpawnMap;
    // Metres above the terrain's top where the placement ray starts.
    float Offset = 10;
    // Metres of the placed entity's position above the ground hit.
    float AboveGround = 1;
    // Accept only hits on the entity named "Terrain" (not a rock or a house standing on it).
    bool TerrainOnly = true;

    // Attempts before giving up: the entity is then left where it is and a warning names the cause.
    static constexpr int kMaxAttempts = 10000;

    // The texel column (or row) over a spot `position` metres along a terrain side of `size` metres with
    // `texels` texels: position × texels / size, rounded to the nearest integer with halves to the even
    // one. At the far edge it equals `texels`; the map's wrap mode decides which texel that reads.
    static int TexelCoordinate(float position, float size, int texels);

    // Returns whether a spot was found.
    bool RandomPositionOnTerrain(Entity& obj);
    // For scene events: the entity at `path` from the scene root ("" places the own entity).
    void PlaceEntity(const std::string& path);
    void PlaceSelf();

    static void Register(TypeRegistry& types);
};

}  // namespace th
